#pragma once
#include <string>
#include <string_view>

#include "failure/failure_state.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"
#include "params/param_list.hpp"

// Parameter files nest at most this deep; one more is the stack-overflow fault.
inline constexpr int max_param_file_depth = 16;

// Everything the support unit collects at start-up: the stored file parameters, the source path put
// into them, the text of the last option argument, and the one parameter file all levels share.
struct param_store {
    param_list list;
    std::string source_path;
    std::string option_text;
    raw_file param_file;
    bool param_file_open = false;
    bool param_file_ended = false; // its end, a Ctrl-Z or a failed read was met
    int depth = 0;
};

struct param_context {
    host_context& host;
    failure_state& failure;
    param_store& store;
};

// Files one argument or token by its keyword: a parameter file is read, the source path or the
// option text is set, "=" is consumed, anything else is stored with the source path put in.
void classify_param(param_context& ctx, std::string_view text);
// Removes trailing backslashes and puts exactly one back; empty stays empty.
void normalise_dir(std::string& text);
// Reads the parameter file named behind "paramin-" and files each of its tokens.
void read_param_file(param_context& ctx, std::string_view text);
// The next token of the parameter file, empty at its end.
std::string read_token(param_context& ctx);
