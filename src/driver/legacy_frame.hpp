#pragma once
#include <string_view>

#include "host/console.hpp"

// The lines around a report: the banner with the release before it, the end-of-job line after it.
void write_banner(console_output& out);
void write_end_of_job(console_output& out);

// The line above the report of a run-time fault raised while a listing ran.
inline constexpr std::string_view called_from_line = "**  Called from RIZIZAZI  ";
