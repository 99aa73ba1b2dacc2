// The cross-reference over sets built with known calls: every defined name, caller, unresolved
// name and uncalled module exactly as built, in the order of the name bytes; the exit statuses;
// the graph rendered by Graphviz; the page self-contained.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../catalog/catalog_harness.hpp"
#include "link_harness.hpp"
#include "support/environment.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"

namespace {
using catalog_fixture::run_cli;
using fixture::entry_starts;
using link_fixture::module;
using link_fixture::parsed;
using link_fixture::text_of;

std::string place(const std::string& path, std::int64_t entry_start) {
    return path + "@" + std::to_string(entry_start);
}
std::string place_of(const rapidjson::Value& v) {
    return place(text_of(v, "path"), v["entry_start"].GetInt64());
}
std::string caller_of(const rapidjson::Value& v) {
    return text_of(v, "name") + " " + place_of(v) + " x" + std::to_string(v["uses"].GetUint());
}

// Every member of the document as lines of text, in the document's order.
struct xref_seen {
    std::vector<std::string> defined, callers, unresolved, uncalled;
};
xref_seen seen_in(const rapidjson::Document& d) {
    xref_seen seen;
    for (const auto& entry : d["defined"].GetArray()) {
        std::string line = text_of(entry, "name") + ":";
        for (const auto& p : entry["places"].GetArray())
            line +=
                " " + place_of(p) + " " +
                (p["kind"].IsString() ? text_of(p, "kind") : std::to_string(p["kind"].GetUint()));
        seen.defined.push_back(line);
    }
    for (const auto& member : d["callers"].GetObject()) {
        std::string line =
            std::string(member.name.GetString(), member.name.GetStringLength()) + ":";
        for (const auto& c : member.value.GetArray())
            line += " " + caller_of(c) + ";";
        seen.callers.push_back(line);
    }
    for (const auto& entry : d["unresolved"].GetArray()) {
        std::string line = text_of(entry, "name") + ":";
        for (const auto& c : entry["callers"].GetArray())
            line += " " + caller_of(c) + ";";
        seen.unresolved.push_back(line);
    }
    for (const auto& entry : d["uncalled"].GetArray())
        seen.uncalled.push_back(text_of(entry, "name") + " " + place_of(entry));
    return seen;
}

// Two libraries and an image file, with known calls:
//   lib_a.p22  MAIN (SUB1 x2, SUB2 x1, PRINTF x3), a SUM entry, SUB1 (SUB2 x4, itself x1), SUB2
//   lib_b.p22  SUB2 again, HELPER (MISSING in two records, x1 and x2; SUB1 x2)
//   img_c.b22  IMGMOD
struct known_set {
    fixture::library a{.entries = {module("MAIN", {{"SUB1", 2}, {"SUB2", 1}, {"PRINTF", 3}}, 1),
                                   {.work = 0, .code = {1, 2}},
                                   module("SUB1", {{"SUB2", 4}, {"SUB1", 1}}),
                                   module("SUB2")}};
    fixture::library b{
        .entries = {module("SUB2"),
                    module("HELPER", {{"MISSING", 1}, {"SUB1", 2}, {"MISSING", 2}})}};
    fixture::library c{.entries = {module("IMGMOD", {}, 3)}, .image = true};
    std::vector<std::int64_t> at_a = entry_starts(a), at_b = entry_starts(b);

    explicit known_set(const fixture::temp_dir& dir) {
        fixture::write_library(dir.path() / "lib_a.p22", a);
        fixture::write_library(dir.path() / "lib_b.p22", b);
        fixture::write_library(dir.path() / "img_c.b22", c);
    }
};

TEST(xref, finds_exactly_the_calls_built_into_a_set) {
    fixture::temp_dir dir;
    known_set set(dir);
    // Named out of order: every list is in the order of the paths, not of the arguments.
    auto run = run_cli({"--xref", "--format=json", "lib_b.p22", "img_c.b22", "lib_a.p22"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(link_fixture::schema_errors(run.out, "xref.schema.json"), "");
    rapidjson::Document d = parsed(run.out);
    EXPECT_EQ(text_of(d, "format"), "rizizazi-xref");
    EXPECT_EQ(d["version"].GetInt(), 2);
    xref_seen seen = seen_in(d);
    const auto &a = set.at_a, &b = set.at_b;
    std::string pa = "lib_a.p22", pb = "lib_b.p22";
    EXPECT_EQ(seen.defined,
              (std::vector<std::string>{
                  "HELPER: " + place(pb, b[1]) + " PROCEDURE",
                  "IMGMOD: " + place("img_c.b22", 0) + " FUNCTION",
                  "MAIN: " + place(pa, 0) + " PROGRAM", "SUB1: " + place(pa, a[2]) + " PROCEDURE",
                  "SUB2: " + place(pa, a[3]) + " PROCEDURE " + place(pb, 0) + " PROCEDURE"}));
    EXPECT_EQ(
        seen.callers,
        (std::vector<std::string>{
            "MISSING: HELPER " + place(pb, b[1]) + " x3;", "PRINTF: MAIN " + place(pa, 0) + " x3;",
            "SUB1: HELPER " + place(pb, b[1]) + " x2; MAIN " + place(pa, 0) + " x2; SUB1 " +
                place(pa, a[2]) + " x1;",
            "SUB2: MAIN " + place(pa, 0) + " x1; SUB1 " + place(pa, a[2]) + " x4;"}));
    EXPECT_EQ(seen.unresolved,
              (std::vector<std::string>{"MISSING: HELPER " + place(pb, b[1]) + " x3;",
                                        "PRINTF: MAIN " + place(pa, 0) + " x3;"}));
    EXPECT_EQ(seen.uncalled, (std::vector<std::string>{"HELPER " + place(pb, b[1]),
                                                       "IMGMOD " + place("img_c.b22", 0),
                                                       "MAIN " + place(pa, 0)}));
}

TEST(xref, text_report_flags_names_defined_twice_and_unresolved) {
    fixture::temp_dir dir;
    known_set set(dir);
    auto run = run_cli({"--xref", "lib_a.p22", "lib_b.p22", "img_c.b22"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string& out = run.out;
    EXPECT_NE(out.find("Cross-reference of 3 files: 6 modules, 4 names called, 2 unresolved, "
                       "1 name defined twice, 3 modules uncalled\n"),
              std::string::npos)
        << out;
    std::string sub2 = "  SUB2          PROCEDURE  lib_a.p22 at byte " +
                       std::to_string(set.at_a[3]) + "  ** defined 2 times\n" +
                       "                PROCEDURE  lib_b.p22 at byte 0  ** defined 2 times\n";
    EXPECT_NE(out.find(sub2), std::string::npos) << out;
    std::string unresolved = "\nUnresolved names\n  MISSING       <- HELPER             3 uses  "
                             "lib_b.p22 at byte " +
                             std::to_string(set.at_b[1]) + "\n";
    EXPECT_NE(out.find(unresolved), std::string::npos) << out;
    EXPECT_NE(out.find("  PRINTF        <- MAIN               3 uses  lib_a.p22 at byte 0  "
                       "** unresolved\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find('\r'), std::string::npos);
}

// Names are sorted by their bytes, taken unsigned, a name before the longer names it begins; the
// catalog's mapping of bytes to code points holds for them in JSON.
TEST(xref, orders_names_by_their_bytes) {
    fixture::temp_dir dir;
    fixture::write_library(
        dir.path() / "names.p22",
        {.entries = {module("a"), module("ABC"), module(std::string("\xC0X")),
                     module("B", {{"\x01Z"}}), module("AB"), module("Q\"\\", {{"a"}})}});
    auto run = run_cli({"--xref", "--format=json", "names.p22"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(link_fixture::schema_errors(run.out, "xref.schema.json"), "");
    rapidjson::Document d = parsed(run.out);
    std::vector<std::string> names;
    for (const auto& entry : d["defined"].GetArray())
        names.push_back(text_of(entry, "name"));
    EXPECT_EQ(names, (std::vector<std::string>{"AB", "ABC", "B", "Q\"\\", "a", "\xC3\x80X"}));
    ASSERT_EQ(d["unresolved"].Size(), 1u);
    EXPECT_EQ(text_of(d["unresolved"][0], "name"), "\x01Z");

    // On a terminal or printer, a byte that could act on the device is shown as \xNN.
    auto text = run_cli({"--xref", "names.p22"});
    EXPECT_NE(text.out.find("  \\x01Z         <- B "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  Q\"\\\\          PROCEDURE"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  \\xC0X         PROCEDURE"), std::string::npos) << text.out;
}

// Into a file or a pipe, the control bytes of paths are written \xNN as those of names are; the
// other bytes of a path (non-ASCII, a backslash) stay as the host gave them.
TEST(xref, text_writes_the_control_bytes_of_paths_as_hex) {
    if (fixture::windows_host)
        GTEST_SKIP() << "Windows names are wide text: a name cannot hold bytes that are not UTF-8 "
                        "or control bytes";
    fixture::temp_dir dir;
    std::string name = "e\x1b[2J\x7f\x9b\\\xc3\xa9.p22";
    fixture::write_library(dir.path() / name, {.entries = {module("M", {{"M"}})}});
    auto run = run_cli({"--xref", name});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string shown = "e\\x1B[2J\\x7F\\x9B\\\xc3\xa9.p22 at byte 0";
    EXPECT_NE(run.out.find("PROCEDURE  " + shown + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" use   " + shown + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

// Two names that are not UTF-8 both show U+FFFD in `path`; `path_hex` keeps them apart, in every
// object that names a file, and only where the name is not UTF-8.
TEST(xref, paths_that_are_not_utf8_carry_their_bytes_in_hex) {
    if (fixture::windows_host)
        GTEST_SKIP() << "Windows names are wide text: a name cannot hold bytes that are not UTF-8 "
                        "or control bytes";
    fixture::temp_dir dir;
    // a\xfe.p22: a plain caller (laid out whole); a\xff.p22: one with a name to escape.
    fixture::write_library(dir.path() / "a\xfe.p22", {.entries = {module("M", {{"GONE"}})}});
    fixture::write_library(dir.path() / "a\xff.p22",
                           {.entries = {module("\x01N", {{"M"}, {"GONE"}})}});
    fixture::write_library(dir.path() / "ok.p22", {.entries = {module("K", {{"M"}})}});
    auto run = run_cli({"--xref", "--format=json", "a\xfe.p22", "a\xff.p22", "ok.p22"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(link_fixture::schema_errors(run.out, "xref.schema.json"), "");
    rapidjson::Document d = parsed(run.out);
    std::vector<std::string> seen;
    auto see = [&](std::string_view where, const rapidjson::Value& place) {
        std::string hex = place.HasMember("path_hex") ? text_of(place, "path_hex") : "-";
        seen.push_back(std::string(where) + " " + text_of(place, "path") + " " + hex);
    };
    for (const auto& entry : d["defined"].GetArray())
        for (const auto& place : entry["places"].GetArray())
            see("defined", place);
    // Members by count: clang takes the member iterators' != as ambiguous in C++20.
    const rapidjson::Value& callers = d["callers"];
    auto callee = callers.MemberBegin();
    for (rapidjson::SizeType i = 0; i < callers.MemberCount(); ++i, ++callee)
        for (const auto& caller : callee->value.GetArray())
            see("callers", caller);
    for (const auto& entry : d["unresolved"].GetArray())
        for (const auto& caller : entry["callers"].GetArray())
            see("unresolved", caller);
    for (const auto& entry : d["uncalled"].GetArray())
        see("uncalled", entry);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "callers a\xEF\xBF\xBD.p22 61fe2e703232",
                        "callers a\xEF\xBF\xBD.p22 61ff2e703232",
                        "callers a\xEF\xBF\xBD.p22 61ff2e703232",
                        "callers ok.p22 -",
                        "defined a\xEF\xBF\xBD.p22 61fe2e703232",
                        "defined a\xEF\xBF\xBD.p22 61ff2e703232",
                        "defined ok.p22 -",
                        "uncalled a\xEF\xBF\xBD.p22 61ff2e703232",
                        "uncalled ok.p22 -",
                        "unresolved a\xEF\xBF\xBD.p22 61fe2e703232",
                        "unresolved a\xEF\xBF\xBD.p22 61ff2e703232",
                    }));
}

TEST(xref, exit_statuses_by_precedence) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "calls.p22", {.entries = {module("M", {{"GONE"}})}});
    fixture::write_library(dir.path() / "whole.p22", {.entries = {module("M", {{"M"}})}});
    std::vector<std::uint8_t> cut = fixture::library_bytes(
        {.entries = {module("FIRST", {{"M"}}), module("SECOND", {{"LOST"}})}});
    cut.resize(cut.size() - 3);
    fixture::write_file(dir.path() / "cut.p22", cut);
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string said; // on standard error, "" for nothing
    } cases[] = {
        {{"--xref", "whole.p22"}, 0, ""},
        {{"--xref", "calls.p22"}, 0, ""},
        {{"--xref", "--fail-unresolved", "whole.p22"}, 0, ""},
        {{"--xref", "--fail-unresolved", "calls.p22"}, 3, ""},
        {{"--xref", "cut.p22", "whole.p22"}, 1, "cut.p22: cut short"},
        {{"--xref", "--fail-unresolved", "cut.p22", "calls.p22"}, 1, "cut.p22: cut short"},
        {{"--xref", "--fail-unresolved", "none.p22", "calls.p22", "cut.p22"},
         2,
         "none.p22: no such file"},
        {{"--xref", "--format=csv", "whole.p22"},
         2,
         "invalid argument 'csv' for '--format' with --xref"},
        {{"--xref", "--format=svg", "whole.p22"},
         2,
         "invalid argument 'svg' for '--format' with --xref"},
        {{"--fail-unresolved", "whole.p22"},
         2,
         "--fail-unresolved does not apply to the text report"},
        {{"--format=dot", "whole.p22"}, 2, "dot goes with --xref"},
        {{"--xref", "--diff", "whole.p22", "calls.p22"}, 2, "cannot be combined"},
    };
    for (const auto& c : cases) {
        auto run = run_cli(c.arguments);
        std::string shown = c.arguments.back();
        EXPECT_EQ(run.status, c.status) << shown << run.err;
        if (c.said.empty()) {
            EXPECT_EQ(run.err, "") << shown;
        } else {
            EXPECT_NE(run.err.find(c.said), std::string::npos) << shown << ": " << run.err;
        }
    }
    // What was read of a file cut short is still cross-referenced.
    auto run = run_cli({"--xref", "--format=json", "cut.p22", "whole.p22"});
    xref_seen seen = seen_in(parsed(run.out));
    EXPECT_EQ(seen.callers, (std::vector<std::string>{"M: FIRST cut.p22@0 x1; M whole.p22@0 x1;"}));
    EXPECT_TRUE(seen.unresolved.empty());
    // M calls itself, and so is called; FIRST is called by nothing.
    EXPECT_EQ(seen.uncalled, (std::vector<std::string>{"FIRST cut.p22@0"}));
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(xref, graph_renders_with_graphviz) {
    if (std::system("dot -V > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Graphviz (dot) is not installed: the graph is not rendered";
    fixture::temp_dir dir;
    known_set set(dir);
    // Names that a careless graph would break on: quotes, backslashes, markup, control bytes.
    fixture::write_library(dir.path() / "odd.p22",
                           {.entries = {module("Q\"\\", {{"<&>"}, {"\x01\x0A"}, {"\x7F\x9B"}}),
                                        module(std::string("\xE9N"), {{"Q\"\\", 2}})}});
    auto run = run_cli({"--xref", "--format=dot", "lib_a.p22", "lib_b.p22", "odd.p22"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::ofstream(dir.path() / "graph.dot", std::ios::binary) << run.out;
    ASSERT_EQ(std::system("dot -Tsvg graph.dot -o graph.svg 2> dot.err"), 0)
        << read_text(dir.path() / "dot.err") << run.out;
    EXPECT_EQ(read_text(dir.path() / "dot.err"), "");
    std::string svg = read_text(dir.path() / "graph.svg");
    EXPECT_NE(svg.find("<title>cluster_unresolved</title>"), std::string::npos) << svg;
    for (std::string label : {">MAIN<", ">PRINTF<", ">MISSING<", ">Q&quot;\\<", ">&lt;&amp;&gt;<",
                              ">\\x01\\x0A<", ">\\x7F\\x9B<", ">\xC3\xA9N<"})
        EXPECT_NE(svg.find(label), std::string::npos) << label << "\n" << svg;
    // One edge per calling module and name called, labelled with the uses.
    std::size_t edges = 0;
    for (std::size_t at = svg.find("class=\"edge\""); at != std::string::npos;
         at = svg.find("class=\"edge\"", at + 1))
        ++edges;
    EXPECT_EQ(edges, 3u + 2u + 2u + 4u);
    EXPECT_NE(run.out.find("subgraph cluster_unresolved"), std::string::npos);
}

TEST(xref, page_needs_nothing_beside_it) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "page.p22", {.entries = {module("</script>", {{"<!--", 2}}),
                                                                 module("M&M", {{"</script>"}})}});
    auto run = run_cli({"--xref", "--format=html", "page.p22"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& page = run.out;
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    // The data cannot close its element or open a comment: only the page's own two scripts close.
    std::size_t closes = 0;
    for (std::size_t at = page.find("</script"); at != std::string::npos;
         at = page.find("</script", at + 1))
        ++closes;
    EXPECT_EQ(closes, 2u);
    EXPECT_EQ(page.find("<!--"), std::string::npos);
    EXPECT_NE(page.find("\\u003c/script\\u003e"), std::string::npos);
    // Nothing is fetched: no address, no file beside it. The SVG namespace names the kind of
    // element the picture is made of, and url(#...) is a part of the page itself; neither is read.
    std::string rest = page;
    for (std::string_view inside : {"\"http://www.w3.org/2000/svg\"", "url(#"})
        for (std::size_t at = rest.find(inside); at != std::string::npos; at = rest.find(inside))
            rest.erase(at, inside.size());
    for (std::string_view outside : {"http:", "https:", "src=", "<link", "@import", "url("})
        EXPECT_EQ(rest.find(outside), std::string::npos) << outside;
}

} // namespace
