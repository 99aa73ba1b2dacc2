// Two libraries whose entries are the same and whose bytes behind the end mark are not: the
// comparison says the files differ (a change of the file, in JSON and in text) with status 1, and
// the same bytes behind the mark are the same file. A saved catalog knows only their number.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "../catalog/catalog_harness.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"
#include "xref/link_harness.hpp"

namespace {
using catalog_fixture::run_cli;
using link_fixture::module;
using link_fixture::parsed;

// The same two modules, with `behind` behind an end mark of `mark` (none: no mark).
fixture::library with_behind(std::vector<std::uint8_t> behind,
                             std::optional<std::uint16_t> mark = 0) {
    return {.entries = {module("MAIN", {{"SUB", 2}}, 1), module("SUB")},
            .end_mark = mark,
            .behind_end_mark = std::move(behind)};
}

std::set<std::string> member_names(const rapidjson::Value& object) {
    std::set<std::string> names;
    for (const auto& member : object.GetObject())
        names.emplace(member.name.GetString(), member.name.GetStringLength());
    return names;
}

// Megabytes behind the mark, so that they pass through more than one window of a mapped file.
std::vector<std::uint8_t> many_bytes(std::uint8_t last) {
    std::vector<std::uint8_t> bytes(3u << 20, 0x5A);
    bytes.back() = last;
    return bytes;
}

TEST(diff_trailing, bytes_behind_the_end_mark_are_a_change_of_the_file) {
    struct {
        const char* what;
        fixture::library old_lib, new_lib;
        std::set<std::string> changed; // the members of "file"; none: the files are the same
    } cases[] = {
        {"the same bytes behind", with_behind({1, 2, 3}), with_behind({1, 2, 3}), {}},
        {"as many bytes, another one among them",
         with_behind({1, 2, 3}),
         with_behind({1, 9, 3}),
         {"trailing_digest"}},
        {"more bytes behind",
         with_behind({1, 2, 3}),
         with_behind({1, 2, 3, 4}),
         {"trailing_bytes", "trailing_digest"}},
        {"bytes behind where there were none",
         with_behind({}),
         with_behind({0, 0}),
         {"trailing_bytes", "trailing_digest"}},
        {"behind a mark of another word", with_behind({7}, 0), with_behind({7}, 0x8000), {}},
        {"a mark where there was none, nothing behind",
         with_behind({}, std::nullopt),
         with_behind({}),
         {}},
        {"the last of megabytes",
         with_behind(many_bytes(1)),
         with_behind(many_bytes(2)),
         {"trailing_digest"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::temp_dir dir;
        fixture::write_library(dir.path() / "old.p22", c.old_lib);
        fixture::write_library(dir.path() / "new.p22", c.new_lib);
        int status = c.changed.empty() ? 0 : 1;

        auto json = run_cli({"--diff", "--format=json", "old.p22", "new.p22"});
        ASSERT_EQ(json.status, status) << json.err;
        EXPECT_EQ(link_fixture::schema_errors(json.out, "diff.schema.json"), "");
        rapidjson::Document d = parsed(json.out);
        EXPECT_EQ(d["changed"].Size(), 0u) << json.out;
        if (c.changed.empty()) {
            EXPECT_FALSE(d.HasMember("file")) << json.out;
        } else {
            ASSERT_TRUE(d.HasMember("file")) << json.out;
            EXPECT_EQ(member_names(d["file"]), c.changed);
        }

        auto text = run_cli({"--diff", "old.p22", "new.p22"});
        EXPECT_EQ(text.status, status) << text.err;
        if (c.changed.empty()) {
            EXPECT_EQ(text.out, "");
            continue;
        }
        // The heading, the file's block with a line per field that differs, the count.
        std::vector<std::string> starts = {"--- old.p22", "+++ new.p22", "~ behind the end mark"};
        for (const std::string field : {"trailing_bytes", "trailing_digest"})
            if (c.changed.count(field)) starts.push_back("      " + field + ": ");
        starts.push_back("0 added, 0 removed, 0 changed");
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < text.out.size();) {
            std::size_t end = text.out.find('\n', at);
            lines.push_back(text.out.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_EQ(lines.size(), starts.size()) << text.out;
        for (std::size_t i = 0; i < starts.size(); ++i)
            EXPECT_EQ(lines[i].substr(0, starts[i].size()), starts[i]) << text.out;
    }
}

TEST(diff_trailing, the_counts_show_old_and_new) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", with_behind({1, 2, 3}));
    fixture::write_library(dir.path() / "new.p22", with_behind({1, 2, 3, 4, 5}));
    auto json = run_cli({"--diff", "--format=json", "old.p22", "new.p22"});
    rapidjson::Document d = parsed(json.out);
    ASSERT_TRUE(d.HasMember("file")) << json.out;
    EXPECT_EQ(d["file"]["trailing_bytes"]["old"].GetInt64(), 3);
    EXPECT_EQ(d["file"]["trailing_bytes"]["new"].GetInt64(), 5);
    auto text = run_cli({"--diff", "old.p22", "new.p22"});
    EXPECT_NE(text.out.find("\n      trailing_bytes: 3 -> 5\n"), std::string::npos) << text.out;
}

// A saved catalog carries the number of bytes behind the mark and the file's digest, not the
// digest of those bytes: the count is compared where both sides have it, and bytes that changed
// behind the mark in the same number show as the file's digest.
TEST(diff_trailing, a_saved_catalog_compares_the_count_and_the_file_where_both_sides_have_them) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "three.p22", with_behind({1, 2, 3}));
    fixture::write_library(dir.path() / "other.p22", with_behind({7, 8, 9}));
    fixture::write_library(dir.path() / "five.p22", with_behind({1, 2, 3, 4, 5}));
    auto saved = run_cli({"--format=json", "three.p22"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::ofstream("three.json", std::ios::binary) << saved.out;
    using names = std::set<std::string>;
    struct {
        std::vector<std::string> arguments;
        int status;
        names file;
    } cases[] = {
        {{"three.json", "five.p22"}, 1, {"bytes", "digest", "trailing_bytes"}},
        {{"five.p22", "three.json"}, 1, {"bytes", "digest", "trailing_bytes"}},
        {{"three.json", "other.p22"}, 1, {"digest"}},
        {{"other.p22", "three.json"}, 1, {"digest"}},
        {{"three.json", "three.json"}, 0, {}},
        {{"three.json", "three.p22"}, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--diff", "--format=json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto run = run_cli(arguments);
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        EXPECT_EQ(run.status, c.status) << run.err << run.out;
        EXPECT_EQ(link_fixture::schema_errors(run.out, "diff.schema.json"), "");
        rapidjson::Document d = parsed(run.out);
        EXPECT_EQ(d["changed"].Size(), 0u) << run.out;
        if (c.status == 0) {
            EXPECT_FALSE(d.HasMember("file")) << run.out;
            continue;
        }
        ASSERT_TRUE(d.HasMember("file")) << run.out;
        EXPECT_EQ(member_names(d["file"]), c.file);
        // The text gives the whole file's block before the one behind the end mark.
        std::vector<std::string> text_arguments = {"--diff"};
        text_arguments.insert(text_arguments.end(), c.arguments.begin(), c.arguments.end());
        auto text = run_cli(text_arguments);
        EXPECT_EQ(text.status, 1) << text.err;
        std::size_t whole = text.out.find("\n~ the whole file\n");
        EXPECT_NE(whole, std::string::npos) << text.out;
        EXPECT_NE(text.out.find("\n      digest: \"", whole), std::string::npos) << text.out;
        EXPECT_LT(whole, text.out.find("\n~ behind the end mark\n")) << text.out;
        EXPECT_EQ(text.out.find("behind the end mark") != std::string::npos,
                  c.file.count("trailing_bytes") == 1)
            << text.out;
    }
}
} // namespace
