#pragma once
#include <memory>
#include <vector>

#include "failure/failure_state.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"
#include "host_files.hpp"
#include "library/entry_reader.hpp"
#include "library/library_cursor.hpp"
#include "library/library_file.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace fixture {

// The reader on a real file in a fresh directory, without the rest of the program.
struct reader_harness {
    // Writes the bytes as lib.p22 and opens it through the reader.
    void open(const std::vector<std::uint8_t>& bytes) {
        dir.write("lib.p22", bytes);
        read_failure failure = open_file(*host, table, file, "lib.p22");
        ASSERT_FALSE(failure) << "lib.p22 opens";
    }
    const std::string& output() {
        host->out.flush();
        return sink.text;
    }

    temp_dir dir;
    host_file_system files;
    string_sink sink;
    string_keys keys;
    std::unique_ptr<host_context> host = std::make_unique<host_context>(files, sink, keys);
    open_file_table table;
    raw_file file;
    library_cursor cursor{*host, file};
};

} // namespace fixture
