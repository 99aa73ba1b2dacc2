// The open-file table when the POSIX host refuses to close a file.
#include <cerrno>
#include <memory>

#include <gtest/gtest.h>

#include "failure/failure_state.hpp"
#include "host/host_context.hpp"
#include "host/posix/posix_files.hpp"
#include "host/raw_file.hpp"
#include "injected_calls.hpp"
#include "library/library_file.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace {

TEST(open_file_table, a_refused_close_leaves_the_file_in_its_slot_in_the_closed_state) {
    fixture::temp_dir dir;
    dir.write("lib.p22", std::vector<std::uint8_t>{1, 2});
    // The file system makes its POSIX calls through this object, which lets the test choose a call
    // that fails.
    fixture::injected_calls calls;
    posix_file_system files(calls);
    fixture::string_sink sink;
    fixture::string_keys keys;
    auto host = std::make_unique<host_context>(files, sink, keys);
    open_file_table table;
    raw_file file;
    ASSERT_FALSE(open_file(*host, table, file, "lib.p22"));
    // Set only after the open has succeeded, so that the refusal meets close_file and not the
    // set-up.
    calls.fail({fixture::call_kind::close, 1, EBADF});
    read_failure failure = close_file(*host, table, file);
    EXPECT_EQ(failure.kind, failure_kind::io);
    // The caller sees io code 6, not the errno value.
    EXPECT_EQ(failure.code, 6);
    // A successful close empties the slot; here the pointer stays, although the file itself
    // already counts as closed.
    EXPECT_EQ(table[1], &file);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(calls.open_now(), 0);
}

} // namespace
