// The builder is what every other test trusts to write the file it means, so its bytes are
// checked here against layouts written out by hand.
#include "library_builder.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// Hex digit pairs; blanks and line breaks between them are ignored.
bytes from_hex(const std::string& text) {
    bytes out;
    std::string digits;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::uint16_t word_at(const bytes& b, std::size_t offset) {
    return static_cast<std::uint16_t>(b.at(offset) << 8 | b.at(offset + 1));
}

TEST(library_builder, program_entry_matches_hand_layout) {
    fixture::module_entry e;
    e.work = 1;
    e.name = "CALC";
    e.entry_aux = 3;
    e.entry = 0x0120;
    e.except_aux = 1;
    e.except = 0x0200;
    e.appetit = 96;
    e.offset = 8;
    e.source_date = fixture::pack_date(1991, 4, 23);
    e.source_time = fixture::pack_time(14, 5);
    e.version_major = 2;
    e.version_minor = 1;
    e.compiler_id = 2;
    e.release_major = 3;
    e.release_minor = 10;
    e.params = {{5, 4}, {106, 12}};
    e.object_date = fixture::pack_date(1991, 4, 24);
    e.object_time = fixture::pack_time(9, 30);
    e.code = {0xAA, 0xBB};
    e.externals = {{.name = "PUTLINE", .nparams = 1, .uses = 2}};
    e.tail_count = 1;

    const bytes expected = from_hex(
        // des_length 52, pages 1, pagesize 512, last 6, work 1
        "0034 0001 0200 0006 0001"
        // "CALC########"
        "43414C43 2323232323232323"
        // entry_aux, entry, except_aux, except, appetit, offset
        "0003 0120 0001 0200 0060 0008"
        // source 1991-04-23 14:05 (mark 10), version 2.1, compiler 2 release 3.10, 2 params
        "B697 5385 0201 430A 0002"
        "0005 0004 006A 000C"
        // object 1991-04-24 09:30, code
        "B698 525E AABB"
        // one external "PUTLINE#####", 1 parameter record, 2 call records, 1 trailing record
        "0001 5055544C494E45 2323232323"
        "0001 00000000 0002 00000000 00000000"
        "0001 0000000000000000");
    EXPECT_EQ(fixture::entry_bytes(e, false), expected);

    // An image entry ends with its code area.
    const bytes image(expected.begin(), expected.begin() + 58);
    EXPECT_EQ(fixture::entry_bytes(e, true), image);
}

TEST(library_builder, sum_entry_is_ten_byte_descriptor_and_code) {
    fixture::module_entry e;
    e.work = 0;
    e.name = "NOT WRITTEN";
    e.params = {{5, 4}};
    e.object_date = fixture::pack_date(1990, 1, 2);
    e.object_time = fixture::pack_time(8, 0, 3);
    e.code = {0x01, 0x02, 0x03};

    // des_length 10, pages 1, pagesize 512, last 7, work 0; nothing of name or params
    const bytes descriptor = from_hex("000A 0001 0200 0007 0000");
    // object 1990-01-02 08:00 with time mark 3, code
    const bytes code_area = from_hex("B422 1A00 010203");
    // no externals, no trailing records
    const bytes externals = from_hex("0000 0000");

    bytes image = descriptor;
    image.insert(image.end(), code_area.begin(), code_area.end());
    bytes in_library = image;
    in_library.insert(in_library.end(), externals.begin(), externals.end());
    EXPECT_EQ(fixture::entry_bytes(e, false), in_library);
    EXPECT_EQ(fixture::entry_bytes(e, true), image);
}

TEST(library_builder, count_overrides_replace_only_the_word) {
    fixture::module_entry e;
    e.work = 2;
    e.name = "P";
    e.params = {{5, 4}};
    e.nparams = 31;
    e.des_length = 40; // below the natural 48: the whole descriptor is still written
    e.last = 100;      // the code area stays the two words and one byte
    e.code = {0x11};
    e.externals = {{.name = "X", .uses = 1, .uses_written = 4001}};
    e.ext_count = 2;

    const bytes expected = from_hex(
        // des_length 40 and last 100 as given, pages and pagesize at their default
        "0028 0001 0200 0064 0002"
        "50 2323232323232323232323"
        "0000 0000 0000 0000 0000 0000 0000 0000"
        // version 1.0, no compiler, a count of 31 over the one pair written
        "0100 0000 001F"
        "0005 0004"
        "0000 0000 11"
        // ext_count 2 over one external whose use count says 4001 over one call record
        "0002 58 2323232323232323232323 0000 0FA1 00000000"
        "0000");
    EXPECT_EQ(fixture::entry_bytes(e, false), expected);
    EXPECT_EQ(fixture::code_length(e), 100);
}

TEST(library_builder, library_joins_entries_and_ends_with_mark) {
    fixture::module_entry sum;
    sum.work = 0;
    sum.des_length = 14; // above the natural 10: zero-filled
    sum.object_date = 1;
    sum.object_time = 2;
    fixture::module_entry program;
    program.name = "Q";
    program.externals = {{.name = "DROPPED", .uses = 1}};

    const fixture::library lib{.entries = {sum, program}, .image = true, .end_mark = 0x8000};
    const bytes expected = from_hex(
        // SUM: des_length 14, the 10-byte descriptor filled up to it, code area
        "000E 0001 0200 0004 0000 00000000"
        "0001 0002"
        // PROGRAM "Q", no params, code area, and no externals section in an image
        "002C 0001 0200 0004 0001"
        "51 2323232323232323232323"
        "0000 0000 0000 0000 0000 0000 0000 0000"
        "0100 0000 0000"
        "0000 0000"
        // end mark
        "8000");
    EXPECT_EQ(fixture::library_bytes(lib), expected);
}

TEST(library_builder, names_are_cut_and_padded) {
    struct name_case {
        std::string text;
        bool raw;
        std::string module_field;
        std::string external_field;
    };
    const std::vector<name_case> cases = {
        {"ABC", false, "ABC#########", "ABC#########"},
        {"TWELVECHARSX", false, "TWELVECHARSX", "TWELVECHARSX"},
        {"THIRTEENCHARS", false, "THIRTEENCHAR", "THIRTEENCHAR"},
        {std::string("A#\x01 b", 5), false, std::string("A#\x01 b#######", 12),
         std::string("A#\x01 b#######", 12)},
        {"AB", true, std::string("AB\0\0\0\0\0\0\0\0\0\0", 12), "AB##########"},
        {"RAWNAMEOVER12", true, "RAWNAMEOVER1", "RAWNAMEOVER1"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.text);
        fixture::module_entry e;
        e.name = c.text;
        e.raw_name = c.raw;
        e.externals = {{.name = c.text}};
        const bytes b = fixture::entry_bytes(e, false);
        // descriptor 44, code area 4, ext_count 2, then the external's name
        EXPECT_EQ(std::string(b.begin() + 10, b.begin() + 22), c.module_field);
        EXPECT_EQ(std::string(b.begin() + 50, b.begin() + 62), c.external_field);
    }
}

TEST(library_builder, pages_and_last_cover_code_area) {
    struct geometry_case {
        std::size_t code_bytes;
        std::optional<std::uint16_t> pagesize;
        std::uint16_t pages, written_pagesize, last;
    };
    const std::vector<geometry_case> cases = {
        {0, {}, 1, 512, 4},      {508, {}, 1, 512, 512}, {509, {}, 2, 512, 1},
        {1020, {}, 2, 512, 512}, {1021, {}, 3, 512, 1},  {100, 64, 2, 64, 40},
        {6, 0, 1, 0, 10},
    };
    for (const geometry_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code_bytes << " code bytes");
        fixture::module_entry e;
        e.code.assign(c.code_bytes, 0x5A);
        e.pagesize = c.pagesize;
        const bytes b = fixture::entry_bytes(e, true);
        EXPECT_EQ(word_at(b, 2), c.pages);
        EXPECT_EQ(word_at(b, 4), c.written_pagesize);
        EXPECT_EQ(word_at(b, 6), c.last);
        EXPECT_EQ(fixture::code_length(e), static_cast<std::int32_t>(4 + c.code_bytes));
        EXPECT_EQ(b.size(), 44 + 4 + c.code_bytes);
    }
}

TEST(library_builder, packed_words_keep_fields_apart) {
    EXPECT_EQ(fixture::pack_date(1992, 10, 16), 0xB950);
    EXPECT_EQ(fixture::pack_date(2027, 12, 31), 0xFF9F);
    EXPECT_EQ(fixture::pack_time(14, 30), 0x539E);
    EXPECT_EQ(fixture::pack_time(23, 59, 31), 0xFDFB);
    // a field too large for its bits does not spill into its neighbour
    EXPECT_EQ(fixture::pack_date(1900, 16, 0), 0x0000);
    EXPECT_EQ(fixture::pack_time(0, 64, 10), 0x5000);
}

} // namespace
