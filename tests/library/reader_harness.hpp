#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "failure/failure_state.hpp"
#include "failure/stop.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"
#include "host_files.hpp"
#include "library/reader.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace fixture {

// The reader on a real file in a fresh directory, without the rest of the program.
struct reader_harness {
    explicit reader_harness(std::string keys = {}) : keys(std::move(keys)) {}

    // Writes the bytes as lib.p22 and opens it through the reader.
    void open(const std::vector<std::uint8_t>& bytes) {
        dir.write("lib.p22", bytes);
        open_file(io, file, "lib.p22");
    }
    // Runs `action` and returns the stop it ended in, if any.
    std::optional<program_stop> stop_of(const std::function<void()>& action) {
        try {
            action();
        } catch (const program_stop& stop) {
            return stop;
        }
        return std::nullopt;
    }
    std::int64_t position() { return file_position(io, file); }
    const std::string& output() {
        host->out.flush();
        return sink.text;
    }

    temp_dir dir;
    host_file_system files;
    string_sink sink;
    string_keys keys;
    std::unique_ptr<host_context> host = std::make_unique<host_context>(files, sink, keys);
    failure_state failure;
    reader_context io{*host, failure};
    raw_file file;
};

} // namespace fixture
