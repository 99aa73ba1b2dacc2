#pragma once
#include "host/console.hpp"

// The lines around a report: the banner with the release before it, the end-of-job line after it.
void write_banner(console_output& out);
void write_end_of_job(console_output& out);
