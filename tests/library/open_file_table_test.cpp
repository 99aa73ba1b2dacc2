// The open-file table: open_file registers a file once it is open, close_file takes it out once
// it is closed, and the listing leaves every slot empty.
#include <string>

#include <gtest/gtest.h>

#include "library_builder.hpp"
#include "listing/list_library.hpp"
#include "reader_harness.hpp"

namespace {

// Goes over the slots array itself, so the check does not depend on how operator[] numbers the
// slots.
bool all_slots_empty(const open_file_table& table) {
    for (raw_file* slot : table.slots)
        if (slot) return false;
    return true;
}

TEST(open_file_table, open_file_takes_the_first_empty_slot_and_close_file_empties_it) {
    fixture::reader_harness h;
    raw_file other;
    // Slot 1 is taken before the open, which pushes the new file to slot 2. The other file is
    // never opened; only its address matters here.
    h.table[1] = &other;
    h.open({1, 2});
    EXPECT_EQ(h.table[2], &h.file);
    EXPECT_EQ(h.table.find_slot(&h.file), 2);
    // A read_failure tests as false when nothing went wrong.
    EXPECT_FALSE(close_file(*h.host, h.table, h.file));
    EXPECT_FALSE(h.file.is_open());
    EXPECT_EQ(h.table[2], nullptr);
    EXPECT_EQ(h.table[1], &other);
    EXPECT_EQ(h.table.find_slot(&h.file), 8) << "no slot holds it";
}

TEST(open_file_table, a_file_that_fails_to_open_is_never_registered) {
    fixture::reader_harness h;
    // Called directly rather than through h.open, which writes lib.p22 first and expects the open
    // to succeed.
    read_failure failure = open_file(*h.host, h.table, h.file, "missing.p22");
    EXPECT_EQ(failure.kind, failure_kind::io);
    EXPECT_EQ(failure.code, 2);
    EXPECT_TRUE(all_slots_empty(h.table));
    EXPECT_EQ(h.output(), "") << "the reader reports nothing itself";
}

TEST(open_file_table, every_slot_is_empty_after_the_listing) {
    fixture::reader_harness h;
    failure_state failure;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE", .externals = {{.name = "EXT", .uses = 1}}});
    lib.entries.push_back({.work = 0});
    fixture::write_library(h.dir.path() / "demo.p22", lib);
    for (listing_mode mode : {listing_mode::lookup, listing_mode::all, listing_mode::params,
                              listing_mode::compiler, listing_mode::detail}) {
        // The listing state is new for each mode, but failure and its open_files table live
        // through the whole loop, so a slot left filled by one mode would still be filled in the
        // next.
        listing_state state;
        listing_context ctx{*h.host, failure, state, mode, false};
        list_library(ctx, "demo.p22");
        EXPECT_TRUE(all_slots_empty(failure.open_files)) << static_cast<int>(mode);
        EXPECT_FALSE(state.library_open);
        EXPECT_FALSE(state.library_file.is_open());
    }
}

} // namespace
