// The comparison of two versions built with known additions, removals and changes: it finds
// exactly those and nothing else; a file against itself is the same; the statuses of diff(1).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../catalog/catalog_harness.hpp"
#include "support/environment.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"
#include "xref/link_harness.hpp"

namespace {
using catalog_fixture::run_cli;
using fixture::entry_starts;
using link_fixture::module;
using link_fixture::parsed;
using link_fixture::text_of;

// An entry without a name, which the JSON output shows as null and the text output as (SUM). Each
// call gives an identical entry, so the first one of the new version matches that of the old
// without a difference.
fixture::module_entry sum_entry() {
    return {.work = 0, .object_date = fixture::pack_date(1993, 2, 12), .code = {1, 2, 3}};
}

// The old version: MAIN, SUM, SUB1, TWIN, TWIN (a name twice), OLDDATA.
fixture::library old_version() {
    // In an external's braces the use count follows the name and the parameter count comes last:
    // {"TWIN", 1, 2} is one use with two parameters. A value left out shows up as 0 parameters in
    // the expectations below.
    return {.entries = {module("MAIN", {{"SUB1", 2}, {"GONE", 1}, {"TWIN", 1, 2}}, 1), sum_entry(),
                        module("SUB1"), module("TWIN", {{"SUB1", 1}}), module("TWIN"),
                        module("OLDDATA", {}, 6)}};
}

// The new version: OLDDATA removed, NEWMOD added in front (so every entry behind it moves),
// MAIN changed in its version, its code and its calls, the second TWIN changed in its code length,
// a second SUM entry added; SUB1, the first TWIN and the first SUM entry as they were.
fixture::library new_version() {
    // Starts from a copy of the old version, so whatever is not touched stays equal. The order of
    // the edits matters: the indices 0 and 4 are those of the old version, and `main` refers into
    // the vector, so the insertion in front, which shifts the entries and invalidates the
    // reference, has to come after both are used.
    fixture::library lib = old_version();
    lib.entries.pop_back();
    fixture::module_entry& main = lib.entries[0];
    main.version_minor = 1;
    // Replaces a byte without changing the length, so MAIN gets a new code digest but keeps its
    // size. The code that `module` gives must have at least four bytes.
    main.code[3] = 0x11;
    // Three records take the place of three: TWIN moves to the front with another parameter count,
    // SUB1 gets another use count, GONE disappears and ADDED is new.
    main.externals = {{.name = "TWIN", .nparams = 3, .uses = 1},
                      {.name = "SUB1", .uses = 5},
                      {.name = "ADDED", .nparams = 1, .uses = 7}};
    lib.entries[4].code.push_back(0x99);
    // With this the new order is NEWMOD, MAIN, SUM, SUB1, TWIN, TWIN and, from the next line, SUM:
    // the indices 0 to 6 used for `at_new` in the tests.
    lib.entries.insert(lib.entries.begin(), module("NEWMOD", {{"MAIN"}}));
    lib.entries.push_back(sum_entry());
    return lib;
}

// Joins name and offset, as in "NEWMOD@0", so that namesakes and unnamed entries can be told
// apart. A null name reads "<null>".
std::string place_of(const rapidjson::Value& v) {
    return text_of(v, "name") + "@" + std::to_string(v["entry_start"].GetInt64());
}

// Gives the names as a set, so that a comparison ignores the order of the members but fails on a
// missing one as well as on one too many.
std::set<std::string> member_names(const rapidjson::Value& object) {
    std::set<std::string> names;
    auto member = object.MemberBegin();
    for (rapidjson::SizeType i = 0; i < object.MemberCount(); ++i, ++member)
        names.emplace(member->name.GetString(), member->name.GetStringLength());
    return names;
}

TEST(diff, finds_exactly_what_was_added_removed_and_changed) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    fixture::write_library(dir.path() / "new.p22", new_version());
    // The expected offsets are derived from the same descriptions as the files, so they follow
    // when an entry of the fixture changes its size.
    std::vector<std::int64_t> at_old = entry_starts(old_version()),
                              at_new = entry_starts(new_version());
    auto run = run_cli({"--diff", "old.p22", "new.p22", "--format=json"});
    // Status 1 says that differences were found and is no failure, as with diff(1); the empty
    // error output below confirms it.
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(link_fixture::schema_errors(run.out, "diff.schema.json"), "");
    rapidjson::Document d = parsed(run.out);
    EXPECT_EQ(text_of(d, "format"), "rizizazi-diff");
    EXPECT_EQ(d["version"].GetInt(), 2);

    std::vector<std::string> added, removed;
    for (const auto& m : d["added"].GetArray()) {
        EXPECT_EQ(text_of(m, "path"), "new.p22");
        added.push_back(place_of(m));
    }
    for (const auto& m : d["removed"].GetArray()) {
        EXPECT_EQ(text_of(m, "path"), "old.p22");
        removed.push_back(place_of(m));
    }
    // The new version has two SUM entries and the old one has one. The first pair matches, so only
    // the last entry, index 6, is added.
    EXPECT_EQ(added, (std::vector<std::string>{"NEWMOD@0", "<null>@" + std::to_string(at_new[6])}));
    EXPECT_EQ(removed, (std::vector<std::string>{"OLDDATA@" + std::to_string(at_old[5])}));

    const rapidjson::Value& changed = d["changed"];
    // Exactly two: SUB1, the first TWIN and the first SUM entry stand at other offsets in the new
    // file, but a move alone is no change.
    ASSERT_EQ(changed.Size(), 2u) << run.out;
    const rapidjson::Value& main = changed[0];
    EXPECT_EQ(text_of(main, "name"), "MAIN");
    EXPECT_EQ(main["old"]["entry_start"].GetInt64(), 0);
    EXPECT_EQ(main["new"]["entry_start"].GetInt64(), at_new[1]);
    EXPECT_EQ(text_of(main["old"], "path"), "old.p22");
    EXPECT_EQ(text_of(main["new"], "path"), "new.p22");
    const rapidjson::Value& fields = main["fields"];
    // The full set of differing fields. `size` is not among them, because the code byte was
    // replaced in place; the digest of the entry changes along with any of its bytes.
    EXPECT_EQ(member_names(fields), (std::set<std::string>{"version", "code_digest", "entry_digest",
                                                           "externals", "raw"}));
    EXPECT_EQ(text_of(fields["version"], "old"), "1.0");
    EXPECT_EQ(text_of(fields["version"], "new"), "1.1");
    // `raw` is given whole on each side, all 21 members, although few of them differ. The text
    // output instead lists the differing members one by one.
    EXPECT_EQ(member_names(fields["raw"]["old"]).size(), 21u);
    EXPECT_EQ(fields["raw"]["new"]["version_minor"].GetUint(), 1u);
    EXPECT_NE(text_of(fields["code_digest"], "old"), text_of(fields["code_digest"], "new"));
    // The externals as the two lists of records, in their order.
    auto records = [](const rapidjson::Value& list) {
        std::vector<std::string> shown;
        for (const auto& e : list.GetArray())
            shown.push_back(text_of(e, "name") + "/" + std::to_string(e["uses"].GetUint()) + "/" +
                            std::to_string(e["nparams"].GetUint()));
        return shown;
    };
    // Each string is name/uses/nparams, so "TWIN/1/2" is one use with two parameters.
    EXPECT_EQ(records(fields["externals"]["old"]),
              (std::vector<std::string>{"SUB1/2/0", "GONE/1/0", "TWIN/1/2"}));
    EXPECT_EQ(records(fields["externals"]["new"]),
              (std::vector<std::string>{"TWIN/1/3", "SUB1/5/0", "ADDED/7/1"}));

    // The second of two namesakes is matched with the second.
    const rapidjson::Value& twin = changed[1];
    EXPECT_EQ(text_of(twin, "name"), "TWIN");
    // Index 4 in the old file and 5 in the new are the second TWIN on each side, one place further
    // on because of NEWMOD. The first TWIN is unchanged and so does not appear at all.
    EXPECT_EQ(twin["old"]["entry_start"].GetInt64(), at_old[4]);
    EXPECT_EQ(twin["new"]["entry_start"].GetInt64(), at_new[5]);
    EXPECT_EQ(member_names(twin["fields"]),
              (std::set<std::string>{"size", "code_digest", "entry_digest", "raw"}));
    // One byte was appended to the code, so the size grows by exactly one.
    EXPECT_EQ(twin["fields"]["size"]["new"].GetInt64(),
              twin["fields"]["size"]["old"].GetInt64() + 1);
}

TEST(diff, text_lists_each_difference_once) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    fixture::write_library(dir.path() / "new.p22", new_version());
    std::vector<std::int64_t> at_old = entry_starts(old_version()),
                              at_new = entry_starts(new_version());
    auto run = run_cli({"--diff", "old.p22", "new.p22"});
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < run.out.size();) {
        std::size_t end = run.out.find('\n', at);
        lines.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    // The start of the output in its fixed order: the two files, then what was removed, added and
    // changed. Names are padded to 14 columns, so OLDDATA with its 7 letters is followed by 7
    // spaces.
    std::vector<std::string> expected = {
        "--- old.p22",
        "+++ new.p22",
        "- OLDDATA       at byte " + std::to_string(at_old[5]),
        "+ NEWMOD        at byte 0",
        "+ (SUM)         at byte " + std::to_string(at_new[6]),
        "~ MAIN          at byte 0 -> " + std::to_string(at_new[1]),
    };
    // Stops the test on short output, since the loop below reads `lines` by index.
    ASSERT_GE(lines.size(), expected.size()) << run.out;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << run.out;
    // These lines may stand anywhere in the output. Externals are compared place by place and not
    // by name: the record at 0 goes from SUB1 to TWIN, although both names occur on both sides. A
    // member of `raw` gets a line of its own.
    for (const std::string& line : std::vector<std::string>{
             "      version: \"1.0\" -> \"1.1\"",
             "      externals[0]: {\"name\":\"SUB1\",\"uses\":2,\"nparams\":0} -> "
             "{\"name\":\"TWIN\",\"uses\":1,\"nparams\":3}",
             "      externals[2]: {\"name\":\"TWIN\",\"uses\":1,\"nparams\":2} -> "
             "{\"name\":\"ADDED\",\"uses\":7,\"nparams\":1}",
             "      raw.version_minor: 0 -> 1", "      raw.last: 20 -> 21",
             "~ TWIN          at byte " + std::to_string(at_old[4]) + " -> " +
                 std::to_string(at_new[5]),
             "2 added, 1 removed, 2 changed"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                            << run.out;
}

// Into a file or a pipe, the control bytes of paths are written \xNN as those of names are; the
// other bytes of a path (non-ASCII, a backslash) stay as the host gave them.
TEST(diff, text_writes_the_control_bytes_of_paths_as_hex) {
    if (fixture::windows_host)
        GTEST_SKIP() << "Windows names are wide text: a name cannot hold bytes that are not UTF-8 "
                        "or control bytes";
    fixture::temp_dir dir;
    // The old name holds an escape sequence that sets a terminal's title, a backslash and a
    // two-byte UTF-8 letter; the new one holds DEL and 0x9B, which with "2J" would clear a screen.
    // The second literal is split because a hex escape takes in every hex digit that follows:
    // unsplit, the 2 would become part of \x9b.
    std::string old_name = "o\x1b]0;X\x07\\\xc3\xa9.p22", new_name = "n\x7f\x9b"
                                                                     "2J.p22";
    fixture::write_library(dir.path() / old_name, old_version());
    fixture::write_library(dir.path() / new_name, new_version());
    auto run = run_cli({"--diff", old_name, new_name});
    ASSERT_EQ(run.status, 1) << run.err;
    // Searching backwards from position 0 can match only at the very start, so the output has to
    // begin with these two lines. The lone byte 0x9B becomes hex, while the two bytes of the
    // letter stay and the backslash is not doubled.
    EXPECT_EQ(run.out.rfind("--- o\\x1B]0;X\\x07\\\xc3\xa9.p22\n+++ n\\x7F\\x9B2J.p22\n", 0), 0u)
        << run.out;
}

// Two names that are not UTF-8 both show U+FFFD in `path`; `path_hex` keeps them apart.
TEST(diff, paths_that_are_not_utf8_carry_their_bytes_in_hex) {
    if (fixture::windows_host)
        GTEST_SKIP() << "Windows names are wide text: a name cannot hold bytes that are not UTF-8 "
                        "or control bytes";
    // The bytes 0xFE and 0xFF occur nowhere in UTF-8, so neither name can be read as text.
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "a\xfe.p22", old_version());
    fixture::write_library(dir.path() / "a\xff.p22", new_version());
    auto run = run_cli({"--diff", "--format=json", "a\xfe.p22", "a\xff.p22"});
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(link_fixture::schema_errors(run.out, "diff.schema.json"), "");
    rapidjson::Document d = parsed(run.out);
    // Checks on the way that both paths look alike, then returns what tells them apart. The check
    // is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    auto hex = [](const rapidjson::Value& place) {
        EXPECT_EQ(text_of(place, "path"), "a\xEF\xBF\xBD.p22");
        return text_of(place, "path_hex");
    };
    // The bytes of the name in order: 61 is the "a", fe the byte that is not UTF-8, and 2e703232
    // is ".p22".
    EXPECT_EQ(hex(d["removed"][0]), "61fe2e703232");
    EXPECT_EQ(hex(d["added"][0]), "61ff2e703232");
    EXPECT_EQ(hex(d["changed"][0]["old"]), "61fe2e703232");
    EXPECT_EQ(hex(d["changed"][0]["new"]), "61ff2e703232");
    // A name that is UTF-8 has no path_hex.
    fixture::write_library(dir.path() / "ok.p22", new_version());
    // With only one such name, the member appears at the places in that file alone: it is decided
    // for each path and not for the whole document.
    auto plain = run_cli({"--diff", "--format=json", "a\xfe.p22", "ok.p22"});
    rapidjson::Document p = parsed(plain.out);
    EXPECT_FALSE(p["added"][0].HasMember("path_hex"));
    EXPECT_TRUE(p["removed"][0].HasMember("path_hex"));
}

TEST(diff, a_file_against_itself_is_the_same) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    // The same modules in another order are the same: a module is matched by its name.
    fixture::library shuffled = old_version();
    // Swaps MAIN and SUB1, whose names occur once each. The two TWINs keep their order, since
    // namesakes are matched by their order and swapping them would show as changes.
    std::swap(shuffled.entries[0], shuffled.entries[2]);
    fixture::write_library(dir.path() / "shuffled.p22", shuffled);
    for (std::string other : {"old.p22", "shuffled.p22"}) {
        auto json = run_cli({"--diff", "--format=json", "old.p22", other});
        EXPECT_EQ(json.status, 0) << other << json.err;
        // Without a difference the JSON output is still a complete document with three empty
        // lists, whereas the text output is empty, without even the two lines that name the files.
        EXPECT_EQ(json.out, "{\"format\":\"rizizazi-diff\",\"version\":2,\"added\":[],"
                            "\"removed\":[],\"changed\":[]}\n");
        EXPECT_EQ(link_fixture::schema_errors(json.out, "diff.schema.json"), "");
        auto text = run_cli({"--diff", "old.p22", other});
        EXPECT_EQ(text.status, 0) << other;
        EXPECT_EQ(text.out, "") << other;
    }
}

// A pipe's entries cannot be read again, so their whole-entry digests are unknown: the fields both
// sides know decide, and a library read from standard input is the same as the file it came from.
TEST(diff, standard_input_against_the_same_file_is_the_same) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    fixture::write_library(dir.path() / "new.p22", new_version());
    // Used for every run below; the "-" among the arguments stands for these bytes.
    catalog_fixture::cli_run_options from_pipe;
    from_pipe.standard_input = fixture::library_bytes(old_version());
    // The pipe is tried as the old side and as the new one, since the side without entry digests
    // may be either.
    for (auto sides : {std::vector<std::string>{"-", "old.p22"}, {"old.p22", "-"}}) {
        auto json = run_cli({"--diff", "--format=json", sides[0], sides[1]}, from_pipe);
        EXPECT_EQ(json.status, 0) << sides[0] << json.err;
        EXPECT_EQ(json.out, "{\"format\":\"rizizazi-diff\",\"version\":2,\"added\":[],"
                            "\"removed\":[],\"changed\":[]}\n");
    }
    // A real change still shows against a pipe.
    auto changed = run_cli({"--diff", "-", "new.p22"}, from_pipe);
    // Here the two sides differ in fields that are known for a pipe as well, so the missing
    // digests must not hide the change.
    EXPECT_EQ(changed.status, 1) << changed.err;
    EXPECT_NE(changed.out, "");
}

// Changes that leave every sum, count and set of names as it was, each of which a comparison by
// totals or by name would miss: the module still differs, in the field named, text and JSON alike.
TEST(diff, changes_that_cancel_out_still_show) {
    // Takes the module by value and returns the altered copy, so each case can be written as one
    // expression; `with_params` does the same.
    auto with_code = [](fixture::module_entry m, std::vector<std::uint8_t> code) {
        m.code = std::move(code);
        return m;
    };
    auto with_params = [](fixture::module_entry m, std::vector<fixture::param_pair> params) {
        m.params = std::move(params);
        return m;
    };
    // `field` is the member that must be named as changed. In the first case the uses of X add up
    // to 3 on both sides, 1 + 2 and 2 + 1; in the last the code has the same length and the same
    // byte sum, 10, in either order.
    struct {
        const char* what;
        fixture::module_entry old_module, new_module;
        const char* field;
    } cases[] = {
        {"use counts swapped between records of one name", module("M", {{"X", 1}, {"X", 2}}),
         module("M", {{"X", 2}, {"X", 1}}), "externals"},
        {"use counts moved between records of two names", module("M", {{"X", 1}, {"Y", 2}}),
         module("M", {{"X", 2}, {"Y", 1}}), "externals"},
        {"parameter counts swapped between records of one name",
         module("M", {{"X", 1, 0}, {"X", 1, 3}}), module("M", {{"X", 1, 3}, {"X", 1, 0}}),
         "externals"},
        {"names moved between records", module("M", {{"X", 1, 2}, {"Y", 3}}),
         module("M", {{"Y", 1, 2}, {"X", 3}}), "externals"},
        {"records in another order", module("M", {{"X", 1}, {"Y", 2}}),
         module("M", {{"Y", 2}, {"X", 1}}), "externals"},
        {"parameter sizes swapped", with_params(module("M"), {{1, 2}, {1, 4}}),
         with_params(module("M"), {{1, 4}, {1, 2}}), "params"},
        {"code bytes moved within the area", with_code(module("M"), {1, 2, 3, 4}),
         with_code(module("M"), {4, 3, 2, 1}), "code_digest"},
    };
    for (const auto& c : cases) {
        fixture::temp_dir dir;
        // One module on each side under the same name, so that exactly one changed pair is
        // expected.
        fixture::write_library(dir.path() / "old.p22", {.entries = {c.old_module}});
        fixture::write_library(dir.path() / "new.p22", {.entries = {c.new_module}});
        auto json = run_cli({"--diff", "--format=json", "old.p22", "new.p22"});
        ASSERT_EQ(json.status, 1) << c.what << json.err;
        EXPECT_EQ(link_fixture::schema_errors(json.out, "diff.schema.json"), "") << c.what;
        rapidjson::Document d = parsed(json.out);
        ASSERT_EQ(d["changed"].Size(), 1u) << c.what << json.out;
        // Asks only that the field is there; others, such as the entry digest, may differ with it.
        EXPECT_EQ(member_names(d["changed"][0]["fields"]).count(c.field), 1u) << c.what << json.out;
        auto text = run_cli({"--diff", "old.p22", "new.p22"});
        EXPECT_EQ(text.status, 1) << c.what;
        // The six spaces are the indent of a detail line. No colon is searched for, so a list
        // shown with an index, as "externals[0]", is found as well as a plain field.
        EXPECT_NE(text.out.find(std::string("      ") + c.field), std::string::npos)
            << c.what << text.out;
    }
}

// SUM entries have no name: the n-th of the one is the n-th of the other, between named modules
// or not, and those behind the last of the shorter side are added or removed.
TEST(diff, sum_entries_are_matched_in_their_order) {
    // The minute is the only thing that differs between these entries and serves as their mark.
    auto sum_at = [](int minute) {
        fixture::module_entry m = sum_entry();
        m.object_time = fixture::pack_time(8, minute);
        return m;
    };
    // Five SUM entries around two named modules, and three, of which the second differs.
    fixture::library five{.entries = {sum_at(1), module("A"), sum_at(2), sum_at(3), module("B"),
                                      sum_at(4), sum_at(5)}};
    // The SUM entries stand at indices 0, 2, 3, 5 and 6 of the one file and at 1, 2 and 4 of the
    // other. They pair up as 1 with 1, 2 with 9 and 3 with 3, which leaves 4 and 5 over. A and B
    // stand in the opposite order here and must not disturb this.
    fixture::library three{.entries = {module("B"), sum_at(1), sum_at(9), module("A"), sum_at(3)}};
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "five.p22", five);
    fixture::write_library(dir.path() / "three.p22", three);
    std::vector<std::int64_t> at_five = entry_starts(five), at_three = entry_starts(three);
    // The second case is the first with its sides exchanged: the two entries left over turn from
    // removed into added, and the changed pair swaps its offsets.
    struct {
        const char *old_file, *new_file;
        std::vector<std::int64_t> added, removed;
        std::int64_t changed_old, changed_new;
    } cases[] = {
        {"five.p22", "three.p22", {}, {at_five[5], at_five[6]}, at_five[2], at_three[2]},
        {"three.p22", "five.p22", {at_five[5], at_five[6]}, {}, at_three[2], at_five[2]},
    };
    for (const auto& c : cases) {
        auto run = run_cli({"--diff", "--format=json", c.old_file, c.new_file});
        ASSERT_EQ(run.status, 1) << c.old_file << run.err;
        rapidjson::Document d = parsed(run.out);
        auto starts = [](const rapidjson::Value& list) {
            std::vector<std::int64_t> at;
            for (const auto& m : list.GetArray())
                at.push_back(m["entry_start"].GetInt64());
            return at;
        };
        // Whole lists are compared, so the order of the entries counts, and a named module wrongly
        // listed as added or removed would fail here too.
        EXPECT_EQ(starts(d["added"]), c.added) << c.old_file << run.out;
        EXPECT_EQ(starts(d["removed"]), c.removed) << c.old_file << run.out;
        ASSERT_EQ(d["changed"].Size(), 1u) << c.old_file << run.out;
        EXPECT_EQ(d["changed"][0]["old"]["entry_start"].GetInt64(), c.changed_old) << c.old_file;
        EXPECT_EQ(d["changed"][0]["new"]["entry_start"].GetInt64(), c.changed_new) << c.old_file;
    }
}

// Modules of both versions carry warnings, many of them the same list: each module is compared
// and shown with its own, whichever lists the other modules of either file carry.
TEST(diff, each_module_keeps_its_own_warnings) {
    auto at_hour = [](const char* name, int hour) {
        fixture::module_entry m = module(name);
        // The hour lies above six bits for the minute, so hour 25 is stored as 1600 with minute 0.
        m.object_time = static_cast<std::uint16_t>(hour << 6); // hours above 23 warn
        return m;
    };
    auto warning = [](int hour) {
        return "object time " + std::to_string(hour) + ":00 is not a time of day";
    };
    // Covers each way a warning can go: the same on both sides, replaced by another, gained and
    // lost. The hours 25 and 26 are shared by several modules on purpose, so that a list handed to
    // the wrong module shows up.
    struct {
        const char* name;
        int old_hour, new_hour;
    } modules[] = {{"SAME", 25, 25},   {"MOVED", 25, 26}, {"SWAPPED", 26, 25},
                   {"GAINED", 12, 25}, {"LOST", 27, 12},  {"ALSOSAME", 26, 26}};
    fixture::library old_lib, new_lib;
    for (const auto& m : modules) {
        old_lib.entries.push_back(at_hour(m.name, m.old_hour));
        new_lib.entries.push_back(at_hour(m.name, m.new_hour));
    }
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_lib);
    fixture::write_library(dir.path() / "new.p22", new_lib);
    auto run = run_cli({"--diff", "--format=json", "old.p22", "new.p22"});
    ASSERT_EQ(run.status, 1) << run.err;
    rapidjson::Document d = parsed(run.out);
    // Maps each changed module to its old and new warnings. Each warning ends in a semicolon, so
    // that a second one in a list would be seen.
    std::map<std::string, std::pair<std::string, std::string>> shown;
    for (const auto& c : d["changed"].GetArray()) {
        const rapidjson::Value& warnings = c["fields"]["warnings"];
        auto list = [](const rapidjson::Value& v) {
            std::string text;
            for (const auto& w : v.GetArray())
                text += std::string(w.GetString()) + ";";
            return text;
        };
        shown[text_of(c, "name")] = {list(warnings["old"]), list(warnings["new"])};
    }
    std::map<std::string, std::pair<std::string, std::string>> expected;
    for (const auto& m : modules) {
        // Equal hours leave the module unchanged, so SAME and ALSOSAME must be missing from the
        // output although they carry warnings. Comparing the whole maps checks that too.
        if (m.old_hour == m.new_hour) continue;
        // Hours up to 23 give no warning, so that side is an empty list: GAINED with 12 and 25
        // expects nothing on the left and one warning on the right.
        auto list = [&](int hour) { return hour > 23 ? warning(hour) + ";" : std::string(); };
        expected[m.name] = {list(m.old_hour), list(m.new_hour)};
    }
    EXPECT_EQ(shown, expected) << run.out;
}

// 0 for no difference, 1 for differences and 2 for trouble, be it an unreadable file or a wrong
// command line.
TEST(diff, statuses_like_diff) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    fixture::write_library(dir.path() / "new.p22", new_version());
    std::vector<std::uint8_t> cut = fixture::library_bytes(new_version());
    // Half the length has to fall inside an entry. On a boundary the file would be a shorter but
    // whole library, and the comparison would end with 1 instead of 2.
    cut.resize(cut.size() / 2);
    fixture::write_file(dir.path() / "cut.p22", cut);
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string said;
    } cases[] = {
        {{"--diff", "old.p22", "old.p22"}, 0, ""},
        {{"--diff", "old.p22", "new.p22"}, 1, ""},
        {{"--diff", "old.p22", "none.p22"}, 2, "none.p22: no such file"},
        {{"--diff", "cut.p22", "old.p22"}, 2, "cut.p22: cut short"},
        {{"--diff", "old.p22"}, 2, "--diff compares two files"},
        {{"--diff", "old.p22", "new.p22", "new.p22"}, 2, "--diff compares two files"},
        {{"--diff", "--format=csv", "old.p22", "new.p22"},
         2,
         "invalid argument 'csv' for '--format' with --diff"},
    };
    for (const auto& c : cases) {
        auto run = run_cli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.back() << run.err;
        // In trouble nothing may reach standard output, even if one of the two files could be
        // read, so that a partial comparison is not taken for a result.
        if (c.status == 2) {
            EXPECT_EQ(run.out, "") << c.arguments.back();
        }
        // An empty text stands for silence: with status 0 or 1 the error output must be empty.
        if (c.said.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        }
    }
}

} // namespace
