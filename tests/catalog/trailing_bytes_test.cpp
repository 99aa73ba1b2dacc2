// The bytes behind a library's end mark: their number in every catalog output that carries file
// facts behind its modules (the JSON document, the files table), 0 where the file
// ends at its mark or right behind its last entry, and none where the walk never reached the end.
// The mark's own word is not among them, so the entries, the mark and these bytes add up to the
// file's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "catalog_harness.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"

namespace {
using catalog_fixture::run_cli;

fixture::module_entry named(const std::string& name) {
    return {.name = name, .code = {1, 2, 3, 4}, .externals = {{.name = "SUB", .uses = 1}}};
}

struct file_case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::optional<std::int64_t> trailing; // none: null, the file has an error
    std::int64_t entries = 0;             // the bytes of its entries, in front of any mark
    std::int64_t mark = 0;                // the mark's word: 2 bytes where the file has one
};

std::vector<std::uint8_t> bytes_of(const fixture::library& lib) {
    return fixture::library_bytes(lib);
}

std::int64_t size_of(const fixture::library& lib) {
    return static_cast<std::int64_t>(bytes_of(lib).size());
}

std::vector<file_case> cases() {
    const fixture::library one = {.entries = {named("A")}},
                           two = {.entries = {named("A"), named("B")}};
    std::vector<std::uint8_t> cut = bytes_of(two);
    cut.resize(cut.size() - 3);
    return {
        {"no end mark", bytes_of(two), 0, size_of(two)},
        {"a mark and nothing behind it", bytes_of({.entries = one.entries, .end_mark = 0}), 0,
         size_of(one), 2},
        {"bytes behind a mark of 0",
         bytes_of({.entries = one.entries, .end_mark = 0, .behind_end_mark = {9, 8, 7, 6, 5}}), 5,
         size_of(one), 2},
        {"bytes behind a mark with its top bit set",
         bytes_of({.entries = one.entries, .end_mark = 0x8001, .behind_end_mark = {0, 0, 1}}), 3,
         size_of(one), 2},
        // A whole entry behind a first word of 0 is bytes behind the mark, not a module.
        {"a first word of 0 before a whole entry",
         bytes_of({.end_mark = 0, .behind_end_mark = bytes_of(one)}), size_of(one), 0, 2},
        // Enough to pass through more than one window of a mapped file.
        {"megabytes behind the mark",
         bytes_of({.entries = one.entries,
                   .end_mark = 0,
                   .behind_end_mark = std::vector<std::uint8_t>(3u << 20, 0xA5)}),
         3 << 20, size_of(one), 2},
        {"an empty file", {}, 0, 0},
        {"cut inside its last entry", cut, std::nullopt},
    };
}

rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(trailing_bytes, the_json_document_counts_the_bytes_behind_the_mark_alone) {
    for (const file_case& c : cases()) {
        SCOPED_TRACE(c.what);
        fixture::temp_dir dir;
        fixture::write_file(dir.path() / "lib.p22", c.bytes);
        auto run = run_cli({"--format=json", "lib.p22"});
        EXPECT_EQ(run.status, c.trailing ? 0 : 1) << run.err;
        EXPECT_EQ(catalog_fixture::schema_errors(run.out, false), "");
        rapidjson::Document doc = parsed(run.out);
        ASSERT_TRUE(doc.IsObject()) << run.out;
        const rapidjson::Value& file = doc["files"][0];
        if (!c.trailing) {
            EXPECT_TRUE(file["trailing_bytes"].IsNull());
            EXPECT_FALSE(file["error"].IsNull());
            continue;
        }
        ASSERT_TRUE(file["trailing_bytes"].IsInt64()) << run.out;
        EXPECT_EQ(file["trailing_bytes"].GetInt64(), *c.trailing);
        // The entries, the mark's word where there is one and the bytes behind it make up the
        // file, each counted once.
        std::int64_t size = static_cast<std::int64_t>(c.bytes.size());
        EXPECT_EQ(file["bytes"].GetInt64(), size);
        EXPECT_EQ(c.entries + c.mark + *c.trailing, size);
    }
}

// JSON Lines writes a file's record before its modules, when the count is not known yet: its
// records stay file, modules, the error where there is one, and the end, whatever lies behind the
// mark.
TEST(trailing_bytes, json_lines_keep_their_records) {
    for (const file_case& c : cases()) {
        SCOPED_TRACE(c.what);
        fixture::temp_dir dir;
        fixture::write_file(dir.path() / "lib.p22", c.bytes);
        auto run = run_cli({"--format=jsonl", "lib.p22"});
        EXPECT_EQ(catalog_fixture::schema_errors(run.out, true), "");
        std::vector<std::string> lines = lines_of(run.out);
        ASSERT_GE(lines.size(), 2u) << run.out;
        EXPECT_EQ(run.out.find("trailing_bytes"), std::string::npos);
        EXPECT_STREQ(parsed(lines.front())["record"].GetString(), "file");
        EXPECT_STREQ(parsed(lines.back())["record"].GetString(), "end");
        std::string closing = parsed(lines[lines.size() - 2])["record"].GetString();
        EXPECT_EQ(closing, !c.trailing ? "error" : c.entries > 0 ? "module" : "file");
    }
}

TEST(trailing_bytes, the_files_table_has_the_count_and_null_for_an_error) {
    fixture::temp_dir dir;
    std::vector<file_case> all = cases();
    std::vector<std::string> arguments = {"--format=tables", "--output=tables"};
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string name = "lib" + std::to_string(i) + ".p22";
        fixture::write_file(dir.path() / name, all[i].bytes);
        arguments.push_back(name);
    }
    auto run = run_cli(arguments);
    EXPECT_EQ(run.status, 1) << run.err; // the cut file
    auto rows = catalog_fixture::csv_fields(file_text(dir.path() / "tables" / "files.csv"));
    ASSERT_EQ(rows.size(), all.size() + 1);
    const std::vector<std::string>& header = rows[0];
    auto at = std::find(header.begin(), header.end(), "trailing_bytes");
    ASSERT_NE(at, header.end());
    auto column = static_cast<std::size_t>(at - header.begin());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].what);
        EXPECT_EQ(rows[i + 1][column], all[i].trailing ? std::to_string(*all[i].trailing) : "");
    }
    // Declared as a count of bytes, which may pass 2^31, and nullable.
    std::string schema = file_text(dir.path() / "tables" / "schema.sql");
    EXPECT_NE(schema.find("\"trailing_bytes\" BIGINT,"), std::string::npos) << schema;
}

} // namespace
