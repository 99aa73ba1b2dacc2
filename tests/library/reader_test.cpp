// The reader on real files: descriptors and the end of the library, the damage rule, parameter
// pairs, externals, short reads and skips held to the file, each failure handed back as a value.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "library_builder.hpp"
#include "reader_harness.hpp"

namespace {

using bytes = std::vector<std::uint8_t>;

TEST(library_cursor, words_are_big_endian_and_a_word_cut_short_is_a_read_past_the_end) {
    fixture::reader_harness h;
    // Two whole words and half of a third: 0x1234 is 18 * 256 + 52 = 4660, 0xFF00 is 65280, and
    // the last byte stands alone.
    h.open({0x12, 0x34, 0xFF, 0x00, 0x00});
    EXPECT_EQ(h.cursor.word(fault_place::ext_count), 4660);
    EXPECT_EQ(h.cursor.word(fault_place::ext_count), 65280);
    EXPECT_FALSE(h.cursor.failed());
    // Only one byte is left at offset 4. The failure gives position 5, the size of the file, and
    // not 4, where the word began.
    h.cursor.word(fault_place::tail_count);
    ASSERT_TRUE(h.cursor.failed());
    const read_failure& failure = h.cursor.failure();
    EXPECT_EQ(failure.kind, failure_kind::past_end);
    EXPECT_EQ(failure.code, 100);
    EXPECT_EQ(failure.place, fault_place::tail_count) << "the place of the read that came short";
    EXPECT_EQ(failure.position, 5) << "where the file ran out";
    // The first failure is kept; later steps do nothing.
    h.cursor.skip(-5);
    EXPECT_EQ(h.cursor.failure().kind, failure_kind::past_end);
    EXPECT_EQ(h.output(), "") << "the reader never writes";
}

// A named entry with a different value in every field.
fixture::module_entry every_field() {
    // Version minor 201 and release minor 255 lie above 127 and appetit is 65535, so a value read
    // as signed would not compare equal.
    return {.work = 5,
            .name = "ALLFIELDS#X",
            .entry_aux = 1001,
            .entry = 0xABCD,
            .except_aux = 1003,
            .except = 0x00EF,
            .appetit = 65535,
            .offset = 1006,
            .source_date = fixture::pack_date(1991, 12, 31),
            .source_time = fixture::pack_time(23, 59),
            .version_major = 7,
            .version_minor = 201,
            .compiler_id = 5,
            .release_major = 31,
            .release_minor = 255,
            .params = {{5, 4}, {7, 8}},
            .pages = 3,
            .pagesize = 100,
            .last = 17};
}

void expect_every_field(const module_descriptor& d, const fixture::module_entry& named) {
    // The length counts the parameter list: 44 fixed bytes and two pairs of 4 make 52.
    EXPECT_EQ(d.des_length, 52);
    EXPECT_EQ(std::tie(d.pages, d.pagesize, d.last, d.work),
              std::tie(named.pages, named.pagesize, named.last, named.work));
    // The 11-character name is filled up with # to its 12 bytes, while the # inside it is part of
    // the name. The length is given because the field is full and need not end in a zero.
    EXPECT_EQ(std::string(d.name, 12), "ALLFIELDS#X#");
    EXPECT_EQ(std::tie(d.entry_aux, d.entry, d.except_aux, d.except, d.appetit, d.offset),
              std::tie(named.entry_aux, named.entry, named.except_aux, named.except, named.appetit,
                       named.offset));
    EXPECT_EQ(d.source_date, named.source_date);
    EXPECT_EQ(d.source_time, named.source_time);
    EXPECT_EQ(
        std::tie(d.version_major, d.version_minor, d.compiler_id, d.release_major, d.release_minor),
        std::tie(named.version_major, named.version_minor, named.compiler_id, named.release_major,
                 named.release_minor));
    EXPECT_EQ(d.nparams, 2);
}

TEST(read_entry, reads_every_field_of_a_named_and_a_sum_entry_wherever_the_buffer_splits_them) {
    fixture::module_entry named = every_field();
    fixture::module_entry sum{.work = 0, .pages = 2, .pagesize = 9, .last = 5};
    bytes descriptors = fixture::entry_bytes(named, false);
    // Cuts off what follows the 52 descriptor bytes, so that the SUM entry stands where the named
    // entry's code area would begin.
    descriptors.resize(fixture::descriptor_length(named));
    bytes sum_bytes = fixture::entry_bytes(sum, false);
    descriptors.insert(descriptors.end(), sum_bytes.begin(), sum_bytes.end());
    // The descriptors at the start of the file, and then across the end of the first buffer.
    for (std::size_t lead :
         {std::size_t{0}, raw_file::buffer_size - 7, raw_file::buffer_size - 50}) {
        // With a lead of buffer_size - 7 the first buffer ends 7 bytes into the descriptor. With
        // buffer_size - 50 it ends 50 bytes in, in the middle of the second parameter pair, which
        // takes bytes 48 to 51.
        fixture::reader_harness h;
        bytes file(lead, 0);
        file.insert(file.end(), descriptors.begin(), descriptors.end());
        h.open(file);
        // The lead is zeros, and a zero word is an end mark, so a read from the start of the file
        // would find an empty library.
        h.cursor.set_position(static_cast<std::int64_t>(lead));
        module_entry entry;
        ASSERT_TRUE(read_entry(h.cursor, entry)) << lead;
        EXPECT_EQ(entry.entry_start, static_cast<std::int64_t>(lead));
        expect_every_field(entry.d, named);
        EXPECT_EQ(h.cursor.position(), static_cast<std::int64_t>(lead) + 44)
            << "the parameter list is left to its step";

        param_table table;
        // Works from where the cursor stands, so it has to come straight after read_entry, which
        // stops at byte 44 where the pairs begin.
        read_params(h.cursor, entry.d, table);
        ASSERT_EQ(table.count, 2);
        EXPECT_EQ(table.pairs[1].param_code, 7);
        EXPECT_EQ(table.pairs[1].param_size, 8);

        // Moves to the end of the 52-byte descriptor, which in this file is the start of the SUM
        // entry. The same entry object is then filled again, so values of the named entry would
        // show if they were not cleared.
        go_to_code_area(h.cursor, entry);
        ASSERT_TRUE(read_entry(h.cursor, entry)) << lead;
        EXPECT_EQ(entry.d.des_length, 10);
        EXPECT_EQ(std::tie(entry.d.pages, entry.d.pagesize, entry.d.last, entry.d.work),
                  std::tie(sum.pages, sum.pagesize, sum.last, sum.work));
        EXPECT_EQ(entry.d.entry_aux, 0) << "the record is cleared for a SUM entry";
        // 52 bytes of named descriptor and 10 of the SUM entry make 62.
        EXPECT_EQ(h.cursor.position(), static_cast<std::int64_t>(lead) + 62)
            << "nothing behind the ten bytes is read";
        EXPECT_FALSE(h.cursor.failed());
    }
}

TEST(read_entry, the_end_of_the_library) {
    struct {
        bytes file;
        std::int64_t position_after;
    } cases[] = {
        {{}, 0},           // the exact end: nothing is read
        {{0x00, 0x00}, 2}, // end mark 0
        {{0x80, 0x00}, 2}, // top bit set: nothing more is read
        {{0xFF, 0xFF}, 2},
        {{0x80, 0x00, 0x00}, 2}, // not even what follows it
        {[] {
             // Puts 58 filler bytes behind the end mark, enough for a full descriptor, so a reader
             // that went on would not run short but would show itself by its position.
             bytes b{0x80, 0x00};
             b.resize(60, 0x41);
             return b;
         }(),
         2},
    };
    for (const auto& c : cases) {
        fixture::reader_harness h;
        h.open(c.file);
        module_entry entry;
        // read_entry returns false both at the end of the library and on a failure. Only failed()
        // tells the two apart, so a caller has to ask it after each false.
        EXPECT_FALSE(read_entry(h.cursor, entry)) << c.file.size();
        EXPECT_FALSE(h.cursor.failed()) << "the end is no failure";
        EXPECT_EQ(h.cursor.position(), c.position_after) << c.file.size();
    }
}

TEST(read_entry, a_cut_descriptor_is_a_read_past_the_end_wherever_it_is_cut) {
    bytes named = fixture::entry_bytes(every_field(), false);
    bytes sum = fixture::entry_bytes({.work = 0}, false);
    for (const bytes* whole : {&named, &sum}) {
        // The part that read_entry itself reads: 44 bytes for a named entry, without its parameter
        // pairs, and 10 for a SUM entry.
        std::size_t length = whole == &named ? 44 : 10;
        // Starts at 1 because a cut at 0 leaves an empty file, which is a proper end and no
        // failure. A cut at 1 splits the length word itself.
        for (std::size_t cut = 1; cut < length; ++cut) {
            fixture::reader_harness h;
            h.open(bytes(whole->begin(), whole->begin() + static_cast<std::ptrdiff_t>(cut)));
            module_entry entry;
            EXPECT_FALSE(read_entry(h.cursor, entry));
            ASSERT_TRUE(h.cursor.failed()) << "cut at " << cut;
            EXPECT_EQ(h.cursor.failure().kind, failure_kind::past_end) << "cut at " << cut;
            EXPECT_EQ(h.cursor.failure().place, fault_place::descriptor);
            EXPECT_EQ(h.cursor.failure().position, static_cast<std::int64_t>(cut));
        }
    }
}

TEST(read_entry, an_implausible_descriptor_length_is_a_value_not_a_wait) {
    // 32000 is the last plausible length and 32001 the first implausible one. 32767 is the largest
    // a descriptor can give, since from 32768 on the top bit is set and the word is an end mark.
    for (std::uint16_t des_length : {32000, 32001, 32767}) {
        fixture::reader_harness h;
        h.open(fixture::entry_bytes({.work = 1, .name = "LONG", .des_length = des_length}, false));
        module_entry entry;
        // The entry is still handed over as read; judging its length is a separate question to
        // des_length_implausible, and the warning and the wait for a key belong to the listing.
        ASSERT_TRUE(read_entry(h.cursor, entry));
        EXPECT_EQ(des_length_implausible(entry.d), des_length > 32000) << des_length;
        EXPECT_EQ(h.keys.waits, 0);
        EXPECT_EQ(h.output(), "");
    }
}

TEST(entry_damaged, a_short_code_area_or_descriptor_is_damage_for_the_walk_that_reads_it) {
    // The rows fit a code length of (pages - 1) * pagesize + last that must be at least 4, the
    // room of the object date and time. One page with last 4 passes and last 3 is damage; 0 pages
    // of 9 with last 12 give -9 + 12 = 3, which is damage too.
    struct {
        module_descriptor d;
        bool fields, params, detail;
    } cases[] = {
        {{.des_length = 44, .pages = 1, .last = 4, .work = 1}, false, false, false},
        {{.des_length = 44, .pages = 1, .last = 3, .work = 1}, true, true, true},
        {{.des_length = 43, .pages = 1, .last = 8, .work = 1}, true, true, true},
        {{.des_length = 44, .pages = 1, .last = 8, .work = 1, .nparams = 1}, false, true, false},
        {{.des_length = 48, .pages = 1, .last = 8, .work = 1, .nparams = 1}, false, false, false},
        // More than 30 parameters stop PARAMS before the descriptor length matters.
        {{.des_length = 44, .pages = 1, .last = 8, .work = 1, .nparams = 31}, false, false, false},
        {{.des_length = 9, .pages = 1, .last = 8, .work = 0}, false, false, true},
        {{.des_length = 10, .pages = 0, .pagesize = 9, .last = 12, .work = 0}, true, true, true},
    };
    for (const auto& c : cases) {
        // The walks differ in how much descriptor they need. One parameter needs 44 + 4 = 48
        // bytes, so a length of 44 is damage for PARAMS alone. A SUM entry with 9 bytes instead of
        // 10 is damage for DETAIL alone.
        EXPECT_EQ(entry_damaged(c.d, entry_walk::fields), c.fields) << c.d.des_length;
        EXPECT_EQ(entry_damaged(c.d, entry_walk::params), c.params) << c.d.des_length;
        EXPECT_EQ(entry_damaged(c.d, entry_walk::detail), c.detail) << c.d.des_length;
    }
}

TEST(read_params, more_than_30_is_a_failure_before_any_pair_is_read) {
    fixture::reader_harness h;
    // The first call uses 30 * 4 = 120 of the 200 bytes. Reading 31 more pairs would need 124 and
    // run past the end, so the failure kind below also shows that the count is checked first.
    h.open(bytes(200, 0));
    param_table table;
    read_params(h.cursor, {.nparams = 30}, table);
    EXPECT_FALSE(h.cursor.failed());
    EXPECT_EQ(table.count, 30);
    read_params(h.cursor, {.nparams = 31}, table);
    ASSERT_TRUE(h.cursor.failed());
    EXPECT_EQ(h.cursor.failure().kind, failure_kind::too_many_params);
    EXPECT_EQ(h.cursor.failure().code, 2);
    // The count goes back from 30 to 0, so the pairs of the earlier call cannot be taken for this
    // entry's.
    EXPECT_EQ(table.count, 0);
}

TEST(read_external, name_counts_and_the_records_passed_over) {
    fixture::reader_harness h;
    fixture::library lib;
    lib.entries.push_back(
        {.name = "ONE",
         .externals = {{.name = "FIRST", .nparams = 2, .uses = 3}, {.name = "SECOND", .uses = 1}},
         .tail_count = 2});
    h.open(fixture::library_bytes(lib));
    module_entry entry;
    ASSERT_TRUE(read_entry(h.cursor, entry));
    // The steps from here on have to follow the order of the file, because each one starts where
    // the one before it stopped: code area, object stamp, rest of the code, external count, the
    // externals, then the tail.
    go_to_code_area(h.cursor, entry);
    read_object_stamp(h.cursor);
    skip_code(h.cursor, entry.d);
    ASSERT_EQ(read_ext_count(h.cursor), 2);
    external_record first;
    read_external(h.cursor, first);
    // Only the first 5 characters are compared, as the name field is 12 bytes wide whatever the
    // length of the name.
    EXPECT_EQ(std::string(first.ext_name, 5), "FIRST");
    EXPECT_EQ(first.ext_nparams, 2);
    EXPECT_EQ(first.ext_uses, 3);
    // read_external passes over the parameter records but stops behind the use count. The 3 call
    // records, 12 bytes, have to be skipped before the next external can be read.
    skip_calls(h.cursor, first);
    external_record second;
    read_external(h.cursor, second);
    EXPECT_EQ(std::string(second.ext_name, 6), "SECOND");
    EXPECT_EQ(second.ext_uses, 1);
    skip_calls(h.cursor, second);
    EXPECT_EQ(read_tail_count(h.cursor), 2);
    // Each tail record takes 8 bytes, so this passes 16.
    skip_tail(h.cursor, 2);
    EXPECT_FALSE(h.cursor.failed());
    // A step that moved too far or not far enough would leave the cursor somewhere other than the
    // exact end of the file.
    EXPECT_FALSE(read_entry(h.cursor, entry)) << "the walk is at the end of the library";
    EXPECT_FALSE(h.cursor.failed());
}

// An externals section as the file holds it: the count, each record (a name, its parameter
// records, its use count and call records), then the tail count and the tail.
bytes externals_section(std::uint16_t count, const std::vector<std::pair<int, int>>& records,
                        std::uint16_t tail_count) {
    // The count is written as given and not taken from the records, so a case can claim 12001
    // externals and hold none.
    bytes b;
    // Writes the high byte first, the order in which library_cursor::word reads.
    auto word = [&](unsigned w) {
        b.push_back(static_cast<std::uint8_t>(w >> 8));
        b.push_back(static_cast<std::uint8_t>(w & 0xFF));
    };
    word(count);
    // A record takes 16 bytes and 4 more for each parameter and each call, so {2, 3} comes to 16 +
    // 8 + 12 = 36.
    for (auto [nparams, uses] : records) {
        b.insert(b.end(), 12, 'N');
        word(static_cast<unsigned>(nparams));
        b.insert(b.end(), 4 * static_cast<std::size_t>(nparams), 0x77);
        word(static_cast<unsigned>(uses));
        b.insert(b.end(), 4 * static_cast<std::size_t>(uses), 0x55);
    }
    word(tail_count);
    b.insert(b.end(), 8 * std::size_t{tail_count}, 0x33);
    return b;
}

TEST(pass_quiet_externals, the_whole_section_when_it_is_all_there_and_nothing_in_it_warns) {
    // The third case stands exactly on the limits, 4000 uses and 12000 tail records, and must
    // still pass; the last three go one above a limit each.
    const struct {
        const char* what;
        bytes section;
        bool quiet;
    } cases[] = {
        {"none, no tail", externals_section(0, {}, 0), true},
        {"records and a tail", externals_section(3, {{0, 1}, {2, 3}, {30, 0}}, 2), true},
        {"counts at their limits", externals_section(1, {{1, 4000}}, 12000), true},
        {"a use count above its limit", externals_section(2, {{1, 1}, {0, 4001}}, 0), false},
        {"a tail count above its limit", externals_section(0, {}, 12001), false},
        {"a record count above its limit", externals_section(12001, {}, 0), false},
    };
    // True when the pass took the whole section behind the file's first word, which brings the
    // file into the buffer; false (and nothing moved) otherwise.
    auto passes = [](std::span<const std::uint8_t> section, std::size_t section_size) {
        // Builds the marker word 0xABCD in front of the section; reading it back shows that the
        // cursor stands right at the section's count.
        bytes file(2 + section.size(), 0xAB);
        file[1] = 0xCD;
        std::copy(section.begin(), section.end(), file.begin() + 2);
        fixture::reader_harness h;
        h.open(file);
        EXPECT_EQ(h.cursor.word(fault_place::ext_count), 0xABCD);
        bool passed = pass_quiet_externals(h.cursor);
        EXPECT_FALSE(h.cursor.failed());
        // The pass moves over all of the section or not at all, and declining is no failure, so
        // the step-by-step walk can take over from the same position.
        EXPECT_EQ(h.cursor.position(), 2 + static_cast<std::int64_t>(passed ? section_size : 0));
        return passed;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Bytes behind the section are the next entry's, never part of it.
        bytes section = c.section;
        // 0x002C is 44, the length word of a named entry without parameters. The expected size
        // stays that of the section alone, so a pass that took these bytes too would be noticed.
        section.insert(section.end(), {0x00, 0x2C, 0x00, 0x01});
        EXPECT_EQ(passes(section, c.section.size()), c.quiet);
        if (!c.quiet) continue;
        // Cut anywhere, the section is left to the step-by-step walk, where a short file fails;
        // the long tail is cut at a few places only.
        std::size_t size = c.section.size();
        // Cuts at each byte up to 200, then in steps of a seventh. The section at the limits has
        // 112024 bytes, so its later cuts lie 16003 apart.
        for (std::size_t cut = 0; cut < size; cut += cut < 200 ? 1 : size / 7)
            ASSERT_FALSE(passes(std::span(c.section).first(cut), size)) << cut;
        // The steps can miss the last byte, so the cut that lacks just that one is tried by
        // itself.
        ASSERT_FALSE(passes(std::span(c.section).first(size - 1), size));
    }
}

TEST(library_cursor, skips_move_within_the_file_and_fail_outside_it) {
    constexpr std::int64_t size = 100;
    // The counts are relative to position 2, where the word read below leaves the cursor. A skip
    // of 98 lands on 100, the exact end, and is allowed; 99 would land on 101 and -3 on -1, and
    // both fail. The last row is the longest tail a 16-bit count can ask for, 524280 bytes.
    struct {
        std::int64_t count;
        std::optional<std::int64_t> lands_at; // none: a skip_outside failure
    } cases[] = {
        {0, 2},
        {10, 12},
        {size - 2, size},
        {size - 1, std::nullopt},
        {-2, 0},
        {-3, std::nullopt},
        {std::int64_t{65535} * 8, std::nullopt},
    };
    for (const auto& c : cases) {
        fixture::reader_harness h;
        h.open(bytes(size, 0x11));
        h.cursor.word(fault_place::ext_count);
        h.cursor.skip(c.count);
        if (c.lands_at) {
            EXPECT_FALSE(h.cursor.failed()) << c.count;
            EXPECT_EQ(h.cursor.position(), *c.lands_at) << c.count;
        } else {
            ASSERT_TRUE(h.cursor.failed()) << c.count;
            EXPECT_EQ(h.cursor.failure().kind, failure_kind::skip_outside) << c.count;
            // Same code as a read past the end. The kind is what separates them, and the listing
            // prints a report for a short read but none for a skip.
            EXPECT_EQ(h.cursor.failure().code, 100);
            EXPECT_EQ(h.file.position(*h.host), 2) << "the position did not move";
        }
    }
}

TEST(read_code, a_code_area_cut_short_is_a_read_past_the_end_at_the_code) {
    fixture::reader_harness h;
    h.open(bytes(10, 0x5A));
    std::int64_t got = 0;
    // One call may give fewer bytes than asked for, so the pieces are added up. The test of
    // failed() ends the loop here, since got stops at 10 and never reaches 20.
    while (!h.cursor.failed() && got < 20)
        got += static_cast<std::int64_t>(read_code(h.cursor, 20 - got).size());
    // The bytes that are there are handed out although the area is cut short.
    EXPECT_EQ(got, 10);
    ASSERT_TRUE(h.cursor.failed());
    EXPECT_EQ(h.cursor.failure().kind, failure_kind::past_end);
    EXPECT_EQ(h.cursor.failure().place, fault_place::code_area);
}

TEST(listing, a_library_ending_one_byte_into_a_word_stops_the_run_with_fault_100) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    bytes file = fixture::library_bytes(lib);
    file.push_back(0x00); // half of the next des_length
    fixture::write_file(dir.path() / "demo.p22", file);
    fixture::run_result result = fixture::run_in_process({"demo.p22", "/q"});
    EXPECT_EQ(result.status, 100);
    std::vector<std::string> lines = fixture::report_lines(result.output);
    // Has to stop the test, because with fewer than three lines size() - 3 would wrap round to a
    // huge index.
    ASSERT_GE(lines.size(), 3u);
    // Counted from the end, since the report is the last thing printed and the listing of ONE may
    // stand above it.
    EXPECT_EQ(lines[lines.size() - 3], "**  Called from RIZIZAZI  ");
    EXPECT_EQ(lines[lines.size() - 2],
              "*** Runtime error ( 100): Read past end of file,  called from 0003:0114");
    EXPECT_EQ(lines.back(), " Program terminated.");
}

TEST(listing, a_descriptor_length_above_32000_warns_and_waits_for_a_key) {
    // An empty warning means that none may appear. The entry with work 0 is given a name as well,
    // but the line ends after the blanks, as a SUM entry has no name to show.
    struct {
        std::uint16_t des_length;
        std::uint16_t work;
        std::string warning;
    } cases[] = {
        {32000, 1, ""},
        {32001, 1, "!  descriptor length : 32001   LONG\r\npress any to continue \r\n"},
        {32767, 2, "!  descriptor length : 32767   LONG\r\npress any to continue \r\n"},
        {32767, 0, "!  descriptor length : 32767   \r\npress any to continue \r\n"}, // no name
    };
    for (const auto& c : cases) {
        fixture::temp_dir dir;
        fixture::library lib;
        lib.image = true;
        lib.entries.push_back({.work = c.work, .name = "LONG", .des_length = c.des_length});
        fixture::write_library(dir.path() / "demo.b22", lib);
        fixture::run_options options;
        // Supplies the key that the warning waits for.
        options.keys = "k";
        fixture::run_result result = fixture::run_in_process({"demo", "/i/q"}, options);
        // An implausible length only warns; the run still ends normally.
        EXPECT_EQ(result.status, 0) << result.output;
        bool warned = result.output.find("!  descriptor length") != std::string::npos;
        EXPECT_EQ(warned, !c.warning.empty()) << c.des_length;
        if (warned) {
            EXPECT_NE(result.output.find(c.warning), std::string::npos) << result.output;
        }
    }
}

TEST(listing, a_skip_past_the_end_ends_it_with_100_and_no_message) {
    fixture::temp_dir dir;
    fixture::library lib;
    // The use count claims 100 call records, which the file does not hold, so the skip of 400
    // bytes leads past its end.
    lib.entries.push_back({.name = "ONE", .externals = {{.name = "EXT", .uses_written = 100}}});
    fixture::write_library(dir.path() / "demo.p22", lib);
    fixture::run_result result = fixture::run_in_process({"demo.p22", "/a"});
    EXPECT_EQ(result.status, 100);
    // The line of the external is printed before its calls are skipped, so it is still there. That
    // the output ends with it shows that no runtime error report follows.
    EXPECT_TRUE(result.output.ends_with("EXT  external called 100 time(s)\r\n")) << result.output;
}

} // namespace
