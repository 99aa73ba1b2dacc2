// A library of more than two mebibytes is read in place (mapped) by the POSIX host: its listing is
// the one that reading it through copies gives, whichever window the mapping fails at, and a file
// cut while it is mapped ends as a file that does not reach its end, never in a signal or with 0.
#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "host/posix/cut_file_guard.hpp"
#include "host/raw_file.hpp"
#include "injected_calls.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"

namespace {

using fixture::call_kind;

// About 6.9 MiB: four windows, with entries across every window's edge, externals and a tail in
// each, so each step of the walk meets an edge somewhere.
fixture::library big_library() {
    fixture::library lib;
    for (int i = 0; i < 116; ++i) {
        fixture::module_entry e{.name = "M" + std::to_string(i)};
        e.code.resize(59000 + 37 * static_cast<std::size_t>(i));
        for (std::size_t b = 0; b < e.code.size(); ++b)
            e.code[b] = static_cast<std::uint8_t>(b * 13 + static_cast<std::size_t>(i));
        e.externals = {{.name = "SUB", .nparams = 2, .uses = 3},
                       {.name = "PRINT", .nparams = static_cast<std::uint16_t>(i % 5), .uses = 1}};
        e.tail_count = static_cast<std::uint16_t>(i % 4);
        lib.entries.push_back(e);
    }
    return lib;
}

struct mapped_fixture : ::testing::Test {
    void SetUp() override {
        fixture::write_library(dir.path() / "big.p22", lib);
        ASSERT_GT(fixture::library_bytes(lib).size(), 3 * raw_file::window_size);
    }
    fixture::library lib = big_library();
    fixture::temp_dir dir;
};

TEST_F(mapped_fixture, a_library_read_in_place_lists_as_one_read_through_copies) {
    for (const char* mode : {"/a", "/p", "/d"}) {
        SCOPED_TRACE(mode);
        fixture::injected_calls mapped;
        fixture::run_result in_place = fixture::run_through(mapped, {"big.p22", mode});
        EXPECT_EQ(in_place.status, 0);
        EXPECT_GE(mapped.count_of(call_kind::map), 4u);
        EXPECT_EQ(mapped.count_of(call_kind::unmap), mapped.count_of(call_kind::map));
        // The mapping refused at the first window, and at the third: read through copies from
        // the start, and from the middle of the file on.
        for (std::uint32_t refused : {1u, 3u}) {
            SCOPED_TRACE(refused);
            fixture::injected_calls copied;
            copied.fail({call_kind::map, refused, ENOMEM});
            fixture::run_result through_copies = fixture::run_through(copied, {"big.p22", mode});
            EXPECT_EQ(through_copies.status, 0);
            EXPECT_GT(copied.count_of(call_kind::read), 0u);
            EXPECT_EQ(copied.count_of(call_kind::map), refused);
            EXPECT_TRUE(through_copies.output == in_place.output);
            EXPECT_EQ(copied.open_now(), 0);
        }
    }
}

TEST_F(mapped_fixture, every_failed_call_of_a_mapped_walk_is_reported_or_read_around) {
    fixture::injected_calls whole_run;
    const fixture::run_result whole = fixture::run_through(whole_run, {"big.p22", "/a"});
    ASSERT_EQ(whole.status, 0);
    for (call_kind kind : {call_kind::fstat, call_kind::map, call_kind::unmap}) {
        for (std::uint32_t nth = 1; nth <= whole_run.count_of(kind); ++nth) {
            SCOPED_TRACE(std::string(fixture::name_of(kind)) + " #" + std::to_string(nth));
            fixture::injected_calls calls;
            calls.fail({kind, nth, EIO});
            fixture::run_result result = fixture::run_through(calls, {"big.p22", "/a"});
            if (kind == call_kind::fstat) {
                // The open's test of the file, or the size asked at a window: either way the run
                // ends with the failure's code, as the I/O check or the open reports it.
                EXPECT_TRUE(result.status == 2 || result.status == 30) << result.status;
            } else {
                // A window that cannot be mapped is read through copies; one that cannot be
                // given back costs nothing but its memory.
                EXPECT_EQ(result.status, 0);
                EXPECT_TRUE(result.output == whole.output);
            }
            EXPECT_EQ(calls.open_now(), 0);
        }
    }
}

TEST_F(mapped_fixture, a_file_cut_while_read_in_place_never_ends_as_whole) {
    guard_mapped_files();
    const std::int64_t second_window = static_cast<std::int64_t>(raw_file::window_size);
    // Cut while the second window is being mapped: inside a page of it, at its first page, and
    // inside the first window, which the listing has read already.
    for (std::int64_t cut : {second_window + 12345, second_window, second_window - 3000}) {
        SCOPED_TRACE(cut);
        fixture::write_library(dir.path() / "big.p22", lib);
        fixture::injected_calls calls;
        calls.decide = [&](call_kind kind, std::uint32_t nth) {
            if (kind == call_kind::map && nth == 2) {
                EXPECT_EQ(truncate((dir.path() / "big.p22").c_str(), cut), 0);
            }
            return 0;
        };
        fixture::run_result result = fixture::run_through(calls, {"big.p22", "/a"});
        // A read fault (30) when what was listed came from behind the new end, a read past the
        // end (100) when the walk reached the end before reading there.
        EXPECT_TRUE(result.status == 30 || result.status == 100) << result.status;
        EXPECT_EQ(calls.open_now(), 0);
        EXPECT_EQ(calls.count_of(call_kind::unmap), calls.count_of(call_kind::map));
    }
}

} // namespace
