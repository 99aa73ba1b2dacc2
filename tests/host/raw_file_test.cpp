// The buffered DOS file record on real files: what reads, positions and seeks deliver inside and
// across the buffer, and the closed state. The failures of the system calls under it are in
// posix_calls_test.cpp.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/host_context.hpp"
#include "host/raw_file.hpp"
#include "host_files.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace {

std::uint8_t byte_at(std::size_t i) {
    return static_cast<std::uint8_t>(i * 7 + i / 251);
}

struct file_fixture {
    file_fixture() {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = byte_at(i);
        dir.write("big.p22", bytes);
    }
    static constexpr std::size_t size = 3 * raw_file::buffer_size + 1234;
    fixture::temp_dir dir;
    host_file_system files;
    fixture::string_sink sink;
    fixture::string_keys keys;
    std::unique_ptr<host_context> host = std::make_unique<host_context>(files, sink, keys);
    raw_file file;
};

// Reads `count` bytes and says whether they are the file's bytes at `at`.
::testing::AssertionResult reads_bytes_of(host_context& host, raw_file& file, std::size_t at,
                                          std::size_t count) {
    std::vector<char> got(count);
    std::size_t n = file.read(host, got.data(), count);
    if (n != count) return ::testing::AssertionFailure() << "read " << n << " of " << count;
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<std::uint8_t>(got[i]) != byte_at(at + i))
            return ::testing::AssertionFailure() << "wrong byte at " << at + i;
    return ::testing::AssertionSuccess();
}

TEST(raw_file, reads_and_moves_inside_and_across_the_buffer) {
    constexpr std::int64_t b = raw_file::buffer_size;
    file_fixture f;
    host_context& host = *f.host;
    f.file.open(host, "BIG.P22");
    ASSERT_TRUE(f.file.is_open());
    EXPECT_EQ(f.file.size(host), static_cast<std::int64_t>(f.size));
    EXPECT_TRUE(reads_bytes_of(host, f.file, 0, 10));
    f.file.seek(host, b - 6); // a read across the buffer's end
    EXPECT_TRUE(reads_bytes_of(host, f.file, b - 6, 20));
    EXPECT_EQ(f.file.position(host), b + 14);
    f.file.seek(host, 3); // back before the buffer
    EXPECT_TRUE(reads_bytes_of(host, f.file, 3, 5));
    f.file.seek(host, 2 * b + 100); // far ahead
    EXPECT_TRUE(reads_bytes_of(host, f.file, 2 * b + 100, f.size - (2 * b + 100)));
    EXPECT_TRUE(f.file.at_end(host));
    char scrap[4];
    EXPECT_EQ(f.file.read(host, scrap, 4), 0u) << "nothing behind the end";
    f.file.seek(host, static_cast<std::int64_t>(f.size) - 2);
    EXPECT_FALSE(f.file.at_end(host));
    EXPECT_EQ(f.file.read(host, scrap, 4), 2u) << "a short read at the end";
    f.file.close(host);
    EXPECT_FALSE(f.file.is_open());
    EXPECT_EQ(host.pending.take(), 0);
}

// A short file is read through a buffer of its own size: one that grows while it is read still
// gives all its bytes, and a big file opened next in the same record is read in whole buffers.
TEST(raw_file, a_buffer_made_to_a_short_file_measure_neither_loses_nor_limits_bytes) {
    file_fixture f;
    host_context& host = *f.host;
    std::vector<std::uint8_t> grown(f.size);
    for (std::size_t i = 0; i < grown.size(); ++i)
        grown[i] = byte_at(i);
    f.dir.write("short.p22", std::vector<std::uint8_t>(grown.begin(), grown.begin() + 100));
    f.file.open(host, "short.p22");
    EXPECT_TRUE(reads_bytes_of(host, f.file, 0, 60));
    // Grows to the big file's bytes behind the first 100, past what its buffer holds.
    f.dir.write("short.p22", grown);
    EXPECT_TRUE(reads_bytes_of(host, f.file, 60, f.size - 60));
    EXPECT_TRUE(f.file.at_end(host));
    f.file.close(host);
    f.file.open(host, "big.p22");
    EXPECT_TRUE(reads_bytes_of(host, f.file, 0, 10));
    EXPECT_EQ(f.file.buffered(host).size(), raw_file::buffer_size - 10);
    f.file.close(host);
    EXPECT_EQ(host.pending.take(), 0);
}

TEST(raw_file, every_operation_on_a_closed_file_is_file_not_open) {
    file_fixture f;
    host_context& host = *f.host;
    f.file.open(host, "big.p22");
    char scrap[8];
    ASSERT_EQ(f.file.read(host, scrap, 8), 8u); // the buffer now holds bytes of the file
    f.file.close(host);
    ASSERT_EQ(host.pending.take(), 0);

    EXPECT_EQ(f.file.read(host, scrap, 8), 0u);
    EXPECT_EQ(host.pending.take(), 103) << "read";
    f.file.position(host);
    EXPECT_EQ(host.pending.take(), 103) << "position";
    f.file.size(host);
    EXPECT_EQ(host.pending.take(), 103) << "size";
    f.file.seek(host, 0);
    EXPECT_EQ(host.pending.take(), 103) << "seek";
    f.file.close(host);
    EXPECT_EQ(host.pending.take(), 103) << "close";
}

TEST(raw_file, a_failed_open_keeps_the_name_as_given_and_leaves_the_file_closed) {
    file_fixture f;
    host_context& host = *f.host;
    f.file.open(host, "c:MISSING.P22");
    EXPECT_FALSE(f.file.is_open());
    EXPECT_EQ(f.file.name(), "c:MISSING.P22");
    EXPECT_EQ(host.pending.take(), 2);

    const std::string long_name = std::string(90, 'x');
    f.file.open(host, long_name);
    EXPECT_EQ(f.file.name(), long_name) << "the caller cuts a name where its rules say";
    EXPECT_EQ(host.pending.take(), 2);
}

} // namespace
