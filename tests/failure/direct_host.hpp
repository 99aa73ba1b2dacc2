#pragma once
#include <memory>
#include <string>

#include "failure/failure_state.hpp"
#include "host/host_context.hpp"
#include "memory_files.hpp"
#include "test_console.hpp"

namespace fixture {

// The failure handling's pieces on an in-memory host, for tests that call them one by one.
struct direct_host {
    memory_file_system files;
    string_sink sink;
    string_keys keys;
    std::unique_ptr<host_context> host = std::make_unique<host_context>(files, sink, keys);
    failure_state failure;

    // Everything written so far, the buffer included.
    const std::string& output() {
        host->out.flush();
        return sink.text;
    }
};

} // namespace fixture
