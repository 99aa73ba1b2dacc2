// A module's name and its externals' names in the catalog: every byte value at every place of the
// 12-byte field, before the name's end, on it and past it, against the plain reading of the field
// (the bytes up to the first '#', each byte the code point of its number).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <rapidjson/document.h>
#include <string>

#include "catalog/catalog_walk.hpp"
#include "catalog/json_records.hpp"

namespace {

// What a reader of the catalog must get for the field: its bytes up to the first '#', as UTF-8.
std::string expected_name(const char (&field)[12]) {
    std::string name;
    for (char c : field) {
        if (c == '#') break;
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            name += c;
        } else {
            name += static_cast<char>(0xC0 | byte >> 6);
            name += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return name;
}

// The module record's members for a module and one external both named by `field`, as written.
std::string record_text_of(const char (&field)[12]) {
    catalog_module m;
    m.nr = 1;
    m.entry.d.work = 2;
    m.entry.d.pages = 1;
    std::memcpy(m.entry.d.name, field, sizeof field);
    external_record& external = m.externals.emplace_back();
    std::memcpy(external.ext_name, field, sizeof field);
    rapidjson::StringBuffer text;
    json_writer w(text);
    w.StartObject();
    write_module_members(w, m);
    w.EndObject();
    return std::string(text.GetString(), text.GetSize());
}
// The same, parsed.
rapidjson::Document record_of(const char (&field)[12]) {
    std::string text = record_text_of(field);
    rapidjson::Document record;
    record.Parse(text.data(), text.size());
    return record;
}

// Whether `text` holds DEL or a C1 control as UTF-8, which a terminal would act on.
bool holds_raw_control(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

TEST(catalog_names, every_byte_at_every_place) {
    // Where the name ends, relative to the place of the byte under test: not in the field, right
    // behind the byte, right before it (the byte is then past the name).
    enum class end { none, after, before };
    for (end where : {end::none, end::after, end::before}) {
        for (int place = 0; place < 12; ++place) {
            for (int value = 0; value < 256; ++value) {
                char field[12];
                std::memcpy(field, "ABCDEFGHIJKL", 12);
                field[place] = static_cast<char>(value);
                if (where == end::after && place < 11) field[place + 1] = '#';
                if (where == end::before && place > 0) field[place - 1] = '#';
                rapidjson::Document record = record_of(field);
                SCOPED_TRACE(testing::Message() << "byte " << value << " at " << place << ", end "
                                                << static_cast<int>(where));
                ASSERT_FALSE(record.HasParseError());
                std::string want = expected_name(field);
                ASSERT_TRUE(record["name"].IsString());
                EXPECT_EQ(std::string(record["name"].GetString(), record["name"].GetStringLength()),
                          want);
                const rapidjson::Value& external = record["externals"][0]["name"];
                EXPECT_EQ(std::string(external.GetString(), external.GetStringLength()), want);
            }
        }
    }
}

TEST(catalog_names, del_and_c1_controls_escaped) {
    for (int value = 0x7F; value < 0xA0; ++value) {
        char field[12];
        std::memcpy(field, "AB#DEFGHIJKL", 12);
        field[1] = static_cast<char>(value);
        std::string text = record_text_of(field);
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", value);
        SCOPED_TRACE(text);
        EXPECT_FALSE(holds_raw_control(text));
        EXPECT_NE(text.find(std::string("\"A") + escape + "\""), std::string::npos);
    }
}

TEST(catalog_names, empty_and_full_fields) {
    char empty[12];
    std::memset(empty, '#', sizeof empty);
    EXPECT_STREQ(record_of(empty)["name"].GetString(), "");
    char full[12];
    std::memcpy(full, "TWELVECHARSX", 12);
    EXPECT_STREQ(record_of(full)["name"].GetString(), "TWELVECHARSX");
}

} // namespace
