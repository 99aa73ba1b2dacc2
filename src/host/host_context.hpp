#pragma once
#include "host/console.hpp"
#include "host/file_backend.hpp"
#include "host/io_result.hpp"

// What the program asks of its host, for one run: files, standard output, keys, and the pending
// I/O result that ties their failures together.
struct host_context {
    host_context(file_system& file_layer, output_sink& sink, key_source& key_input)
        : files(file_layer), keys(key_input), out(pending, sink) {}

    pending_io_result pending;
    file_system& files;
    key_source& keys;
    console_output out;
    // Where messages outside the report go (standard error); none: they are not said.
    output_sink* errors = nullptr;
    bool standard_input_is_terminal = false;
};
