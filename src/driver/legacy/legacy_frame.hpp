#pragma once
#include <string_view>

#include "failure/failure_state.hpp"
#include "host/console.hpp"
#include "listing/listing_state.hpp"

// The lines around a report: the banner with the release before it, the end-of-job line after it.
void write_banner(console_output& out);
void write_end_of_job(console_output& out);

// The line above the report of a run-time fault raised while a listing ran.
inline constexpr std::string_view called_from_line = "**  Called from RIZIZAZI  ";

// A module that lists: its listing state and the exit procedure it puts at the head of the chain,
// which closes the library when a stop left it open (a second close after the I/O check has
// closed it fails silently; the end of the program resets what it leaves pending), reports a fault
// raised while it ran, and hands the chain on to the procedure it replaced.
struct listing_module {
    host_context& host;
    failure_state& failure;
    listing_state listing{};
    exit_procedure saved{};
};
void install_listing_exit(listing_module& module);
