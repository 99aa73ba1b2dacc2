// A side of the comparison that is a catalog saved as JSON: against its own library it is the
// same, against a changed library it finds what the library comparison finds, a timestamp to the
// minute equals the same minute with seconds, and a document that is no saved catalog of one file
// is a usage error said in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include "../catalog/catalog_harness.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"
#include "xref/link_harness.hpp"

namespace {
using catalog_fixture::run_cli;
using link_fixture::module;

// Six entries whose positions matter to new_version: 0 is MAIN, 1 is built without a name, 3 and 4
// are both TWIN, 5 is OLDDATA. The repeated name and the nameless entry mean that names alone
// can't pair up the entries of two sides.
fixture::library old_version() {
    return {.entries = {module("MAIN", {{"SUB1", 2}, {"TWIN", 1}}, 1),
                        {.work = 0, .object_date = fixture::pack_date(1993, 2, 12), .code = {1}},
                        module("SUB1"),
                        module("TWIN"),
                        module("TWIN"),
                        module("OLDDATA", {}, 6)}};
}

// OLDDATA gone, NEWMOD in front, MAIN in another version, the second TWIN with longer code.
fixture::library new_version() {
    // The indexes below count in old_version's order, so the insertion at the front has to come
    // last. Done earlier, it would shift everything by one, and entries[4] would be the first TWIN
    // instead of the second.
    fixture::library lib = old_version();
    lib.entries.pop_back();
    lib.entries[0].version_minor = 1;
    lib.entries[4].code.push_back(0x99);
    lib.entries.insert(lib.entries.begin(), module("NEWMOD", {{"MAIN"}}));
    return lib;
}

// The temporary stream closes at the end of the statement, so the file is complete before a
// following run_cli reads it. Names are bare while libraries are written under dir.path(), so the
// tests count on the temp_dir being the working directory.
void write_text(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// Replaces every occurrence. The search resumes behind the inserted text, so a `to` that contains
// `from` isn't replaced again. `from` must not be empty: an empty string is found at every
// position and the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so need a
// void function. After a failed run the caller still goes on with whatever was printed.
std::string saved_catalog(const std::string& library) {
    auto run = run_cli({"--format=json", library});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// The writer puts no blanks between tokens, which lets the tests search the result for exact
// pieces such as "object":" with nothing after the colon.
std::string written(const rapidjson::Document& d) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    d.Accept(w);
    return buffer.GetString();
}

// The catalog with every timestamp in its form with seconds and a member this program does not
// know, as a later program might write it.
std::string as_version_two(const std::string& saved) {
    rapidjson::Document d;
    d.Parse(saved.data(), saved.size());
    d["version"] = 2;
    for (auto& m : d["files"][0]["modules"].GetArray()) {
        for (const char* stamp : {"source", "object"}) {
            // A stamp to the minute has 16 characters and ":00" makes it 19. One that already has
            // seconds is left alone, as is a member that is no string.
            if (!m[stamp].IsString() || m[stamp].GetStringLength() != 16) continue;
            std::string text = std::string(m[stamp].GetString()) + ":00";
            // The allocator overload copies the characters into the document. Without the copy the
            // value would point into `text`, which is gone at the end of this round.
            m[stamp].SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()),
                               d.GetAllocator());
        }
        m.AddMember("not_yet_known", 7, d.GetAllocator());
    }
    return written(d);
}

// The catalog as version 1 wrote it: timestamps to the minute, none of version 2's members.
std::string as_version_one(const std::string& saved) {
    rapidjson::Document d;
    d.Parse(saved.data(), saved.size());
    d["version"] = 1;
    d["files"][0].RemoveMember("digest");
    for (auto& m : d["files"][0]["modules"].GetArray()) {
        for (const char* stamp : {"source", "object"}) {
            // The reverse of as_version_two: the first 16 of 19 characters are kept, which cuts
            // off the colon and the two digits of the seconds.
            if (!m[stamp].IsString() || m[stamp].GetStringLength() != 19) continue;
            std::string text = std::string(m[stamp].GetString()).substr(0, 16);
            m[stamp].SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()),
                               d.GetAllocator());
        }
        for (const char* added :
             {"source_date", "source_time", "object_date", "object_time", "version_major",
              "version_minor", "compiler_id", "release_major", "release_minor", "entry_digest"})
            m.RemoveMember(added);
    }
    return written(d);
}

// Each form of the saved document stands once as the old side and once as the new. Equality means
// status 0 and no text output at all, while the JSON output must still be a document that fits the
// schema.
TEST(diff_saved, a_saved_catalog_against_its_library_is_the_same_both_ways_round) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    std::string saved = saved_catalog("old.p22");
    write_text("old.json", saved);
    // Blanks before the document leave it a document.
    write_text("blanks.json", " \r\n\t" + saved);
    write_text("v2.json", as_version_two(saved));
    write_text("v1.json", as_version_one(saved));
    for (std::string other : {"old.json", "blanks.json", "v2.json", "v1.json"}) {
        // The first pair is spelled out so that the list has an element type; the second pair in
        // bare braces is converted to it.
        for (const auto& [a, b] : {std::pair{std::string("old.p22"), other}, {other, "old.p22"}}) {
            auto json = run_cli({"--diff", "--format=json", a, b});
            EXPECT_EQ(json.status, 0) << a << " " << b << " " << json.out << json.err;
            EXPECT_EQ(json.err, "");
            EXPECT_EQ(link_fixture::schema_errors(json.out, "diff.schema.json"), "");
            auto text = run_cli({"--diff", a, b});
            EXPECT_EQ(text.status, 0) << a << " " << b << " " << text.out;
            EXPECT_EQ(text.out, "");
        }
    }
    // Two saved catalogs, one to the minute and one with seconds.
    auto both = run_cli({"--diff", "v1.json", "v2.json"});
    EXPECT_EQ(both.status, 0) << both.out << both.err;
}

// The comparison of the two libraries serves as the expected output, so nothing about the changes
// is written out here except MAIN's version at the end. If that reference run fails, the test
// stops.
TEST(diff_saved, a_saved_catalog_finds_what_its_library_would) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    fixture::write_library(dir.path() / "new.p22", new_version());
    write_text("old.json", saved_catalog("old.p22"));
    write_text("new.json", as_version_two(saved_catalog("new.p22")));
    for (const char* format : {"--format=json", "--format=text"}) {
        auto libraries = run_cli({"--diff", format, "old.p22", "new.p22"});
        ASSERT_EQ(libraries.status, 1) << libraries.err;
        auto old_saved = run_cli({"--diff", format, "old.json", "new.p22"});
        EXPECT_EQ(old_saved.status, 1) << old_saved.err;
        // The same changes, but the timestamps that show are in their form with seconds.
        std::string expected = replaced(libraries.out, "old.p22", "old.json");
        // Both outputs go through the same replacement, so 12:34:00" and 12:34" both end up as
        // 12:34" and the form of the stamp no longer counts. The file name was exchanged before,
        // as it shows in the output.
        EXPECT_EQ(replaced(old_saved.out, ":00\"", "\""), replaced(expected, ":00\"", "\""));
        // The saved side is now the new version standing first, so additions and removals trade
        // places. The reference is therefore a library run in that same order, not the one from
        // above.
        auto new_saved = run_cli({"--diff", format, "new.json", "old.p22"});
        auto reversed = run_cli({"--diff", format, "new.p22", "old.p22"});
        EXPECT_EQ(new_saved.status, 1) << new_saved.err;
        EXPECT_EQ(replaced(new_saved.out, ":00\"", "\""),
                  replaced(replaced(reversed.out, "new.p22", "new.json"), ":00\"", "\""));
    }
    auto json = run_cli({"--diff", "--format=json", "old.json", "new.p22"});
    EXPECT_EQ(link_fixture::schema_errors(json.out, "diff.schema.json"), "");
    // old_version leaves MAIN's minor version as module() sets it and new_version sets it to 1,
    // hence 1.0 to 1.1. The old value here comes from the saved catalog.
    EXPECT_NE(json.out.find("\"version\":{\"old\":\"1.0\",\"new\":\"1.1\"}"), std::string::npos)
        << json.out;
}

TEST(diff_saved, only_the_fields_both_sides_carry_are_compared) {
    fixture::temp_dir dir;
    fixture::library lib = old_version();
    fixture::write_library(dir.path() / "old.p22", lib);
    // The only difference between the two libraries, so whatever the first comparison reported
    // would have to stem from it.
    lib.entries[0].version_minor = 7;
    fixture::write_library(dir.path() / "new.p22", lib);
    rapidjson::Document d;
    std::string saved = saved_catalog("old.p22");
    d.Parse(saved.data(), saved.size());
    // Takes out the members in which the changed minor version could show. The file's "digest" is
    // not removed, and status 0 is expected all the same.
    for (auto& m : d["files"][0]["modules"].GetArray())
        for (const char* member : {"version", "version_minor", "raw", "entry_digest"})
            m.RemoveMember(member);
    write_text("fewer.json", written(d));
    auto run = run_cli({"--diff", "fewer.json", "new.p22"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // A minute that differs is still a difference.
    std::string moved = as_version_two(saved);
    // The searched piece is 10 characters long, so adding 10 reaches the start of the stamp.
    // Seconds were appended behind 16 characters, so 14 and 15 hold the minutes, and 14 more lands
    // on their first digit.
    std::size_t at = moved.find("\"object\":\"") + 10 + 14;
    // Picks a digit other than the one that stands there, so the stamp changes whatever it was.
    moved[at] = moved[at] == '9' ? '8' : '9';
    write_text("moved.json", moved);
    auto changed = run_cli({"--diff", "--format=json", "moved.json", "old.p22"});
    EXPECT_EQ(changed.status, 1) << changed.err;
    EXPECT_NE(changed.out.find("\"object\":{\"old\""), std::string::npos) << changed.out;
}

// Status 2 sets these apart from 0 for the same and 1 for different. Nothing may reach the output,
// and the single line of the error has to name the saved file, whichever side it is on.
TEST(diff_saved, a_document_that_is_no_saved_catalog_of_one_file_is_a_usage_error) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "a.p22", old_version());
    fixture::write_library(dir.path() / "b.p22", new_version());
    std::string two = saved_catalog("a.p22");
    {
        // One run over two libraries gives a single document with two entries in "files".
        auto run = run_cli({"--format=json", "a.p22", "b.p22"});
        two = run.out;
    }
    std::string one = saved_catalog("a.p22");
    auto jsonl = run_cli({"--format=jsonl", "a.p22"});
    // The altered cases depend on the exact spelling of the program's output. If a piece were not
    // found, the text would stay a good catalog, the comparison with a.p22 would give 0 and the
    // status check would fail.
    std::string with_error = replaced(one, "\"error\":null", "\"error\":{\"code\":1}");
    struct {
        std::string what, text;
    } cases[] = {
        {"two files", two},
        {"a wrong format", replaced(one, "rizizazi-catalog", "rizizazi-xref")},
        {"a later version", replaced(one, "\"version\":2,", "\"version\":3,")},
        {"broken JSON", one.substr(0, one.size() / 2)},
        {"a JSON Lines stream", jsonl.out},
        {"a file not read whole", with_error},
        {"not an object", "{\"format\":\"rizizazi-catalog\",\"version\":1,\"files\":[7]}"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file, so the name looked for in the error stays the same.
        write_text("saved.json", c.text);
        for (const auto& [a, b] : {std::pair{"saved.json", "a.p22"}, {"a.p22", "saved.json"}}) {
            auto run = run_cli({"--diff", "--format=json", a, b});
            EXPECT_EQ(run.status, 2) << c.what << run.out;
            EXPECT_EQ(run.out, "") << c.what;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << run.err;
            EXPECT_NE(run.err.find("saved.json: "), std::string::npos) << c.what << run.err;
        }
    }
}
} // namespace
