// The POSIX host over its system calls, on real files: the calls a buffered file costs, each
// failed call left pending as its DOS code, the retries of interrupted calls, short reads, and
// standard output whose writes fail.
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/host_context.hpp"
#include "host/posix/posix_console.hpp"
#include "host/posix/posix_files.hpp"
#include "host/raw_file.hpp"
#include "injected_calls.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace {

using fixture::call_kind;

std::uint8_t byte_at(std::size_t i) {
    // i * 7 alone repeats every 256 bytes; i / 251 breaks that up. Byte 0 is 0, while byte 256 is
    // 1792 + 1, kept as 1, so a read that is off by 256 bytes is noticed.
    return static_cast<std::uint8_t>(i * 7 + i / 251);
}

// big.p22 of three buffers and a bit, opened through injected calls.
struct calls_fixture {
    calls_fixture() {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = byte_at(i);
        dir.write("big.p22", bytes);
    }
    // The odd 1234 bytes make the end of the file fall inside a buffer, not on its edge.
    static constexpr std::size_t size = 3 * raw_file::buffer_size + 1234;
    static constexpr std::int64_t b = raw_file::buffer_size;
    fixture::temp_dir dir;
    // Must stay before the file system, which is built on it and makes its calls through it.
    fixture::injected_calls calls;
    posix_file_system files{calls};
    fixture::string_sink sink;
    fixture::string_keys keys;
    std::unique_ptr<host_context> host = std::make_unique<host_context>(files, sink, keys);
    raw_file file;
};

// Reads `count` bytes and says whether they are the file's bytes at `at`.
::testing::AssertionResult reads_bytes_of(calls_fixture& f, std::size_t at, std::size_t count) {
    std::vector<char> got(count);
    // Reads from wherever the file stands: `at` only says which bytes to expect, so the caller has
    // to seek there first.
    std::size_t n = f.file.read(*f.host, got.data(), count);
    if (n != count) return ::testing::AssertionFailure() << "read " << n << " of " << count;
    // The cast is needed because char may be signed: a byte of 200 would otherwise compare as -56.
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<std::uint8_t>(got[i]) != byte_at(at + i))
            return ::testing::AssertionFailure() << "wrong byte at " << at + i;
    return ::testing::AssertionSuccess();
}

TEST(raw_file_calls, a_move_inside_the_buffer_costs_no_system_call) {
    calls_fixture f;
    host_context& host = *f.host;
    f.file.open(host, "big.p22");
    EXPECT_EQ(f.calls.count_of(call_kind::open), 1u);
    EXPECT_EQ(f.file.size(host), static_cast<std::int64_t>(f.size));
    EXPECT_EQ(f.file.size(host), static_cast<std::int64_t>(f.size));
    EXPECT_EQ(f.calls.count_of(call_kind::fstat), 2u) << "the open's test and one size";
    EXPECT_TRUE(reads_bytes_of(f, 0, 10));
    // Both moves, forward to 5000 and back to 20, stay within what the first read brought in, so
    // the counts below remain at one read and no lseek.
    f.file.seek(host, 5000);
    EXPECT_TRUE(reads_bytes_of(f, 5000, 100));
    f.file.seek(host, 20);
    EXPECT_EQ(f.file.position(host), 20);
    EXPECT_EQ(f.calls.count_of(call_kind::read), 1u);
    EXPECT_EQ(f.calls.count_of(call_kind::lseek), 0u);

    // This target lies in the third buffer's worth of the file, outside what is held, and so costs
    // one lseek and one more read.
    f.file.seek(host, 2 * f.b + 100);
    EXPECT_TRUE(reads_bytes_of(f, 2 * f.b + 100, 10));
    EXPECT_EQ(f.calls.count_of(call_kind::lseek), 1u);
    EXPECT_EQ(f.calls.count_of(call_kind::read), 2u);
    f.file.close(host);
    EXPECT_EQ(host.pending.take(), 0);
    EXPECT_EQ(f.calls.open_now(), 0);
}

TEST(raw_file_calls, a_failed_read_is_left_pending_and_moves_nothing) {
    calls_fixture f;
    host_context& host = *f.host;
    f.file.open(host, "big.p22");
    EXPECT_TRUE(reads_bytes_of(f, 0, 4));
    f.file.seek(host, f.b + 10);
    // The four bytes above used up read 1, so read 2 is the one that refills the buffer after the
    // seek.
    f.calls.fail({call_kind::read, 2, EIO});
    char scrap[4];
    EXPECT_EQ(f.file.read(host, scrap, 4), 0u);
    // Taking the code also clears it, which is why the last check of this test can expect 0.
    EXPECT_EQ(host.pending.take(), 30);
    EXPECT_EQ(f.file.position(host), f.b + 10);
    EXPECT_TRUE(reads_bytes_of(f, f.b + 10, 4)) << "the next read tries again";
    EXPECT_EQ(host.pending.take(), 0);
}

TEST(raw_file_calls, a_failed_open_leaves_the_file_closed_and_no_descriptor_open) {
    struct {
        fixture::call_fault fault;
        std::uint16_t code;
    } cases[] = {
        {{call_kind::open, 1, EACCES}, 5},
        {{call_kind::open, 1, EMFILE}, 4},
        {{call_kind::fstat, 1, EIO}, 30}, // the open's test for a directory
    };
    // Each case gets a fixture of its own, so its calls are counted from 1 again and no earlier
    // fault is left over.
    for (const auto& c : cases) {
        calls_fixture f;
        f.calls.fail(c.fault);
        // The drive and the capitals differ from the name on disk: the open must still find
        // big.p22, or the fstat case would never get to its fault, while name() keeps the text as
        // it was given.
        f.file.open(*f.host, "c:BIG.P22");
        EXPECT_FALSE(f.file.is_open());
        EXPECT_EQ(f.file.name(), "c:BIG.P22");
        EXPECT_EQ(f.host->pending.take(), c.code);
        // In the fstat case the descriptor was already open when the call failed, so a count of 0
        // shows that the failed open closed it again.
        EXPECT_EQ(f.calls.open_now(), 0);
    }
}

TEST(raw_file_calls, a_refused_close_still_leaves_the_file_closed) {
    calls_fixture f;
    f.calls.fail({call_kind::close, 1, EBADF});
    f.file.open(*f.host, "big.p22");
    f.file.close(*f.host);
    // EBADF becomes code 6. The failure is reported, but the file counts as closed all the same,
    // so no second close is due.
    EXPECT_EQ(f.host->pending.take(), 6);
    EXPECT_FALSE(f.file.is_open());
    EXPECT_EQ(f.calls.open_now(), 0);
}

TEST(raw_file_calls, the_read_that_finds_the_end_can_fail_too) {
    calls_fixture f;
    host_context& host = *f.host;
    f.file.open(host, "big.p22");
    f.file.seek(host, static_cast<std::int64_t>(f.size));
    // Standing at the file's size is not enough for at_end, which tries a read to find out. The
    // fault is aimed at the next read, however many were made before.
    f.calls.fail({call_kind::read, f.calls.count_of(call_kind::read) + 1, EACCES});
    EXPECT_TRUE(f.file.at_end(host)) << "nothing more can be read";
    EXPECT_EQ(host.pending.take(), 5);
}

TEST(raw_file_calls, a_size_or_stamp_that_cannot_be_had_is_left_pending) {
    calls_fixture f;
    host_context& host = *f.host;
    f.file.open(host, "big.p22");
    // The fstat calls are numbered through the whole test: 1 is the open's test, 2 the first size,
    // 3 the second size, 4 the stamp. So the first size fails with 30, the second succeeds because
    // a failed size is not remembered, and the stamp fails with 5.
    f.calls.fail({call_kind::fstat, 2, EIO});
    f.calls.fail({call_kind::fstat, 4, EACCES});
    EXPECT_EQ(f.file.size(host), -1);
    EXPECT_EQ(host.pending.take(), 30);
    EXPECT_EQ(f.file.size(host), static_cast<std::int64_t>(f.size)) << "asked again";
    f.file.stamp(host);
    EXPECT_EQ(host.pending.take(), 5);
}

TEST(raw_file_calls, a_failed_reposition_is_left_pending) {
    calls_fixture f;
    host_context& host = *f.host;
    f.file.open(host, "big.p22");
    f.calls.fail({call_kind::lseek, 1, EIO});
    f.file.seek(host, 2 * f.b);
    EXPECT_EQ(host.pending.take(), 30);
    // The same target again: the failed seek must not be taken as done, or the bytes read next
    // would come from the wrong place.
    f.file.seek(host, 2 * f.b);
    EXPECT_TRUE(reads_bytes_of(f, 2 * f.b, 8));
}

TEST(raw_file_calls, interrupted_and_short_reads_deliver_every_byte_in_order) {
    calls_fixture f;
    // Every other read is interrupted, and none gives more than 1000 bytes.
    f.calls.decide = [](call_kind kind, std::uint32_t nth) {
        // Counting starts at 1, so reads 1, 3 and 5 are interrupted and 2, 4 and 6, the repeats,
        // go through. Returning 0 lets a call proceed.
        return kind == call_kind::read && nth % 2 == 1 ? EINTR : 0;
    };
    f.calls.most_per_read = 1000;
    f.file.open(*f.host, "big.p22");
    // One request for the whole file, which therefore has to be put together from many reads of at
    // most 1000 bytes.
    EXPECT_TRUE(reads_bytes_of(f, 0, f.size));
    EXPECT_TRUE(f.file.at_end(*f.host));
    EXPECT_EQ(f.host->pending.take(), 0);
}

TEST(raw_file_calls, standard_input_is_read_through_a_descriptor_of_its_own) {
    fixture::temp_dir dir;
    fixture::injected_calls calls;
    posix_file_system files(calls);
    fixture::string_sink sink;
    fixture::string_keys keys;
    auto host = std::make_unique<host_context>(files, sink, keys);
    // The pipe has to be in place before the open below, which duplicates whatever standard input
    // is at that moment.
    fixture::replaced_standard_input input(fixture::pipe_holding(std::string_view("abcdef")));
    raw_file file;
    file.open(*host, "");
    char got[8] = {};
    // Eight bytes are asked for and six arrive: meeting the end gives a short count and leaves
    // nothing pending.
    EXPECT_EQ(file.read(*host, got, 8), 6u);
    EXPECT_EQ(std::string(got, 6), "abcdef");
    EXPECT_EQ(file.size(*host), -1) << "a pipe has no size";
    EXPECT_EQ(file.size(*host), -1);
    EXPECT_EQ(calls.count_of(call_kind::fstat), 2u) << "the open's test, and the host asked once";
    EXPECT_EQ(calls.count_of(call_kind::duplicate), 1u);
    EXPECT_TRUE(files.standard_input_taken());
    file.close(*host);
    EXPECT_EQ(host->pending.take(), 0);
    EXPECT_EQ(calls.open_now(), 0) << "standard input itself stays open";
}

TEST(posix_output, an_interrupted_write_is_made_again_and_a_failed_one_gives_its_code) {
    fixture::injected_calls calls;
    calls.decide = [](call_kind kind, std::uint32_t nth) {
        return kind == call_kind::write && nth == 1 ? EINTR : 0;
    };
    posix_output output(calls);
    EXPECT_EQ(output.write_all("text", 4), 0);
    EXPECT_EQ(calls.standard_output, "text");
    EXPECT_EQ(calls.count_of(call_kind::write), 2u);

    // Writes 1 and 2 went to the interrupted write and its repeat, so the next two calls of
    // write_all make writes 3 and 4.
    calls.fail({call_kind::write, 3, ENOSPC});
    EXPECT_EQ(output.write_all("lost", 4), 101);
    calls.fail({call_kind::write, 4, EPIPE});
    EXPECT_EQ(output.write_all("lost", 4), 159);
    // Neither failed write added to the output.
    EXPECT_EQ(calls.standard_output, "text");
}

TEST(run_program, lost_output_turns_status_0_into_the_code_of_the_failed_write) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    fixture::write_library(dir.path() / "demo.p22", lib);
    fixture::injected_calls calls;
    // The listing itself has nothing wrong with it, so the status of 101 can only come from this
    // refused write.
    calls.fail({call_kind::write, 1, ENOSPC});
    fixture::run_result result = fixture::run_through(calls, {"demo.p22"});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.output_failure, 101);
    EXPECT_EQ(calls.open_now(), 0);
}

} // namespace
