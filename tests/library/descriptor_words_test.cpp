// The table of descriptor words against the reader and the fixture builder: every word of a
// built entry reads back under its name, through the decoded record and from the bytes alike.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "library/descriptor_words.hpp"
#include "library_builder.hpp"
#include "reader_harness.hpp"

namespace {

// Builds module entries with the fixture, decodes them with the reader, and checks the result in
// two ways. read_one keeps the decoded entry and stamp together with the bytes they came from.
// words_of flattens the decoded side into a list that can be compared as a whole, while
// expect_rows_read_the_bytes applies each table row to the raw bytes and to the decoded record and
// wants the same value. One test uses a named entry, the other a SUM entry, whose descriptor stops
// early.
struct word_seen {
    std::string name;
    std::uint16_t value;
    bool held;
    bool operator==(const word_seen&) const = default;
};
// Found by GoogleTest through the argument's namespace, so a failed list comparison prints words
// such as "pages=3" instead of raw object bytes.
std::ostream& operator<<(std::ostream& out, const word_seen& w) {
    return out << w.name << '=' << w.value << (w.held ? "" : " (not held)");
}

// The entry as the reader gives it, and the bytes of its descriptor and code area.
struct read_back {
    module_entry entry;
    object_stamp stamp;
    std::vector<std::uint8_t> bytes;
};
// The order matters: the entry must be decoded before the cursor can go to its code area, and the
// stamp is read from there. The checks are EXPECT because ASSERT cannot be used in a function that
// returns a value, so a failed read still returns a record.
read_back read_one(const fixture::module_entry& built) {
    read_back r;
    r.bytes = fixture::entry_bytes(built, false);
    fixture::reader_harness h;
    h.open(r.bytes);
    EXPECT_TRUE(read_entry(h.cursor, r.entry));
    go_to_code_area(h.cursor, r.entry);
    r.stamp = read_object_stamp(h.cursor);
    EXPECT_FALSE(h.cursor.failed());
    return r;
}

// Keeps the order in which the words are visited, so the comparisons in the tests also check that
// order.
std::vector<word_seen> words_of(const read_back& r) {
    std::vector<word_seen> seen;
    visit_descriptor_words(r.entry.d, r.stamp,
                           [&](std::string_view name, std::uint16_t value, bool held) {
                               // The name is copied into a string, so the list does not depend on
                               // the storage behind the view.
                               seen.push_back({std::string(name), value, held});
                           });
    return seen;
}

// Each row read straight from the entry's bytes gives what the reader decoded.
void expect_rows_read_the_bytes(const read_back& r) {
    const unsigned char* descriptor = r.bytes.data();
    // The code area starts des_length bytes after the descriptor: at byte 48 for the named entry
    // below, at byte 10 for the SUM entry.
    const unsigned char* code_area = descriptor + r.entry.d.des_length;
    bool named = !is_sum(r.entry.d.work);
    each_word_row(descriptor_words, [&](const auto& row) {
        // A SUM descriptor ends before the name, so rows for later words would take bytes of the
        // code area and are skipped.
        if (row.held_by_sum || named) {
            EXPECT_EQ(row.from(descriptor), row.of(r.entry.d)) << row.name;
        }
    });
    // No condition here: both kinds of entry carry the object stamp.
    each_word_row(object_stamp_words, [&](const auto& row) {
        EXPECT_EQ(row.from(code_area), row.of(r.stamp)) << row.name;
    });
}

TEST(descriptor_words, every_word_of_a_built_entry_reads_back_under_its_name) {
    // Words such as 0xABCD and 0x1234 have unlike bytes, so a swapped byte order would show; 65535
    // checks the top of the unsigned range.
    fixture::module_entry named{.work = 5,
                                .name = "ALLWORDS",
                                .entry_aux = 1001,
                                .entry = 0xABCD,
                                .except_aux = 1003,
                                .except = 0x00EF,
                                .appetit = 65535,
                                .offset = 1006,
                                .source_date = 0x1234,
                                .source_time = 0x5678,
                                .version_major = 7,
                                .version_minor = 201,
                                .compiler_id = 5,
                                .release_major = 31,
                                .release_minor = 254,
                                .params = {{5, 4}},
                                .object_date = 0x9ABC,
                                .object_time = 0xDEF0,
                                .code = {1, 2, 3},
                                .pages = 3,
                                .pagesize = 100,
                                .last = 17};
    read_back r = read_one(named);
    // des_length and nparams are not set above: the builder derives them, nparams being 1 for the
    // single parameter pair.
    std::vector<word_seen> expected{{"des_length", 48, true},
                                    {"pages", 3, true},
                                    {"pagesize", 100, true},
                                    {"last", 17, true},
                                    {"work", 5, true},
                                    {"entry_aux", 1001, true},
                                    {"entry", 0xABCD, true},
                                    {"except_aux", 1003, true},
                                    {"except", 0x00EF, true},
                                    {"appetit", 65535, true},
                                    {"offset", 1006, true},
                                    {"source_date", 0x1234, true},
                                    {"source_time", 0x5678, true},
                                    {"version_major", 7, true},
                                    {"version_minor", 201, true},
                                    {"compiler_id", 5, true},
                                    {"release_major", 31, true},
                                    {"release_minor", 254, true},
                                    {"nparams", 1, true},
                                    {"object_date", 0x9ABC, true},
                                    {"object_time", 0xDEF0, true}};
    EXPECT_EQ(words_of(r), expected);
    expect_rows_read_the_bytes(r);
    // The name is no word and so is checked apart. Exactly 12 characters are taken, without
    // relying on a terminator: 8 letters and 4 fill characters.
    EXPECT_EQ(std::string(r.entry.d.name, 12), "ALLWORDS####");

    // The compiler bits and the release's major number share a byte: each row takes its own.
    named.compiler_id = 7;
    // The first round had 31 beside 5; now 0 stands beside 7, so a row that took bits of its
    // neighbour would no longer give 0.
    named.release_major = 0;
    r = read_one(named);
    EXPECT_EQ(r.entry.d.compiler_id, 7);
    EXPECT_EQ(r.entry.d.release_major, 0);
    expect_rows_read_the_bytes(r);
}

TEST(descriptor_words, a_sum_entry_holds_the_words_before_the_name_and_its_stamp) {
    fixture::module_entry sum{.work = 0,
                              .object_date = 0x0102,
                              .object_time = 0x0304,
                              .pages = 2,
                              .pagesize = 9,
                              .last = 5};
    read_back r = read_one(sum);
    // Only held words are collected, so the comparison at the end fails both when a word is
    // missing and when one is wrongly marked as held.
    std::vector<word_seen> held;
    for (const word_seen& w : words_of(r))
        if (w.held) {
            held.push_back(w);
        } else {
            EXPECT_EQ(w.value, 0) << w.name << ": the reader clears what a SUM entry lacks";
        }
    // The five words up to work take two bytes each, which gives the des_length of 10.
    std::vector<word_seen> expected{{"des_length", 10, true},
                                    {"pages", 2, true},
                                    {"pagesize", 9, true},
                                    {"last", 5, true},
                                    {"work", 0, true},
                                    {"object_date", 0x0102, true},
                                    {"object_time", 0x0304, true}};
    EXPECT_EQ(held, expected);
    expect_rows_read_the_bytes(r);
}

} // namespace
