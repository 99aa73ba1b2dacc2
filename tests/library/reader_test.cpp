// The reader on real files: big-endian words, names, descriptors and the end of the library,
// the descriptor-length warning, short reads and skips held to the file.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_builder.hpp"
#include "reader_harness.hpp"

namespace {

using bytes = std::vector<std::uint8_t>;

TEST(read_word, the_first_byte_is_the_high_byte) {
    fixture::reader_harness h;
    h.open({0x12, 0x34, 0xFF, 0x00, 0x00, 0xFF});
    EXPECT_EQ(read_word(h.io, h.file), 4660);
    EXPECT_EQ(read_word(h.io, h.file), 65280);
    EXPECT_EQ(read_word(h.io, h.file), 255);
}

TEST(read_name, takes_twelve_bytes_unchanged) {
    fixture::reader_harness h;
    h.open({'A', '#', 0, 0x7F, 0xFF, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'Z'});
    char name[12];
    read_name(h.io, h.file, name);
    EXPECT_EQ(std::memcmp(name,
                          "A#\0\x7F\xFF"
                          "bcdefgh",
                          12),
              0);
    EXPECT_EQ(h.position(), 12);
}

TEST(reader, a_field_cut_short_by_the_end_of_the_file_is_fault_100) {
    struct {
        bytes file;
        bool name;
    } cases[] = {{{0x12}, false}, {{}, false}, {bytes(11, 'x'), true}, {{}, true}};
    for (const auto& c : cases) {
        fixture::reader_harness h;
        h.open(c.file);
        auto stop = h.stop_of([&] {
            char name[12];
            if (c.name)
                read_name(h.io, h.file, name);
            else
                read_word(h.io, h.file);
        });
        ASSERT_TRUE(stop) << c.file.size();
        EXPECT_EQ(stop->exit_code, 100);
        EXPECT_FALSE(stop->address.none()) << "a run-time fault, reported with its place";
        EXPECT_EQ(h.output(), "");
    }
}

TEST(reader, a_library_ending_one_byte_into_a_word_stops_the_run_with_fault_100) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    bytes file = fixture::library_bytes(lib);
    file.push_back(0x00); // half of the next des_length
    fixture::write_file(dir.path() / "demo.p22", file);
    fixture::run_result result = fixture::run_in_process({"demo.p22", "/q"});
    EXPECT_EQ(result.status, 100);
    std::vector<std::string> lines = fixture::report_lines(result.output);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "**  Called from RIZIZAZI  ");
    EXPECT_TRUE(lines[lines.size() - 2].starts_with(
        "*** Runtime error ( 100): Read past end of file,  called from "));
    EXPECT_EQ(lines.back(), " Program terminated.");
}

// A named entry with a different value in every field, and a SUM entry.
fixture::module_entry every_field() {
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

TEST(read_descriptor, reads_every_field_of_a_named_and_a_sum_entry) {
    for (bool counted : {false, true}) { // counted: every field read one by one, each checked
        fixture::reader_harness h;
        if (counted) h.host->faults.arm(host_op::open, 0, 0);
        fixture::module_entry named = every_field();
        fixture::module_entry sum{.work = 0, .pages = 2, .pagesize = 9, .last = 5};
        bytes file = fixture::entry_bytes(named, false);
        file.resize(fixture::descriptor_length(named));
        bytes sum_bytes = fixture::entry_bytes(sum, false);
        file.insert(file.end(), sum_bytes.begin(), sum_bytes.end());
        h.open(file);

        module_descriptor d;
        read_descriptor(h.io, h.file, d);
        EXPECT_EQ(d.des_length, 52);
        EXPECT_EQ(std::tie(d.pages, d.pagesize, d.last, d.work),
                  std::tie(named.pages, named.pagesize, named.last, named.work));
        EXPECT_EQ(std::string(d.name, 12), "ALLFIELDS#X#");
        EXPECT_EQ(std::tie(d.entry_aux, d.entry, d.except_aux, d.except, d.appetit, d.offset),
                  std::tie(named.entry_aux, named.entry, named.except_aux, named.except,
                           named.appetit, named.offset));
        EXPECT_EQ(d.source_date, named.source_date);
        EXPECT_EQ(d.source_time, named.source_time);
        EXPECT_EQ(std::tie(d.version_major, d.version_minor, d.compiler_id, d.release_major,
                           d.release_minor),
                  std::tie(named.version_major, named.version_minor, named.compiler_id,
                           named.release_major, named.release_minor));
        EXPECT_EQ(d.nparams, 2);
        EXPECT_EQ(h.position(), 44) << "the parameter list is left to its reader";

        set_position(h.io, h.file, 52);
        read_descriptor(h.io, h.file, d);
        EXPECT_EQ(d.des_length, 10);
        EXPECT_EQ(std::tie(d.pages, d.pagesize, d.last, d.work),
                  std::tie(sum.pages, sum.pagesize, sum.last, sum.work));
        EXPECT_EQ(d.entry_aux, 0) << "the record is cleared for a SUM entry";
        EXPECT_EQ(d.nparams, 0);
        EXPECT_EQ(h.position(), 62) << "nothing behind the ten bytes is read";
        EXPECT_EQ(h.output(), "");
    }
}

TEST(read_descriptor, the_end_of_the_library) {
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
             bytes b{0x80, 0x00};
             b.resize(60, 0x41);
             return b;
         }(),
         2},
    };
    for (bool counted : {false, true}) {
        for (const auto& c : cases) {
            fixture::reader_harness h;
            if (counted) h.host->faults.arm(host_op::open, 0, 0);
            h.open(c.file);
            module_descriptor d;
            d.des_length = 99;
            read_descriptor(h.io, h.file, d);
            EXPECT_EQ(d.des_length, end_mark) << c.file.size();
            EXPECT_EQ(h.position(), c.position_after) << c.file.size();
        }
    }
}

TEST(read_descriptor, a_cut_descriptor_is_fault_100_wherever_it_is_cut) {
    bytes named = fixture::entry_bytes(every_field(), false);
    bytes sum = fixture::entry_bytes({.work = 0}, false);
    for (const bytes* whole : {&named, &sum}) {
        std::size_t length = whole == &named ? 44 : 10;
        for (std::size_t cut = 1; cut < length; ++cut) {
            fixture::reader_harness h;
            h.open(bytes(whole->begin(), whole->begin() + static_cast<std::ptrdiff_t>(cut)));
            module_descriptor d;
            auto stop = h.stop_of([&] { read_descriptor(h.io, h.file, d); });
            ASSERT_TRUE(stop) << "cut at " << cut;
            EXPECT_EQ(stop->exit_code, 100) << "cut at " << cut;
        }
    }
}

TEST(read_descriptor, a_descriptor_length_above_32000_warns_and_waits_for_a_key) {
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
        fixture::reader_harness h("k");
        h.open(fixture::entry_bytes({.work = c.work, .name = "LONG", .des_length = c.des_length},
                                    false));
        module_descriptor d;
        read_descriptor(h.io, h.file, d);
        EXPECT_EQ(d.des_length, c.des_length);
        EXPECT_EQ(d.work, c.work);
        EXPECT_EQ(h.output(), c.warning) << c.des_length;
        EXPECT_EQ(h.keys.waits, c.warning.empty() ? 0 : 1) << c.des_length;
        EXPECT_EQ(h.position(), c.work ? 44 : 10) << "the entry is read on as any other";
    }
}

TEST(skip_bytes, moves_within_the_file_and_stops_with_100_outside_it) {
    constexpr std::int64_t size = 100;
    struct {
        std::int64_t count;
        std::optional<std::int64_t> lands_at; // none: the stop with exit code 100
    } cases[] = {
        {0, 2},
        {10, 12},
        {size - 2, size},
        {size - 1, std::nullopt},
        {-2, 0},
        {-3, std::nullopt},
        {std::int64_t{65535} * 8, std::nullopt},
    };
    for (bool counted : {false, true}) {
        for (const auto& c : cases) {
            const std::int64_t count = c.count;
            const std::optional<std::int64_t> lands_at = c.lands_at;
            fixture::reader_harness h;
            if (counted) h.host->faults.arm(host_op::open, 0, 0);
            h.open(bytes(size, 0x11));
            read_word(h.io, h.file);
            auto stop = h.stop_of([&] { skip_bytes(h.io, h.file, count); });
            if (lands_at) {
                EXPECT_FALSE(stop) << count;
                EXPECT_EQ(h.position(), *lands_at) << count;
            } else {
                ASSERT_TRUE(stop) << count;
                EXPECT_EQ(stop->exit_code, 100) << count;
                EXPECT_TRUE(stop->address.none()) << "a normal stop, not a fault";
                EXPECT_EQ(h.position(), 2) << "the position did not move";
            }
            EXPECT_EQ(h.output(), "");
        }
    }
}

TEST(skip_bytes, to_the_very_end_then_the_next_descriptor_finds_the_end) {
    fixture::reader_harness h;
    h.open(bytes(70, 0x22));
    read_word(h.io, h.file);
    skip_bytes(h.io, h.file, 68);
    module_descriptor d;
    read_descriptor(h.io, h.file, d);
    EXPECT_EQ(d.des_length, end_mark);
}

TEST(skip_bytes, a_skip_past_the_end_in_a_listing_ends_it_with_100_and_no_message) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE", .externals = {{.name = "EXT", .uses_written = 100}}});
    fixture::write_library(dir.path() / "demo.p22", lib);
    fixture::run_result result = fixture::run_in_process({"demo.p22", "/a"});
    EXPECT_EQ(result.status, 100);
    EXPECT_TRUE(result.output.ends_with("EXT  external called 100 time(s)\r\n")) << result.output;
}

} // namespace
