#pragma once
#include <span>
#include <string>
#include <string_view>

#include "host/host_context.hpp"
#include "listing/listing_mode.hpp"
#include "params/param_store.hpp"

// What the command line decides: the file to list and how.
struct command_options {
    std::string library_name;
    listing_mode mode = listing_mode::lookup;
    bool banner_flag = true;
    bool pause_flag = false;
};

// Writes the help text and stops, or fills `options` from the stored parameters: the library name
// with its default extension, the mode, the banner and the pause. A missing file stops the run.
void interpret_command_line(host_context& host, std::span<const std::string_view> arguments,
                            param_store& params, command_options& options);
// Cuts the options off `text` (from its first "/") and applies each one found in them.
void scan_options(std::string& text, command_options& options);
// True when the named file can be opened for reading; nothing is reported.
bool file_exists(host_context& host, std::string_view name);
