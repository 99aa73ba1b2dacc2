// A side of the comparison that is a catalog saved as JSON: against its own library it is the
// same, against a changed library it finds what the library comparison finds, a timestamp to the
// minute equals the same minute with seconds, and a document that is no saved catalog of one file
// is a usage error said in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include "../catalog/catalog_harness.hpp"
#include "catalog/catalog_fields.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"
#include "xref/link_harness.hpp"

namespace {
using catalog_fixture::run_cli;
using link_fixture::module;

// Six modules whose places the tests below count on: MAIN is modules[0], SUB1 is modules[2], the
// second TWIN is entries[4], and OLDDATA is modules[5] and last, so that new_version() can take it
// off with pop_back(). One module has no name and two share one, so pairing the modules of two
// sides can't rest on unique names alone.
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
    // The edits go by old_version()'s places, so their order matters: dropping the last entry
    // moves nothing, then entries[0] and entries[4] are still MAIN and the second TWIN. NEWMOD
    // goes in front last, since that shifts every other module by one.
    fixture::library lib = old_version();
    lib.entries.pop_back();
    lib.entries[0].version_minor = 1;
    lib.entries[4].code.push_back(0x99);
    lib.entries.insert(lib.entries.begin(), module("NEWMOD", {{"MAIN"}}));
    return lib;
}

// Binary mode keeps the bytes as given, without line end translation. The stream is a temporary,
// closed at the end of the statement, so the file is complete before a following run_cli reads it.
// An existing file of that name is overwritten, which the loops below use to write one name again
// for each case. The bare name resolves against the working directory, like the names handed to
// run_cli.
void write_text(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// Replaces each occurrence from left to right. The search goes on behind the text just put in, so
// a `to` that contains `from` is not replaced again. `from` must not be empty: an empty string is
// found at every place and the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The status is checked with EXPECT, not ASSERT, because gtest's fatal assertions need a function
// that returns void. After a failed run the test therefore goes on with whatever the output holds.
std::string saved_catalog(const std::string& library) {
    auto run = run_cli({"--format=json", library});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// Writes the document without blanks, its members in the order they are held, so two documents put
// through here can be compared as strings. A double of whole value keeps a decimal point, such as
// 12.0, which one of the edits below uses to get an integer in another notation.
std::string written(const rapidjson::Document& d) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    d.Accept(w);
    return buffer.GetString();
}

// The catalog with every timestamp in its form with seconds and a member this program does not
// know, as a later program might write it.
std::string as_version_two(const std::string& saved) {
    // Parse gets the length along with the pointer, so the text is taken by its size and not up to
    // a first zero byte.
    rapidjson::Document d;
    d.Parse(saved.data(), saved.size());
    d["version"] = 2;
    for (auto& m : d["files"][0]["modules"].GetArray()) {
        for (const char* stamp : {"source", "object"}) {
            // A timestamp may be null, and one to the minute has 16 characters: "1991-03-14T10:22"
            // is 10 for the date, 1 for the T and 5 for the time. One that already has its seconds
            // has 19 and stays as it is, so ":00" is never added twice.
            if (!m[stamp].IsString() || m[stamp].GetStringLength() != 16) continue;
            std::string text = std::string(m[stamp].GetString()) + ":00";
            // The overload with an allocator copies the characters into the document. Without the
            // copy the value would point into `text`, which is gone at the end of the loop's body,
            // before the document is written.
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
    // The number and the members have to go together: a catalog is held to the members of the
    // version it states, so one that still said 2 would be refused for the digest and the date
    // parts taken out here.
    d["version"] = 1;
    d["files"][0].RemoveMember("digest");
    for (auto& m : d["files"][0]["modules"].GetArray()) {
        for (const char* stamp : {"source", "object"}) {
            // The reverse of as_version_two: 19 characters is the form with seconds, and its first
            // 16 end at the minute, so "1991-03-14T10:22:00" becomes "1991-03-14T10:22".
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

// The versions of the layout that the field table gives its members are those of the schemas:
// a saved catalog of version 1 is held to version 1's members, one of version 2 to all of them.
TEST(diff_saved, the_table_gives_each_member_the_version_its_schema_has) {
    // Each schema's list of required members is compared as a set with the names the table gives
    // for that version. The equality works in both directions: a field added to the table without
    // the schema fails, and so does a member required by the schema that the table lacks or gives
    // a later version.
    struct {
        const char* schema;
        int version;
    } schemas[] = {{"catalog-v1.schema.json", 1}, {"catalog.schema.json", 2}};
    for (const auto& [schema, version] : schemas) {
        std::ifstream in(std::string(RIZIZAZI_SOURCE_DIR) + "/docs/" + schema);
        // A schema that can't be opened leaves the text empty, and an empty text is a parse error,
        // so the assertion below stops the test before any member is looked up.
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        rapidjson::Document d;
        d.Parse(text.data(), text.size());
        ASSERT_FALSE(d.HasParseError()) << schema;
        for (auto [record, definition] :
             {std::pair{field_record::module, "module"}, std::pair{field_record::file, "file"}}) {
            std::set<std::string> required, in_table;
            for (const auto& name : d["$defs"][definition]["required"].GetArray())
                required.insert(name.GetString());
            // A field counts when it has either of the two JSON flags and its `since` is not above
            // the schema's version. With version 1 a field of since 2 is left out, with version 2
            // both kinds are in.
            for (const catalog_field& f : catalog_fields)
                if (f.record == record && (f.outputs & (in_json | in_json_end)) &&
                    f.since <= version)
                    in_table.insert(std::string(f.name));
            // The file's modules and error are the document's own, not fields of the table.
            if (record == field_record::file) in_table.insert({"modules", "error"});
            EXPECT_EQ(in_table, required) << schema << " " << definition;
        }
    }
}

// Each variant of the saved text must compare equal to the library it came from, with status 0 and
// nothing on either stream of the text form's result that would show a change. The version 1
// variant has no digest and no date parts, so this also holds that a field one side's version does
// not have is no difference.
TEST(diff_saved, a_saved_catalog_against_its_library_is_the_same_both_ways_round) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    std::string saved = saved_catalog("old.p22");
    write_text("old.json", saved);
    // Blanks before the document leave it a document, and so does a byte order mark.
    write_text("blanks.json", " \r\n\t" + saved);
    write_text("bom.json", "\xEF\xBB\xBF" + saved);
    write_text("bom_blanks.json", "\xEF\xBB\xBF\n " + saved);
    write_text("v2.json", as_version_two(saved));
    write_text("v1.json", as_version_one(saved));
    for (std::string other :
         {"old.json", "blanks.json", "bom.json", "bom_blanks.json", "v2.json", "v1.json"}) {
        // Each pair is run in both orders, since the saved catalog may be the old side or the new
        // one and each is to be read the same way.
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

// A comparison's output without the whole files' sizes and digests, which only a comparison with
// a saved catalog on a side compares.
std::string without_whole_file(const std::string& out, bool json) {
    // The file member may hold other differences too, so just the two whole-file members are taken
    // out, and the object itself only when nothing is left. The libraries compared here have no
    // end mark, so their own comparison has no file member and an empty one left behind would make
    // the strings differ.
    if (json) {
        rapidjson::Document d;
        d.Parse(out.data(), out.size());
        EXPECT_TRUE(d.HasMember("file")) << out;
        // EXPECT_TRUE does not leave the function, and looking up a missing member with d["file"]
        // is an assertion failure in RapidJSON, hence the return.
        if (!d.HasMember("file")) return out;
        d["file"].RemoveMember("bytes");
        d["file"].RemoveMember("digest");
        if (d["file"].ObjectEmpty()) d.RemoveMember("file");
        // The newline makes up for the one that parsing drops, and reformatted() adds the same.
        return written(d) + "\n";
    }
    // Drops the block's heading and the lines right behind it that are indented by six blanks,
    // which are its fields. The first line without that indent ends the block, so fields of later
    // blocks are kept.
    std::string kept;
    bool in_block = false;
    for (std::size_t at = 0; at < out.size();) {
        // `end` is the place behind the newline, so `line` includes it and the kept lines join up
        // unchanged. The text has to end with a newline, since the step to the next line relies on
        // finding one.
        std::size_t end = out.find('\n', at) + 1;
        std::string line = out.substr(at, end - at);
        at = end;
        if (line == "~ the whole file\n") {
            in_block = true;
            continue;
        }
        if (in_block && line.starts_with("      ")) continue;
        in_block = false;
        kept += line;
    }
    // If the heading is not found, nothing is dropped and the result equals the input. This makes
    // that a failure, as the missing file member is for JSON.
    EXPECT_NE(kept, out) << "no whole file's block";
    return kept;
}
// Gives the library comparison's JSON the same path through parser and writer that
// without_whole_file() takes, so a difference in layout can't pass for one in content. Text is
// compared as it is.
std::string reformatted(const std::string& out, bool json) {
    if (!json) return out;
    rapidjson::Document d;
    d.Parse(out.data(), out.size());
    return written(d) + "\n";
}

// The comparison of the two libraries is the measure. Putting a saved catalog in place of its
// library must give the same output once the file name is exchanged, the whole-file part removed
// and the seconds taken off.
TEST(diff_saved, a_saved_catalog_finds_what_its_library_would) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    fixture::write_library(dir.path() / "new.p22", new_version());
    write_text("old.json", saved_catalog("old.p22"));
    write_text("new.json", as_version_two(saved_catalog("new.p22")));
    for (const char* format : {"--format=json", "--format=text"}) {
        bool json = std::string(format) == "--format=json";
        auto libraries = run_cli({"--diff", format, "old.p22", "new.p22"});
        ASSERT_EQ(libraries.status, 1) << libraries.err;
        auto old_saved = run_cli({"--diff", format, "old.json", "new.p22"});
        EXPECT_EQ(old_saved.status, 1) << old_saved.err;
        // The same changes, and the whole files' besides, but the timestamps that show are in
        // their form with seconds.
        std::string expected = replaced(reformatted(libraries.out, json), "old.p22", "old.json");
        // Cutting ":00" before a closing quote turns "10:22:00" into "10:22". It would also
        // shorten a plain time such as "08:00", so it is applied to both strings, where it has the
        // same effect.
        EXPECT_EQ(replaced(without_whole_file(old_saved.out, json), ":00\"", "\""),
                  replaced(expected, ":00\"", "\""));
        // Here the changed library is the saved side and comes first, so the measure is the
        // library comparison in reverse order, not `libraries` from above.
        auto new_saved = run_cli({"--diff", format, "new.json", "old.p22"});
        auto reversed = run_cli({"--diff", format, "new.p22", "old.p22"});
        EXPECT_EQ(new_saved.status, 1) << new_saved.err;
        EXPECT_EQ(replaced(without_whole_file(new_saved.out, json), ":00\"", "\""),
                  replaced(replaced(reformatted(reversed.out, json), "new.p22", "new.json"),
                           ":00\"", "\""));
    }
    auto json = run_cli({"--diff", "--format=json", "old.json", "new.p22"});
    EXPECT_EQ(link_fixture::schema_errors(json.out, "diff.schema.json"), "");
    // MAIN is 1.0 in old_version() and gets version_minor 1 in new_version(). The search is in the
    // tool's raw output, so it also expects JSON without blanks.
    EXPECT_NE(json.out.find("\"version\":{\"old\":\"1.0\",\"new\":\"1.1\"}"), std::string::npos)
        << json.out;
}

// A saved catalog of a library, edited one way at a time: every field its version has is
// compared (a decoded part alone too, where its whole still agrees), the file's size and digest
// with them, and a member it lacks is named as an error, never taken for the same.
TEST(diff_saved, every_field_of_its_version_is_compared) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "old.p22", old_version());
    const std::string saved = saved_catalog("old.p22");
    using edit = void (*)(rapidjson::Document&);
    // These helpers are static so that the edits can use them without capturing: `edit` is a plain
    // function pointer, and only a lambda without captures converts to one.
    static auto set_text = [](rapidjson::Document& d, rapidjson::Value& v, const char* text) {
        v.SetString(text, d.GetAllocator());
    };
    static auto plus_one = [](rapidjson::Value& v) { v.SetInt(v.GetInt() + 1); };
    // The written return type keeps this a reference, so an edit lands in the document itself. The
    // module is MAIN, the first of old_version().
    static auto first = [](rapidjson::Document& d) -> rapidjson::Value& {
        return d["files"][0]["modules"][0];
    };
    struct {
        std::string what;
        edit change;
        // 0 for no difference, 1 for a difference, 2 for a document that is refused. With 2,
        // `field` is a piece of the error message, which gives the place in the document and what
        // is wrong there.
        int status;
        std::string field; // a module's (changed[0].fields) or, after "file.", the file's
    } cases[] = {
        {"unedited", [](rapidjson::Document&) {}, 0, ""},
        {"source_date",
         [](rapidjson::Document& d) { set_text(d, first(d)["source_date"], "1999-01-02"); }, 1,
         "source_date"},
        {"source_time",
         [](rapidjson::Document& d) { set_text(d, first(d)["source_time"], "23:59"); }, 1,
         "source_time"},
        {"object_date",
         [](rapidjson::Document& d) { set_text(d, first(d)["object_date"], "1999-01-02"); }, 1,
         "object_date"},
        {"object_time",
         [](rapidjson::Document& d) { set_text(d, first(d)["object_time"], "00:01"); }, 1,
         "object_time"},
        {"version_major", [](rapidjson::Document& d) { plus_one(first(d)["version_major"]); }, 1,
         "version_major"},
        {"version_minor", [](rapidjson::Document& d) { plus_one(first(d)["version_minor"]); }, 1,
         "version_minor"},
        {"compiler_id", [](rapidjson::Document& d) { plus_one(first(d)["compiler_id"]); }, 1,
         "compiler_id"},
        {"release_major", [](rapidjson::Document& d) { plus_one(first(d)["release_major"]); }, 1,
         "release_major"},
        {"release_minor", [](rapidjson::Document& d) { plus_one(first(d)["release_minor"]); }, 1,
         "release_minor"},
        {"a word of raw", [](rapidjson::Document& d) { plus_one(first(d)["raw"]["appetit"]); }, 1,
         "raw"},
        {"a whole and its part: the whole shows",
         [](rapidjson::Document& d) {
             // Both the whole and one of its parts now differ from the library, yet the check
             // below allows a single field: the part is not reported beside its whole.
             set_text(d, first(d)["version"], "9.0");
             first(d)["version_major"].SetInt(9);
         },
         1, "version"},
        {"the file's digest",
         [](rapidjson::Document& d) {
             // The new first digit differs from the old one whatever that was: '0' becomes '1' and
             // anything else '0'. The length stays the same, so the value changes but not its
             // form.
             std::string text = d["files"][0]["digest"].GetString();
             text[0] = text[0] == '0' ? '1' : '0';
             d["files"][0]["digest"].SetString(
                 text.data(), static_cast<rapidjson::SizeType>(text.size()), d.GetAllocator());
         },
         1, "file.digest"},
        {"the file's bytes", [](rapidjson::Document& d) { plus_one(d["files"][0]["bytes"]); }, 1,
         "file.bytes"},
        {"trailing_bytes",
         [](rapidjson::Document& d) { plus_one(d["files"][0]["trailing_bytes"]); }, 1,
         "file.trailing_bytes"},
        {"a module without source_date",
         [](rapidjson::Document& d) { d["files"][0]["modules"][2].RemoveMember("source_date"); }, 2,
         "modules[2]: no member source_date"},
        {"a module without entry_digest",
         [](rapidjson::Document& d) { d["files"][0]["modules"][5].RemoveMember("entry_digest"); },
         2, "modules[5]: no member entry_digest"},
        {"a module without raw", [](rapidjson::Document& d) { first(d).RemoveMember("raw"); }, 2,
         "modules[0]: no member raw"},
        {"modules of a name and an entry_start alone",
         [](rapidjson::Document& d) {
             // AddMember moves the two values out of the module and the assignment moves the new
             // object in, so the old members are gone afterwards. The message names the first
             // member missed, nr of modules[0], not all of them.
             for (auto& m : d["files"][0]["modules"].GetArray()) {
                 rapidjson::Value kept(rapidjson::kObjectType);
                 kept.AddMember("name", m["name"], d.GetAllocator());
                 kept.AddMember("entry_start", m["entry_start"], d.GetAllocator());
                 m = kept;
             }
         },
         2, "modules[0]: no member nr"},
        {"a file without its digest",
         [](rapidjson::Document& d) { d["files"][0].RemoveMember("digest"); }, 2,
         "files[0]: no member digest"},
        {"a file without its modules",
         [](rapidjson::Document& d) { d["files"][0].RemoveMember("modules"); }, 2,
         "files[0]: no member modules"},
        {"a member twice",
         [](rapidjson::Document& d) { first(d).AddMember("size", 1, d.GetAllocator()); }, 2,
         "modules[0]: member size twice"},
        {"1e26 in an integer field",
         [](rapidjson::Document& d) { first(d)["version_major"].SetDouble(1e26); }, 2,
         "modules[0].version_major: a number too large"},
        {"2^64 - 1 in an integer field",
         [](rapidjson::Document& d) { first(d)["size"].SetUint64(~std::uint64_t{0}); }, 2,
         "modules[0].size: a number too large"},
        {"1e26 in a parameter's size",
         [](rapidjson::Document& d) {
             // A list of one parameter that has just a size. The number sits deeper than in the
             // cases above, but the message gives the place as the module's params. PushBack and
             // the assignment move, so `param` and `list` are empty afterwards.
             rapidjson::Value param(rapidjson::kObjectType), list(rapidjson::kArrayType);
             param.AddMember("size", 1e26, d.GetAllocator());
             list.PushBack(param, d.GetAllocator());
             first(d)["params"] = list;
         },
         2, "modules[0].params: a number too large"},
        {"a fraction in an integer field",
         [](rapidjson::Document& d) { first(d)["size"].SetDouble(1.5); }, 2,
         "modules[0].size: a number that is not an integer"},
        {"an integer written with an exponent",
         [](rapidjson::Document& d) { first(d)["size"].SetDouble(first(d)["size"].GetInt()); }, 0,
         ""},
        {"1e26 in the file's bytes",
         [](rapidjson::Document& d) { d["files"][0]["bytes"].SetDouble(1e26); }, 2,
         "files[0].bytes: a number too large"},
        {"1e26 in a member not compared, passed over",
         [](rapidjson::Document& d) {
             // The same number that is refused in version_major is accepted here: a member the
             // comparison does not know is skipped without a look at its value.
             first(d).AddMember("not_yet_known", 1e26, d.GetAllocator());
         },
         0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsed anew for each case, so that one edit does not carry over into the next.
        rapidjson::Document d;
        d.Parse(saved.data(), saved.size());
        c.change(d);
        // The writer puts out whatever the edit left. AddMember does not look for a name already
        // there, so the case with a second size really has the member twice in the file.
        write_text("edited.json", written(d));
        for (const auto& [a, b] :
             {std::pair{"edited.json", "old.p22"}, {"old.p22", "edited.json"}}) {
            auto run = run_cli({"--diff", "--format=json", a, b});
            ASSERT_EQ(run.status, c.status) << a << " " << b << " " << run.out << run.err;
            // A refused document gives no output at all and exactly one line of error, whichever
            // side it is on. There is nothing to parse, so the case ends here.
            if (c.status == 2) {
                EXPECT_EQ(run.out, "");
                EXPECT_NE(run.err.find("edited.json: not a saved catalog of one file: "),
                          std::string::npos)
                    << run.err;
                EXPECT_NE(run.err.find(c.field), std::string::npos) << run.err;
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
                continue;
            }
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(link_fixture::schema_errors(run.out, "diff.schema.json"), "");
            rapidjson::Document diff;
            diff.Parse(run.out.data(), run.out.size());
            if (c.status == 0) {
                EXPECT_EQ(diff["changed"].Size(), 0u) << run.out;
                EXPECT_FALSE(diff.HasMember("file")) << run.out;
                continue;
            }
            // substr(5) takes off "file.", leaving the member's name. One member and no changed
            // module show that the edit is reported once and in the right place.
            if (c.field.starts_with("file.")) {
                EXPECT_EQ(diff["changed"].Size(), 0u) << run.out;
                ASSERT_TRUE(diff.HasMember("file")) << run.out;
                EXPECT_EQ(diff["file"].MemberCount(), 1u) << run.out;
                EXPECT_TRUE(diff["file"].HasMember(c.field.substr(5).c_str())) << run.out;
                continue;
            }
            // An assertion, because changed[0] below needs an element. One module with one field
            // proves that the edit did not spill over into other fields derived from it.
            ASSERT_EQ(diff["changed"].Size(), 1u) << run.out;
            const auto& fields = diff["changed"][0]["fields"];
            EXPECT_EQ(fields.MemberCount(), 1u) << run.out;
            EXPECT_TRUE(fields.HasMember(c.field.c_str())) << run.out;
            // The file's digest is of the library, which the edit left as it was.
            EXPECT_FALSE(diff.HasMember("file")) << run.out;
        }
    }
}

TEST(diff_saved, a_document_that_is_no_saved_catalog_of_one_file_is_a_usage_error) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "a.p22", old_version());
    fixture::write_library(dir.path() / "b.p22", new_version());
    std::string two = saved_catalog("a.p22");
    {
        auto run = run_cli({"--format=json", "a.p22", "b.p22"});
        two = run.out;
    }
    std::string one = saved_catalog("a.p22");
    // JSON Lines is one object per line, so the stream as a whole is not a single JSON document.
    auto jsonl = run_cli({"--format=jsonl", "a.p22"});
    std::string with_error = replaced(one, "\"error\":null", "\"error\":{\"code\":1}");
    // A parameter list nested as deep as the reader takes, and one nested far deeper: 60 KB of
    // '[' that once took the reader's stack with it.
    auto nested = [&](std::size_t levels) {
        std::string text = one;
        // The 9 is the length of "params": with its quotes and colon, so `at` is at the list's
        // opening bracket. `end` is just behind the bracket that closes it, and everything between
        // is replaced by `levels` empty lists inside one another.
        std::size_t at = text.find("\"params\":") + 9;
        std::size_t end = text.find("],", at) + 1;
        return text.substr(0, at) + std::string(levels, '[') + std::string(levels, ']') +
               text.substr(end);
    };
    // Five levels are open before the list starts: the document, files, its first element, modules
    // and its first element. With 59 more the depth is exactly 64, which is still read; the first
    // case below has 60 and so 65.
    std::string deepest = nested(64 - 5);
    {
        // At the limit the document is read and compared like any other: status 1, because the
        // nested list differs from the library's parameters, and the old side shows it as it was
        // given.
        write_text("deepest.json", deepest);
        auto run = run_cli({"--diff", "--format=json", "deepest.json", "a.p22"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.out.find("\"params\":{\"old\":[[[["), std::string::npos) << run.out;
    }
    struct {
        // `says`, where a case gives it, is a piece that the error message must contain. The other
        // cases are held to the status, the single line and the file's name.
        std::string what, text, says = "";
    } cases[] = {
        {"nested deeper than the reader takes", nested(64 - 4), "nested deeper than 64 levels"},
        {"nested 30,000 levels", nested(30000), "nested deeper than 64 levels"},
        {"two files", two},
        {"a wrong format", replaced(one, "rizizazi-catalog", "rizizazi-xref")},
        {"a later version", replaced(one, "\"version\":2,", "\"version\":3,")},
        {"broken JSON", one.substr(0, one.size() / 2)},
        {"a JSON Lines stream", jsonl.out},
        {"a file not read whole", with_error},
        {"not an object", "{\"format\":\"rizizazi-catalog\",\"version\":1,\"files\":[7]}"},
    };
    for (const auto& c : cases) {
        write_text("saved.json", c.text);
        // The other side is a library that can be read, so the refusal must come from saved.json,
        // and the message has to name it in both orders.
        for (const auto& [a, b] : {std::pair{"saved.json", "a.p22"}, {"a.p22", "saved.json"}}) {
            auto run = run_cli({"--diff", "--format=json", a, b});
            EXPECT_EQ(run.status, 2) << c.what << run.out;
            EXPECT_EQ(run.out, "") << c.what;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << run.err;
            EXPECT_NE(run.err.find("saved.json: "), std::string::npos) << c.what << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << run.err;
        }
    }
}
} // namespace
