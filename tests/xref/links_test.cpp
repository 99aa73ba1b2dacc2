// The link's questions over small sets built with known calls: winners in search order, roots,
// dead modules, copies, the chain that keeps a module, what a removal breaks, and the graph drawn
// around one module. Every document is validated against its schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../catalog/catalog_harness.hpp"
#include "link_harness.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"
#include "xref/xref_copies.hpp"

namespace {
using catalog_fixture::run_cli;
using link_fixture::parsed;
using link_fixture::text_of;

constexpr std::uint16_t program = 1, procedure = 2;

// A module whose code is `code` bytes of one value, so that copies are told apart by their code.
fixture::module_entry coded(const std::string& name, std::uint8_t code,
                            std::vector<link_fixture::call> calls = {},
                            std::uint16_t work = procedure) {
    fixture::module_entry entry = link_fixture::module(name, std::move(calls), work);
    entry.code.assign(8, code);
    return entry;
}

std::vector<std::string> names_in(const rapidjson::Value& list) {
    std::vector<std::string> names;
    for (const auto& m : list.GetArray())
        names.push_back(text_of(m, "name") + "@" + text_of(m, "path"));
    return names;
}

rapidjson::Document checked(const std::string& json, const std::string& schema) {
    EXPECT_EQ(link_fixture::schema_errors(json, schema), "") << json;
    return parsed(json);
}

// first.p22: MAIN (PROGRAM) -> A -> B; C -> D -> E, a chain nothing roots; TOOL, a procedure.
// second.p22: MAIN again (other code), A again (the same code), TOOL as a PROGRAM that calls Z,
// and Z.
struct two_files {
    explicit two_files(const fixture::temp_dir& dir) {
        fixture::write_library(
            dir.path() / "first.p22",
            {.entries = {coded("MAIN", 1, {{"A"}}, program), coded("A", 2, {{"B"}}), coded("B", 3),
                         coded("C", 4, {{"D"}}), coded("D", 5, {{"E"}}), coded("E", 6),
                         coded("TOOL", 7)}});
        fixture::write_library(dir.path() / "second.p22",
                               {.entries = {coded("MAIN", 8, {}, program), coded("A", 2),
                                            coded("TOOL", 9, {{"Z"}}, program), coded("Z", 10)}});
    }
};

TEST(links, winners_roots_dead_and_copies_follow_the_search_order) {
    fixture::temp_dir dir;
    two_files set(dir);
    auto run = run_cli({"--xref", "--format=json", "first.p22", "second.p22"});
    ASSERT_EQ(run.status, 0) << run.err;
    rapidjson::Document d = checked(run.out, "xref.schema.json");
    // TOOL of second.p22 is a PROGRAM, but shadowed by a procedure: no root, and Z is dead with it.
    EXPECT_EQ(names_in(d["roots"]), (std::vector<std::string>{"MAIN@first.p22"}));
    EXPECT_EQ(names_in(d["dead"]),
              (std::vector<std::string>{"C@first.p22", "D@first.p22", "E@first.p22",
                                        "TOOL@first.p22", "Z@second.p22"}));
    EXPECT_EQ(text_of(d["dead"][0], "kind"), "PROCEDURE");
    // D and E are called, so only C is uncalled; the shadowed copies are never dead.
    std::vector<std::string> uncalled;
    for (const auto& m : d["uncalled"].GetArray())
        uncalled.push_back(text_of(m, "name") + "@" + text_of(m, "path"));
    EXPECT_EQ(uncalled,
              (std::vector<std::string>{"C@first.p22", "MAIN@first.p22", "MAIN@second.p22",
                                        "TOOL@first.p22", "TOOL@second.p22"}));

    const auto& same_code = d["copies"]["same_code"];
    ASSERT_EQ(same_code.Size(), 1u);
    EXPECT_EQ(names_in(same_code[0]["modules"]),
              (std::vector<std::string>{"A@first.p22", "A@second.p22"}));
    std::vector<std::string> same_name;
    for (const auto& group : d["copies"]["same_name"].GetArray()) {
        std::string line = text_of(group, "name") + (group["differ"].GetBool() ? " differ:" : ":");
        for (const auto& copy : group["copies"].GetArray())
            line += " " + text_of(copy, "path") + (copy["wins"].GetBool() ? "+" : "-");
        same_name.push_back(line);
    }
    EXPECT_EQ(same_name, (std::vector<std::string>{"A: first.p22+ second.p22-",
                                                   "MAIN differ: first.p22+ second.p22-",
                                                   "TOOL differ: first.p22+ second.p22-"}));

    // Named the other way round, second.p22 wins: its TOOL is a root, and its MAIN calls nothing,
    // so its A is dead and first.p22's B with it.
    auto other = run_cli({"--xref", "--format=json", "second.p22", "first.p22"});
    rapidjson::Document o = checked(other.out, "xref.schema.json");
    EXPECT_EQ(names_in(o["roots"]),
              (std::vector<std::string>{"MAIN@second.p22", "TOOL@second.p22"}));
    EXPECT_EQ(names_in(o["dead"]),
              (std::vector<std::string>{"A@second.p22", "B@first.p22", "C@first.p22", "D@first.p22",
                                        "E@first.p22"}));
    EXPECT_EQ(text_of(o["copies"]["same_name"][0]["copies"][0], "path"), "second.p22");
    EXPECT_TRUE(o["copies"]["same_name"][0]["copies"][0]["wins"].GetBool());

    // --roots chooses the roots: C roots its chain, and MAIN's is dead.
    auto rooted = run_cli({"--xref", "--format=json", "--roots=C,TOOL", "first.p22", "second.p22"});
    rapidjson::Document r = checked(rooted.out, "xref.schema.json");
    EXPECT_EQ(names_in(r["roots"]), (std::vector<std::string>{"C@first.p22", "TOOL@first.p22"}));
    EXPECT_EQ(names_in(r["dead"]), (std::vector<std::string>{"A@first.p22", "B@first.p22",
                                                             "MAIN@first.p22", "Z@second.p22"}));
}

TEST(links, text_says_roots_dead_and_when_there_is_no_root) {
    fixture::temp_dir dir;
    two_files set(dir);
    auto run = run_cli({"--xref", "first.p22", "second.p22"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("In search order: 1 root, 5 modules dead, 3 copies shadowed\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nRoots\n  MAIN          PROGRAM    first.p22 at byte 0\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("    shadowed  "), std::string::npos) << run.out;

    // A library of subroutines: no root, so every module is dead.
    fixture::write_library(dir.path() / "subs.p22",
                           {.entries = {coded("S1", 1, {{"S2"}}), coded("S2", 2)}});
    auto subs = run_cli({"--xref", "subs.p22"});
    ASSERT_EQ(subs.status, 0) << subs.err;
    EXPECT_NE(subs.out.find("\nRoots: none, so every module is dead\n"), std::string::npos)
        << subs.out;
    EXPECT_NE(subs.out.find("\nDead modules\n  S1 "), std::string::npos) << subs.out;
    auto json = run_cli({"--xref", "--format=json", "subs.p22"});
    rapidjson::Document d = checked(json.out, "xref.schema.json");
    EXPECT_EQ(d["roots"].Size(), 0u);
    EXPECT_EQ(names_in(d["dead"]), (std::vector<std::string>{"S1@subs.p22", "S2@subs.p22"}));
}

TEST(links, names_no_module_has) {
    fixture::temp_dir dir;
    two_files set(dir);
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string said;
        bool writes;
    } cases[] = {
        {{"--xref", "--roots=MAIN,NOPE"}, 2, "--roots: no module is named NOPE", false},
        {{"--xref", "--format=html", "--roots=NOPE"}, 2, "--roots: no module is named NOPE", false},
        {{"--why", "B", "--roots=NOPE"}, 2, "--roots: no module is named NOPE", false},
        {{"--if-removed=B", "--roots=NOPE"}, 2, "--roots: no module is named NOPE", false},
        {{"--if-removed=B,NOPE"}, 2, "--if-removed: no module is named NOPE", false},
        {{"--xref", "--format=dot", "--focus=NOPE"}, 2, "--focus: no module is named NOPE", false},
        {{"--why", "NOPE"}, 1, "--why: no module is named NOPE", true},
        {{"--xref", "--roots="}, 2, "invalid argument '' for '--roots'", false},
        {{"--xref", "--depth=2"},
         2,
         "--depth does not apply to --xref; it goes with --xref --format=dot",
         false},
        {{"--why", "A", "--format=dot"},
         2,
         "invalid argument 'dot' for '--format' with --why (valid: text, json)",
         false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"first.p22", "second.p22"});
        auto run = run_cli(arguments);
        std::string shown = c.arguments.back();
        EXPECT_EQ(run.status, c.status) << shown << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << shown << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
        EXPECT_EQ(!run.out.empty(), c.writes) << shown << run.out;
    }
    auto json = run_cli({"--why", "NOPE", "--format=json", "first.p22"});
    rapidjson::Document d = checked(json.out, "why.schema.json");
    EXPECT_FALSE(d["defined"].GetBool());
    EXPECT_TRUE(d["path"].IsNull());
}

// MAIN calls L and R (L first by name, R first in the file), both call T; T and U call each other.
TEST(links, why_takes_the_shortest_chain_ties_broken_by_search_order) {
    fixture::temp_dir dir;
    fixture::write_library(
        dir.path() / "tie.p22",
        {.entries = {coded("MAIN", 1, {{"L"}, {"R"}, {"T"}}, program), coded("R", 2, {{"U"}}),
                     coded("L", 3, {{"U"}}), coded("U", 4, {{"T"}}), coded("T", 5, {{"U"}}),
                     coded("LONE", 6, {{"LONE"}})}});
    struct {
        std::string name;
        int status;
        std::vector<std::string> chain;
    } cases[] = {
        {"U", 0, {"MAIN", "R", "U"}}, // through R, which comes before L in search order
        {"T", 0, {"MAIN", "T"}},      // the direct call, though a cycle leads there too
        {"MAIN", 0, {"MAIN"}},        // a root is its own chain
        {"LONE", 1, {}},              // it calls itself, and nothing else reaches it
    };
    for (const auto& c : cases) {
        auto run = run_cli({"--why", c.name, "--format=json", "tie.p22"});
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        rapidjson::Document d = checked(run.out, "why.schema.json");
        EXPECT_TRUE(d["defined"].GetBool());
        std::vector<std::string> chain;
        if (!d["path"].IsNull())
            for (const auto& step : d["path"].GetArray())
                chain.push_back(text_of(step, "name"));
        EXPECT_EQ(chain, c.chain) << c.name;
    }
    auto text = run_cli({"--why", "U", "tie.p22"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out.substr(0, text.out.find('\n') + 1),
              "   MAIN          PROGRAM    tie.p22 at byte 0\n");
    EXPECT_NE(text.out.find("-> R             PROCEDURE  tie.p22 at byte "), std::string::npos)
        << text.out;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 3) << text.out;
}

// main.p22: MAIN -> S -> U, and MAIN -> K; spare.p22: S again, calling nothing.
TEST(links, if_removed_lets_the_next_copy_win) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "main.p22",
                           {.entries = {coded("MAIN", 1, {{"S", 2}, {"K"}}, program),
                                        coded("S", 2, {{"U"}}), coded("U", 3), coded("K", 4)}});
    fixture::write_library(dir.path() / "spare.p22", {.entries = {coded("S", 5)}});
    struct {
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> unresolved, dead;
    } cases[] = {
        // spare.p22's S then wins; it calls nothing, so U is left dead.
        {{"--if-removed=S", "main.p22", "spare.p22"}, 1, {}, {"U@main.p22"}},
        // With no other copy, S is unresolved: MAIN calls it. U is dead with it.
        {{"--if-removed", "S", "main.p22"}, 1, {"S<-MAIN x2"}, {"U@main.p22"}},
        {{"--if-removed=U,K", "main.p22"}, 1, {"K<-MAIN x1", "U<-S x1"}, {}},
        // Nothing calls MAIN: removing the root leaves everything it reached dead.
        {{"--if-removed=MAIN", "main.p22"}, 1, {}, {"K@main.p22", "S@main.p22", "U@main.p22"}},
        // A shadowed copy is never the one removed; removing spare.p22's winner breaks nothing.
        {{"--if-removed=S", "spare.p22"}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "--format=json");
        auto run = run_cli(arguments);
        std::string shown = c.arguments[0];
        EXPECT_EQ(run.status, c.status) << shown << run.err;
        EXPECT_EQ(run.err, "") << shown;
        rapidjson::Document d = checked(run.out, "impact.schema.json");
        std::vector<std::string> unresolved;
        for (const auto& lost : d["unresolved"].GetArray())
            for (const auto& caller : lost["callers"].GetArray())
                unresolved.push_back(text_of(lost, "name") + "<-" + text_of(caller, "name") + " x" +
                                     std::to_string(caller["uses"].GetUint()));
        EXPECT_EQ(unresolved, c.unresolved) << shown;
        EXPECT_EQ(names_in(d["dead"]), c.dead) << shown;
    }
    auto text = run_cli({"--if-removed=S", "main.p22"});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("Removing 1 module: 1 name unresolved, 1 module dead\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\nUnresolved names\n  S             <- MAIN               2 uses  "
                            "main.p22 at byte 0\n"),
              std::string::npos)
        << text.out;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A chain A -> B -> C -> D -> E over two files, with a shadowed copy of B: drawn around C, one call
// out each way, only B, C and D are nodes; the calls to A's side and E's side are cut, marked on
// edges.
TEST(links, graph_drawn_around_one_module_marks_its_cuts_on_edges) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "left.p22",
                           {.entries = {coded("A", 1, {{"B"}}, program), coded("B", 2, {{"C"}})}});
    fixture::write_library(dir.path() / "right.p22",
                           {.entries = {coded("C", 3, {{"D"}}), coded("D", 4, {{"E"}, {"GONE"}}),
                                        coded("E", 5), coded("B", 6)}});
    auto whole = run_cli({"--xref", "--format=dot", "left.p22", "right.p22"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // One node per copy, B twice; a cluster per file.
    EXPECT_EQ(count_of(whole.out, "[label=\"B\\n"), 2u) << whole.out;
    EXPECT_EQ(count_of(whole.out, "subgraph cluster_f"), 2u);
    EXPECT_NE(whole.out.find("label=\"left.p22\""), std::string::npos);
    EXPECT_NE(whole.out.find("shadowed"), std::string::npos);

    auto focused =
        run_cli({"--xref", "--format=dot", "--focus=C", "--depth=1", "left.p22", "right.p22"});
    ASSERT_EQ(focused.status, 0) << focused.err;
    const std::string& dot = focused.out;
    for (std::string shown : {"[label=\"B\\n", "[label=\"C\\n", "[label=\"D\\n"})
        EXPECT_EQ(count_of(dot, shown), 1u) << shown << "\n" << dot;
    for (std::string beyond : {"[label=\"A", "[label=\"E", "[label=\"GONE"})
        EXPECT_EQ(dot.find(beyond), std::string::npos) << beyond << "\n" << dot;
    EXPECT_EQ(count_of(dot, "style=dashed, color=gray50, label=\"cut: "), 3u) << dot;
    EXPECT_NE(dot.find("label=\"cut: called by A\""), std::string::npos) << dot;
    EXPECT_NE(dot.find("label=\"cut: calls GONE\""), std::string::npos) << dot;
    EXPECT_EQ(count_of(dot, "subgraph cluster_unresolved"), 0u);

    if (std::system("dot -V > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Graphviz (dot) is not installed: the graph is not rendered";
    std::ofstream(dir.path() / "focus.dot", std::ios::binary) << dot;
    ASSERT_EQ(std::system("dot -Tsvg focus.dot -o focus.svg 2> dot.err"), 0)
        << read_text(dir.path() / "dot.err");
    EXPECT_EQ(read_text(dir.path() / "dot.err"), "");
    std::string svg = read_text(dir.path() / "focus.svg");
    EXPECT_EQ(count_of(svg, "class=\"node\""), 3u) << svg;
    EXPECT_EQ(count_of(svg, "class=\"cluster\""), 2u) << svg;
}

} // namespace

namespace {
// A table of modules with chosen digests, built without files.
xref_table table_of_digests(const std::vector<std::vector<unsigned char>>& digests) {
    xref_table table;
    std::uint32_t file = table.add_file("set.p22");
    for (std::size_t i = 0; i < digests.size(); ++i) {
        catalog_module m;
        std::string name = "M" + std::to_string(i);
        std::memset(m.entry.d.name, '#', sizeof m.entry.d.name);
        std::memcpy(m.entry.d.name, name.data(), name.size());
        m.entry.d.work = procedure;
        m.entry.entry_start = static_cast<std::int64_t>(i) * 100;
        std::copy(digests[i].begin(), digests[i].end(), m.code_digest);
        table.add_module(file, m);
    }
    table.finish();
    return table;
}
} // namespace

// Digests that begin with the same eight bytes but differ later are not copies of each other,
// however many of them there are; equal digests group whatever lies between them.
TEST(links, same_code_groups_need_the_whole_digest_equal) {
    std::vector<unsigned char> a(16, 0xAA), b = a, c = a, d(16, 0x11);
    b[15] = 0x01; // a and b share their first eight bytes
    c[8] = 0x02;  // so does c
    xref_table table = table_of_digests({a, d, b, c, a, b, c, d, c});
    std::vector<std::vector<std::uint32_t>> groups;
    for (const same_code_group& group : same_code_groups(table))
        groups.push_back(group.modules);
    // The names M0..M8 sort as the modules were added, so the indices are the order added.
    EXPECT_EQ(groups, (std::vector<std::vector<std::uint32_t>>{{0, 4}, {1, 7}, {2, 5}, {3, 6, 8}}));

    EXPECT_TRUE(same_code_groups(table_of_digests({a, b, c, d})).empty());
}

namespace {
// A module for a table built without files: its name and the names its records call, each
// record with its uses.
struct table_module {
    std::string name;
    std::vector<std::pair<std::string, std::uint16_t>> calls;
    std::int64_t entry_start = 0;
};

void add_to(xref_table& table, std::uint32_t file, const table_module& t) {
    catalog_module m;
    std::memset(m.entry.d.name, '#', sizeof m.entry.d.name);
    std::memcpy(m.entry.d.name, t.name.data(), t.name.size());
    m.entry.d.work = procedure;
    m.entry.entry_start = t.entry_start;
    for (const auto& [name, uses] : t.calls) {
        external_record& record = m.externals.emplace_back();
        std::memset(record.ext_name, '#', sizeof record.ext_name);
        std::memcpy(record.ext_name, name.data(), name.size());
        record.ext_uses = uses;
    }
    table.add_module(file, m);
}

// The table's calls as "callee<-caller:uses", the caller by its name and path.
std::vector<std::string> calls_listed(const xref_table& table) {
    std::vector<std::string> listed;
    for (const xref_call& call : table.calls()) {
        const xref_module& caller = table.modules()[call.caller];
        listed.push_back(std::string(call.callee.view()) + "<-" + std::string(caller.name.view()) +
                         "@" + table.paths()[caller.file] + ":" + std::to_string(call.uses));
    }
    return listed;
}
} // namespace

// Calls are listed by the callee's bytes (unsigned, a name before the longer names it begins),
// then by caller in the table's order of modules; one caller's records of one name are one call
// with their uses summed; each name's run of calls knows whether anything defines it. Thousands
// of names, most of them called but defined nowhere, so that no shortcut over few names or only
// defined ones hides a fault.
TEST(links, calls_are_grouped_by_name_then_caller_with_their_uses_summed) {
    std::uint64_t state = 12345;
    auto next = [&state](std::uint64_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % below;
    };
    // Names whose bytes order differently taken signed, with a zero byte, and prefixes.
    const std::vector<std::string> odd = {"\xE9T", "A",    "AB",   std::string("AB\0", 3),
                                          "AB0",   "\x7F", "\x80", "ZZZZZZZZZZZZ"};
    auto name_of_number = [](std::uint64_t n) { return "N" + std::to_string(n); };
    std::vector<table_module> modules;
    for (std::uint64_t i = 0; i < 3000; ++i) {
        table_module m{name_of_number(i * 7919 % 3000), {}, static_cast<std::int64_t>(i)};
        for (std::uint64_t c = next(6); c > 0; --c) {
            std::uint64_t pick = next(10);
            std::string callee = pick < 4   ? name_of_number(next(3000))       // defined
                                 : pick < 8 ? "U" + std::to_string(next(5000)) // nowhere
                                            : odd[next(odd.size())];
            m.calls.emplace_back(callee, static_cast<std::uint16_t>(1 + next(3)));
            // The same name again in another record of the caller, now and then.
            if (next(8) == 0) m.calls.emplace_back(callee, 7);
        }
        modules.push_back(std::move(m));
    }
    modules.push_back({"A", {{"N1", 1}, {"A", 2}}});
    modules.push_back({std::string("AB\0", 3), {{"\x80", 1}}});

    xref_table table;
    std::uint32_t file = table.add_file("set.p22");
    for (const table_module& m : modules)
        add_to(table, file, m);
    table.finish();

    // Every name defined once, so the table's order of modules is the order of their names.
    std::map<std::pair<std::string, std::string>, std::uint32_t> expected_uses;
    std::set<std::string> defined;
    for (const table_module& m : modules) {
        defined.insert(m.name);
        for (const auto& [callee, uses] : m.calls)
            expected_uses[{callee, m.name}] += uses;
    }
    std::vector<std::string> expected;
    for (const auto& [key, uses] : expected_uses)
        expected.push_back(key.first + "<-" + key.second + "@set.p22:" + std::to_string(uses));
    EXPECT_EQ(calls_listed(table), expected);

    ASSERT_GT(table.called().size(), 2048u);
    std::uint32_t at = 0;
    for (std::uint32_t r = 0; r < table.called().size(); ++r) {
        const name_run& run = table.called()[r];
        EXPECT_EQ(run.first, at);
        at += run.count;
        std::string name(table.calls()[run.first].callee.view());
        std::uint32_t definition = table.definition_of(r);
        ASSERT_EQ(definition != xref_table::none, defined.count(name) == 1) << name;
        if (definition != xref_table::none) {
            EXPECT_EQ(table.modules()[table.defined()[definition].first].name.view(), name);
        }
    }
    EXPECT_EQ(at, table.calls().size());
}

// A name defined in several places has its callers in the table's order: by the path's bytes,
// not the order the files were named, then by place in the file.
TEST(links, callers_of_one_name_follow_the_path_then_the_place) {
    xref_table table;
    std::uint32_t b = table.add_file("b.p22"), a = table.add_file("a.p22");
    add_to(table, b, {"P", {{"X", 1}}, 200});
    add_to(table, b, {"P", {{"X", 2}}, 100});
    add_to(table, a, {"Q", {{"X", 3}}, 0});
    add_to(table, a, {"P", {{"X", 4}, {"X", 5}}, 300});
    table.finish();
    EXPECT_EQ(calls_listed(table), (std::vector<std::string>{"X<-P@a.p22:9", "X<-P@b.p22:2",
                                                             "X<-P@b.p22:1", "X<-Q@a.p22:3"}));
    EXPECT_EQ(table.unresolved_count(), 1u);
}
