// Every field of every module, in JSON, JSON Lines and CSV, checked against the library that was
// built for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <rapidjson/document.h>
#include <string>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "catalog_harness.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"

namespace {
using catalog_fixture::run_cli;
using fixture::pack_date;
using fixture::pack_time;

// One parameter as the catalog should print it. Cases fill it by position, so the order kind,
// class, size matters: the built pair {5, 4} is expected back as {"var", "pointer", 4}.
struct param_seen {
    std::string kind, param_class;
    unsigned size;
};
// The counts stand in the reverse order of the builder's externals: an external built with
// .nparams = 3 and .uses = 4 is written here as {"POSTITEM", 4, 3}. Swapping them would still
// compile.
struct external_seen {
    std::string name;
    unsigned uses, nparams;
};

// What the catalog must say of one built entry, written out by hand.
struct expected {
    // The input side of a case. Sizes, digests, entry starts and raw words are worked out from it,
    // so only the translated values below it are written by hand.
    fixture::module_entry built{};
    std::optional<std::string> kind{}; // none: the work number
    std::optional<std::string> name{}; // as UTF-8
    // The joined stamps, set only when date and time together make a moment. The case stamped
    // 1999-12-31 with 24:00 keeps both parts and still expects no source. An unset value means
    // null in JSON and an empty column in CSV.
    std::optional<std::string> source{}, object{};
    // The stamps' parts: a date where the word names a calendar day, a time as stored.
    std::optional<std::string> source_date{}, source_time{}, object_date{}, object_time{};
    // Only the JSON forms are checked for this, as the CSV header has no such column. The SUM case
    // is the one that expects false; the DATA case has a third argument of 3 in its object time
    // too and still expects true.
    bool time_mark_ok = true;
    std::optional<std::string> version{}, compiler{}, release{};
    // Unset and empty differ: unset expects null, for a list that is not read, while an empty
    // vector expects an array with no elements. The CSV test does not use it and checks the stored
    // count instead.
    std::optional<std::vector<param_seen>> params{};
    std::vector<external_seen> externals{};
    std::vector<std::string> warning_words{};  // each must be in its own warning, in order
    std::vector<std::string> stamp_warnings{}; // behind those, in a library and an image alike
};

// Makes a repeatable pattern, so that a digest can be worked out again from the same case. Values
// wrap at 256: code_of(100, 3) starts 3, 10, 17, reaches 255 at index 36 and goes on with 6.
std::vector<std::uint8_t> code_of(int count, int seed) {
    std::vector<std::uint8_t> code;
    for (int i = 0; i < count; ++i)
        code.push_back(static_cast<std::uint8_t>(seed + 7 * i));
    return code;
}

// The cases shared by the three parameterised tests, once as a library and once as an image. Their
// order is the order of the entries in the file, so it fixes each module's number and start; a
// case put in the middle moves the starts of those behind it. Designated initializers must keep
// the order in which the members are declared.
std::vector<expected> table() {
    std::vector<expected> cases;
    // The first case fills nearly every member with a distinct value, so that two swapped fields
    // show up. Its second external has 4001 uses, which is where the expected warning comes from.
    cases.push_back({.built = {.work = 1,
                               .name = "LEDGER",
                               .entry_aux = 3,
                               .entry = 16,
                               .except_aux = 1,
                               .except = 100,
                               .appetit = 256,
                               .offset = 7,
                               .source_date = pack_date(1991, 3, 14),
                               .source_time = pack_time(10, 22),
                               .version_major = 2,
                               .version_minor = 1,
                               .compiler_id = 1,
                               .release_major = 3,
                               .release_minor = 42,
                               .params = {{5, 4}, {106, 12}, {47, 8}, {200, 2}},
                               .object_date = pack_date(1991, 3, 15),
                               .object_time = pack_time(8, 5),
                               .code = code_of(100, 3),
                               .externals = {{.name = "POSTITEM", .nparams = 3, .uses = 4},
                                             {.name = "ROUNDCT", .nparams = 0, .uses = 4001}},
                               .tail_count = 2},
                     .kind = "PROGRAM",
                     .name = "LEDGER",
                     .source = "1991-03-14T10:22:00",
                     .object = "1991-03-15T08:05:00",
                     .source_date = "1991-03-14",
                     .source_time = "10:22",
                     .object_date = "1991-03-15",
                     .object_time = "08:05",
                     .version = "2.1",
                     .compiler = "KD0341",
                     .release = "3.42",
                     .params = std::vector<param_seen>{{"var", "pointer", 4},
                                                       {"inspect", "pointer", 12},
                                                       {"result", "class_11", 8},
                                                       {"**", "class_25", 2}},
                     .externals = {{"POSTITEM", 4, 3}, {"ROUNDCT", 4001, 0}},
                     .warning_words = {"4001"}});
    // A DATA module: its object stamp is entry_aux and entry, and its time mark is never flagged.
    cases.push_back({.built = {.work = 6,
                               .name = "RATETAB",
                               .entry_aux = pack_date(2000, 2, 29),
                               .entry = pack_time(23, 59),
                               .source_date = pack_date(1900, 2, 29),
                               .version_major = 255,
                               .version_minor = 255,
                               .compiler_id = 7,
                               .release_major = 31,
                               .release_minor = 255,
                               .object_date = pack_date(1993, 1, 1),
                               .object_time = pack_time(1, 1, 3),
                               .code = {}},
                     .kind = "DATA",
                     .name = "RATETAB",
                     .source = std::nullopt,
                     .object = "2000-02-29T23:59:00",
                     .source_time = "00:00",
                     .object_date = "2000-02-29",
                     .object_time = "23:59",
                     .version = "255.255",
                     .compiler = "pack 7",
                     .release = "31.255",
                     .params = std::vector<param_seen>{},
                     .stamp_warnings = {"source date 1900.02.29 is not a calendar day"}});
    // A SUM entry holds only its first five words.
    cases.push_back({.built = {.work = 0,
                               .object_date = pack_date(1993, 2, 12),
                               .object_time = pack_time(9, 0, 3),
                               .code = code_of(6, 1),
                               .externals = {{.name = "X", .nparams = 1, .uses = 1}}},
                     .kind = "SUM",
                     .object = "1993-02-12T09:00:00",
                     .object_date = "1993-02-12",
                     .object_time = "09:00",
                     .time_mark_ok = false,
                     .externals = {{"X", 1, 1}}});
    // No kind word; bytes outside printable ASCII in the name; times and dates that are no
    // moment; a parameter list that the PARAMS report would stop on.
    cases.push_back({.built = {.work = 9,
                               .name = std::string("A\x01\xe9\"\\", 5),
                               .source_date = pack_date(1999, 12, 31),
                               .source_time = pack_time(24, 0),
                               .nparams = 31,
                               .object_date = pack_date(2001, 13, 1),
                               .object_time = pack_time(0, 0),
                               .code = code_of(2, 9),
                               .externals = {{.name = std::string("\x7f#Z", 3), .uses = 0}}},
                     .name = std::string("A\x01\xc3\xa9\"\\"),
                     .source = std::nullopt,
                     .object = std::nullopt,
                     .source_date = "1999-12-31",
                     .source_time = "24:00",
                     .object_time = "00:00",
                     .version = "1.0",
                     .compiler = "no id.",
                     .release = "0.0",
                     .params = std::nullopt,
                     .externals = {{"\x7f", 0, 0}},
                     .stamp_warnings = {"source time 24:00 is not a time of day",
                                        "object date 2001.13.01 is not a calendar day"}});
    // A parameter count that des_length has no room for: the PARAMS report would find the entry
    // damaged, so the list is not read; the walk goes on by des_length.
    cases.push_back({.built = {.work = 2,
                               .name = "TWELVECHARSX",
                               .source_date = pack_date(2027, 12, 31),
                               .source_time = pack_time(0, 59),
                               .nparams = 2,
                               .object_date = pack_date(1900, 1, 1),
                               .object_time = pack_time(0, 0),
                               .code = code_of(700, 5)},
                     .kind = "PROCEDURE",
                     .name = "TWELVECHARSX",
                     .source = "2027-12-31T00:59:00",
                     .object = "1900-01-01T00:00:00",
                     .source_date = "2027-12-31",
                     .source_time = "00:59",
                     .object_date = "1900-01-01",
                     .object_time = "00:00",
                     .version = "1.0",
                     .compiler = "no id.",
                     .release = "0.0",
                     .params = std::nullopt});
    // A descriptor length the report warns about, with a list of exactly 30 parameters.
    expected big{.built = {.work = 3,
                           .name = "BIG",
                           .des_length = 32001,
                           .object_date = pack_date(1950, 6, 15),
                           .object_time = pack_time(12, 30),
                           .code = code_of(3, 2)},
                 .kind = "FUNCTION",
                 .name = "BIG",
                 .source = std::nullopt,
                 .object = "1950-06-15T12:30:00",
                 .source_time = "00:00",
                 .object_date = "1950-06-15",
                 .object_time = "12:30",
                 .version = "1.0",
                 .compiler = "no id.",
                 .release = "0.0",
                 .params = std::vector<param_seen>{},
                 .warning_words = {"32001"},
                 .stamp_warnings = {"source date 1900.00.00 is not a calendar day"}};
    // Fills the built list and the expected list from the same index, which keeps them in step.
    // The codes run 32, 33, 34, 35 and round again beside "*", "var", "value", "result"; the last,
    // at i = 29, is 33 and "var". Thirty is still read, while the case above with a count of 31
    // expects null.
    for (int i = 0; i < 30; ++i) {
        big.built.params.push_back({static_cast<std::uint16_t>(32 + i % 4), 2});
        const char* kinds[] = {"*", "var", "value", "result"};
        // The arrow needs params to hold a vector already, which is why the initializer above
        // gives it an empty one instead of leaving it unset.
        big.params->push_back({kinds[i % 4], "simple", 2});
    }
    // The table takes a copy, so the case must be complete before this point; later changes to big
    // would not reach it.
    cases.push_back(big);
    return cases;
}

// Gives the digest text the catalog is compared with, for a code area, an entry or a whole file.
// The canonical form fixes the byte order, so the text is the same on any host. No bytes at all
// still give a digest, which is what the DATA case with its empty code expects.
std::string digest_of(const std::vector<std::uint8_t>& code) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(code.data(), code.size()));
    std::string text;
    for (unsigned char b : canonical.digest) {
        // Two digits and the terminating zero. The padding in the format keeps a byte such as 5 as
        // "05", so the text is 32 characters long for any hash.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// Works out where each entry begins by adding up the built sizes: the first is at 0, the next at
// the size of the first, with nothing between entries. The image flag must be the one the file is
// written with, because it is passed on to the builder that yields those sizes.
std::vector<std::int64_t> entry_starts(const std::vector<expected>& cases, bool image) {
    std::vector<std::int64_t> starts;
    std::int64_t at = 0;
    for (const expected& e : cases) {
        // The position is stored before the entry's own size is added; the other way round would
        // give ends instead of starts.
        starts.push_back(at);
        at += static_cast<std::int64_t>(fixture::entry_bytes(e.built, image).size());
    }
    return starts;
}

// Turns the cases into what the builder writes, in table order. The tests call it again to work
// out the expected length and digest of the file, so it must give the same library each time for
// the same arguments.
fixture::library library_of(const std::vector<expected>& cases, bool image) {
    fixture::library lib;
    lib.image = image;
    for (const expected& e : cases)
        lib.entries.push_back(e.built);
    return lib;
}

// Compares a text member that may be null. An unset want demands null, so an empty string in its
// place fails. A failed assertion leaves only this helper, and the caller goes on to its next
// field.
void expect_string(const rapidjson::Value& v, const std::optional<std::string>& want,
                   const char* what) {
    if (!want) {
        EXPECT_TRUE(v.IsNull()) << what;
        return;
    }
    // The type is asserted first because rapidjson must not be asked for the text of a value that
    // is not a string.
    ASSERT_TRUE(v.IsString()) << what;
    // The length is passed on so that a zero byte inside the text would be compared and not cut it
    // short.
    EXPECT_EQ(std::string(v.GetString(), v.GetStringLength()), *want) << what;
}

// Checks a number either on the module itself or in its raw object. When held is false the member
// must still be there, but null, and want is not looked at. Presence is asserted first because
// rapidjson does not allow indexing by a name that is missing.
void expect_word(const rapidjson::Value& raw, const char* key, unsigned want, bool held) {
    ASSERT_TRUE(raw.HasMember(key)) << key;
    if (!held) {
        EXPECT_TRUE(raw[key].IsNull()) << key;
        return;
    }
    ASSERT_TRUE(raw[key].IsUint()) << key;
    EXPECT_EQ(raw[key].GetUint(), want) << key;
}

// Checks one module in full, both from the JSON document and from a JSON Lines record, which is
// why it does not look at the record word or the path. Here nr counts from 1 and start comes from
// entry_starts. A failed assertion ends the checks of this module only.
void expect_module(const rapidjson::Value& m, const expected& e, std::uint64_t nr,
                   std::int64_t start, bool image) {
    const fixture::module_entry& b = e.built;
    // Work number 0 is the SUM entry, for which most descriptor words are absent. This flag is
    // handed to expect_word for those, so that they must be null and not the builder's defaults.
    bool named = b.work != 0;
    EXPECT_EQ(m["nr"].GetUint64(), nr);
    EXPECT_EQ(m["entry_start"].GetInt64(), start);
    // A work number with a kind word gives a string, another gives the bare number: the case with
    // work 9 expects 9 here, not "9".
    if (e.kind) {
        expect_string(m["kind"], e.kind, "kind");
    } else {
        EXPECT_EQ(m["kind"].GetUint(), b.work);
    }
    // The expected name is UTF-8 whatever the built bytes were: the built byte e9 comes back as
    // the two bytes c3 a9.
    expect_string(m["name"], e.name, "name");
    // The size covers the descriptor and the code only. The externals are not added in, so it is
    // not the distance to the next entry.
    EXPECT_EQ(m["size"].GetInt64(), fixture::descriptor_length(b) + fixture::code_length(b));
    expect_string(m["source_date"], e.source_date, "source_date");
    expect_string(m["source_time"], e.source_time, "source_time");
    expect_string(m["source"], e.source, "source");
    expect_string(m["object_date"], e.object_date, "object_date");
    expect_string(m["object_time"], e.object_time, "object_time");
    expect_string(m["object"], e.object, "object");
    EXPECT_EQ(m["time_mark_ok"].GetBool(), e.time_mark_ok);
    expect_string(m["version"], e.version, "version");
    expect_string(m["compiler"], e.compiler, "compiler");
    expect_string(m["release"], e.release, "release");
    // The numbers beside the texts, as the descriptor holds them; a SUM entry holds none.
    expect_word(m, "version_major", b.version_major, named);
    expect_word(m, "version_minor", b.version_minor, named);
    expect_word(m, "compiler_id", b.compiler_id, named);
    expect_word(m, "release_major", b.release_major, named);
    expect_word(m, "release_minor", b.release_minor, named);
    if (!e.params) {
        EXPECT_TRUE(m["params"].IsNull());
    } else {
        ASSERT_TRUE(m["params"].IsArray());
        // Equal sizes are asserted before the loop, since the expected vector is indexed without a
        // check of its own.
        ASSERT_EQ(m["params"].Size(), e.params->size());
        for (rapidjson::SizeType i = 0; i < m["params"].Size(); ++i) {
            const rapidjson::Value& p = m["params"][i];
            EXPECT_EQ(std::string(p["kind"].GetString()), (*e.params)[i].kind) << i;
            EXPECT_EQ(std::string(p["class"].GetString()), (*e.params)[i].param_class) << i;
            EXPECT_EQ(p["size"].GetUint(), (*e.params)[i].size) << i;
        }
    }
    // An image must show null for both members, whatever externals the case was built with. In a
    // library an entry without externals must show an empty array instead.
    if (image) {
        EXPECT_TRUE(m["externals"].IsNull());
        EXPECT_TRUE(m["tail_count"].IsNull());
    } else {
        ASSERT_TRUE(m["externals"].IsArray());
        ASSERT_EQ(m["externals"].Size(), e.externals.size());
        for (rapidjson::SizeType i = 0; i < m["externals"].Size(); ++i) {
            const rapidjson::Value& x = m["externals"][i];
            // The built name can be longer than the one expected: 7f, '#', 'Z' comes back as 7f
            // alone.
            EXPECT_EQ(std::string(x["name"].GetString(), x["name"].GetStringLength()),
                      e.externals[i].name);
            EXPECT_EQ(x["uses"].GetUint(), e.externals[i].uses);
            EXPECT_EQ(x["nparams"].GetUint(), e.externals[i].nparams);
        }
        EXPECT_EQ(m["tail_count"].GetUint(), b.tail_count);
    }
    // Here the digest is of the code bytes alone, while entry_digest below covers the whole entry
    // as written and so has to be given the image flag.
    EXPECT_EQ(std::string(m["code_digest"].GetString()), digest_of(b.code));
    EXPECT_EQ(std::string(m["entry_digest"].GetString()),
              digest_of(fixture::entry_bytes(b, image)));
    const rapidjson::Value& warnings = m["warnings"];
    // An image has no externals to warn of.
    std::vector<std::string> words = e.warning_words;
    // The words are kept or dropped together: LEDGER's 4001 comes from an external and goes in an
    // image, BIG's 32001 comes from its set descriptor length and stays. A new case should
    // therefore not mix the two sorts in warning_words.
    if (image && !e.built.des_length) words.clear();
    words.insert(words.end(), e.stamp_warnings.begin(), e.stamp_warnings.end());
    // The count must match exactly, so an unexpected warning fails too. The loop then looks for
    // each fragment in the warning at the same place: BIG expects 32001 first and its source date
    // second.
    ASSERT_EQ(warnings.Size(), words.size());
    for (rapidjson::SizeType i = 0; i < warnings.Size(); ++i)
        EXPECT_NE(std::string(warnings[i].GetString()).find(words[i]), std::string::npos);
    const rapidjson::Value& raw = m["raw"];
    // Matches the 21 checks below. A member added to the raw object fails here until it has a
    // check of its own.
    ASSERT_EQ(raw.MemberCount(), 21u);
    fixture::code_geometry g = fixture::geometry(b);
    expect_word(raw, "des_length", fixture::descriptor_length(b), true);
    expect_word(raw, "pages", g.pages, true);
    expect_word(raw, "pagesize", g.pagesize, true);
    expect_word(raw, "last", g.last, true);
    expect_word(raw, "work", b.work, true);
    expect_word(raw, "entry_aux", b.entry_aux, named);
    expect_word(raw, "entry", b.entry, named);
    expect_word(raw, "except_aux", b.except_aux, named);
    expect_word(raw, "except", b.except, named);
    expect_word(raw, "appetit", b.appetit, named);
    expect_word(raw, "offset", b.offset, named);
    expect_word(raw, "source_date", b.source_date, named);
    expect_word(raw, "source_time", b.source_time, named);
    expect_word(raw, "version_major", b.version_major, named);
    expect_word(raw, "version_minor", b.version_minor, named);
    expect_word(raw, "compiler_id", b.compiler_id, named);
    expect_word(raw, "release_major", b.release_major, named);
    expect_word(raw, "release_minor", b.release_minor, named);
    // A count set by the case wins over the length of its list: the entry with nparams 31 and no
    // parameters must show 31 here although its params is null, and LEDGER, which sets none, shows
    // 4.
    expect_word(raw, "nparams", b.nparams.value_or(static_cast<std::uint16_t>(b.params.size())),
                named);
    // These are the words as stored, and a SUM entry holds them too. For the DATA case they are
    // the 1993 stamp, while the module's object_date checked above is the 2000 one taken from
    // entry_aux.
    expect_word(raw, "object_date", b.object_date, true);
    expect_word(raw, "object_time", b.object_time, true);
}

// A parse error is reported with the text, but the document is returned all the same: a fatal
// assertion cannot be used in a function that returns a value.
rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

// The parameter says whether the cases are written as an image (true) or as a library (false).
class catalog_fields : public ::testing::TestWithParam<bool> {};

TEST_P(catalog_fields, json_document_holds_every_field_as_built) {
    bool image = GetParam();
    fixture::temp_dir dir;
    std::vector<expected> cases = table();
    // The image's extension is in capitals here and in small letters in the JSON Lines test, so
    // both spellings are run.
    std::string name = image ? "fields.B22" : "fields.p22";
    fixture::write_library(dir.path() / name, library_of(cases, image));
    auto run = run_cli({"--format=json", name});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The output is held against the schema before its members are read. The second argument tells
    // a single document (false) from JSON Lines (true).
    EXPECT_EQ(catalog_fixture::schema_errors(run.out, false), "");
    rapidjson::Document doc = parsed(run.out);
    ASSERT_TRUE(doc.IsObject());
    EXPECT_STREQ(doc["format"].GetString(), "rizizazi-catalog");
    EXPECT_EQ(doc["version"].GetInt(), 2);
    ASSERT_EQ(doc["files"].Size(), 1u);
    const rapidjson::Value& file = doc["files"][0];
    EXPECT_EQ(std::string(file["path"].GetString()), name);
    EXPECT_TRUE(file["path_hex"].IsNull());
    EXPECT_STREQ(file["kind"].GetString(), image ? "image" : "library");
    EXPECT_EQ(file["bytes"].GetInt64(),
              static_cast<std::int64_t>(fixture::library_bytes(library_of(cases, image)).size()));
    // Only the length is checked, since the file has just been written and its time differs from
    // run to run.
    EXPECT_EQ(std::string(file["modified"].GetString()).size(), 20u);
    EXPECT_EQ(std::string(file["digest"].GetString()),
              digest_of(fixture::library_bytes(library_of(cases, image))));
    EXPECT_TRUE(file["error"].IsNull());
    const rapidjson::Value& modules = file["modules"];
    ASSERT_EQ(modules.Size(), cases.size());
    std::vector<std::int64_t> starts = entry_starts(cases, image);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("module " + std::to_string(i + 1));
        expect_module(modules[static_cast<rapidjson::SizeType>(i)], cases[i], i + 1, starts[i],
                      image);
    }
}

TEST_P(catalog_fields, json_lines_hold_the_same_records_with_their_path) {
    bool image = GetParam();
    fixture::temp_dir dir;
    std::vector<expected> cases = table();
    std::string name = image ? "lines.b22" : "lines.p22";
    fixture::write_library(dir.path() / name, library_of(cases, image));
    auto run = run_cli({"--format=jsonl", name});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(catalog_fixture::schema_errors(run.out, true), "");
    std::vector<std::string> lines;
    // Cuts the output at its newlines. Asserting that each one is found makes an unfinished last
    // line fail, and keeps the end of the text from being used as a position.
    for (std::size_t at = 0; at < run.out.size();) {
        std::size_t end = run.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "every record ends its line";
        lines.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    // One file record comes before the modules and one end record after them, so the six cases
    // give eight lines.
    ASSERT_EQ(lines.size(), cases.size() + 2);
    // Compared as text, not parsed, which fixes the order and spacing of the members as well as
    // the counts.
    EXPECT_EQ(lines.back(), "{\"record\":\"end\",\"format\":\"rizizazi-catalog\",\"version\":2,"
                            "\"files\":1,\"modules\":" +
                                std::to_string(cases.size()) + ",\"complete\":true}");
    rapidjson::Document file = parsed(lines[0]);
    EXPECT_STREQ(file["record"].GetString(), "file");
    // The modules follow as lines of their own, so the file record must hold neither them nor the
    // error that the document form has.
    EXPECT_FALSE(file.HasMember("modules"));
    EXPECT_FALSE(file.HasMember("error"));
    std::vector<std::int64_t> starts = entry_starts(cases, image);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("module " + std::to_string(i + 1));
        rapidjson::Document m = parsed(lines[i + 1]);
        EXPECT_STREQ(m["record"].GetString(), "module");
        EXPECT_EQ(std::string(m["path"].GetString()), name);
        expect_module(m, cases[i], i + 1, starts[i], image);
    }
}

TEST_P(catalog_fields, csv_rows_hold_the_listed_columns) {
    bool image = GetParam();
    fixture::temp_dir dir;
    std::vector<expected> cases = table();
    // The comma and the space in the name make the path a field that has to be quoted; the first
    // column must still read back as this name.
    std::string name = image ? "rows, one.B22" : "rows, one.p22";
    fixture::write_library(dir.path() / name, library_of(cases, image));
    auto run = run_cli({"--format=csv", name});
    ASSERT_EQ(run.status, 0) << run.err;
    auto rows = catalog_fixture::csv_fields(run.out);
    // The header takes one row, so the row of case i is at i + 1.
    ASSERT_EQ(rows.size(), cases.size() + 1);
    const std::vector<std::string> header = {
        "path",        "nr",          "entry_start",   "kind",          "name",
        "source_date", "source_time", "source",        "object_date",   "object_time",
        "object",      "version",     "version_major", "version_minor", "compiler",
        "compiler_id", "release",     "release_major", "release_minor", "size",
        "nparams",     "externals",   "tail_count",    "code_digest",   "entry_digest",
        "path_hex"};
    EXPECT_EQ(rows[0], header);
    std::vector<std::int64_t> starts = entry_starts(cases, image);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("module " + std::to_string(i + 1));
        const expected& e = cases[i];
        const fixture::module_entry& b = e.built;
        const std::vector<std::string>& row = rows[i + 1];
        ASSERT_EQ(row.size(), header.size());
        // Finds a value by its column name in the header. The name must be one of those listed,
        // because a failed search would index one past the end of the row; the width asserted
        // above covers the rest.
        auto column = [&](std::string_view name) {
            return row[static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                                header.begin())];
        };
        // A number the descriptor holds, empty for a SUM entry.
        auto word = [&](unsigned value) { return b.work == 0 ? "" : std::to_string(value); };
        EXPECT_EQ(column("path"), name);
        EXPECT_EQ(column("nr"), std::to_string(i + 1));
        EXPECT_EQ(column("entry_start"), std::to_string(starts[i]));
        EXPECT_EQ(column("kind"), e.kind.value_or(std::to_string(b.work)));
        // CSV cannot tell null from an empty text, so an unset value is expected as an empty
        // column.
        EXPECT_EQ(column("name"), e.name.value_or(""));
        EXPECT_EQ(column("source_date"), e.source_date.value_or(""));
        EXPECT_EQ(column("source_time"), e.source_time.value_or(""));
        EXPECT_EQ(column("source"), e.source.value_or(""));
        EXPECT_EQ(column("object_date"), e.object_date.value_or(""));
        EXPECT_EQ(column("object_time"), e.object_time.value_or(""));
        EXPECT_EQ(column("object"), e.object.value_or(""));
        EXPECT_EQ(column("version"), e.version.value_or(""));
        EXPECT_EQ(column("version_major"), word(b.version_major));
        EXPECT_EQ(column("version_minor"), word(b.version_minor));
        EXPECT_EQ(column("compiler"), e.compiler.value_or(""));
        EXPECT_EQ(column("compiler_id"), word(b.compiler_id));
        EXPECT_EQ(column("release"), e.release.value_or(""));
        EXPECT_EQ(column("release_major"), word(b.release_major));
        EXPECT_EQ(column("release_minor"), word(b.release_minor));
        EXPECT_EQ(column("size"),
                  std::to_string(fixture::descriptor_length(b) + fixture::code_length(b)));
        // This is the stored count, not the number of parameters listed: it reads 31 for the entry
        // whose params is null in JSON.
        EXPECT_EQ(column("nparams"),
                  word(b.nparams.value_or(static_cast<std::uint16_t>(b.params.size()))));
        // The column holds how many externals there are, not their names. A library entry without
        // any gives "0", while an image gives an empty column.
        EXPECT_EQ(column("externals"), image ? "" : std::to_string(e.externals.size()));
        EXPECT_EQ(column("tail_count"), image ? "" : std::to_string(b.tail_count));
        EXPECT_EQ(column("code_digest"), digest_of(b.code));
        EXPECT_EQ(column("entry_digest"), digest_of(fixture::entry_bytes(b, image)));
        EXPECT_EQ(column("path_hex"), ""); // the name is valid UTF-8
    }
}

// Runs each test of the suite twice and puts "library" or "image" in its name instead of an index.
INSTANTIATE_TEST_SUITE_P(library_and_image, catalog_fields, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "image" : "library"; });

TEST(catalog_digests, a_library_of_several_mebibytes_gives_each_code_area_its_own_digest) {
    // Code areas across the edges of the pieces a big file is read in, and one of them larger
    // than a piece: each digest is of the area's own bytes, whatever piece they came in, each
    // entry's of the entry's, and the file's of every byte.
    fixture::library lib;
    for (int i = 0; i < 9; ++i) {
        fixture::module_entry e{.name = "D" + std::to_string(i)};
        // The lengths run from 611111 to 643887 apart from the fifth, which is 2300000. Together
        // that is 7319992 bytes of code, and the uneven steps keep the areas from starting at
        // regular places.
        e.code.resize(i == 4 ? 2300000 : 611111 + 4097 * static_cast<std::size_t>(i));
        // The term b / 251 shifts the pattern by one every 251 bytes, so it does not simply repeat
        // every 256: in the first entry byte 251 is 222, not 221. Adding i makes the entries
        // differ, so a digest taken over misplaced bytes does not match by chance.
        for (std::size_t b = 0; b < e.code.size(); ++b)
            e.code[b] = static_cast<std::uint8_t>(b * 7 + b / 251 + static_cast<std::size_t>(i));
        // Puts bytes that are not code between one code area and the next, so the entry's digest
        // has to cover more than the code digest does.
        e.externals = {{.name = "SUB", .nparams = 1, .uses = 2}};
        lib.entries.push_back(e);
    }
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "big.p22", lib);
    auto run = run_cli({"--format=jsonl", "big.p22"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < run.out.size();) {
        std::size_t end = run.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    // Nine modules, the file record before them and the end record after them: eleven lines.
    ASSERT_EQ(lines.size(), lib.entries.size() + 2);
    EXPECT_EQ(std::string(parsed(lines[0])["digest"].GetString()),
              digest_of(fixture::library_bytes(lib)));
    for (std::size_t i = 0; i < lib.entries.size(); ++i) {
        SCOPED_TRACE("module " + std::to_string(i + 1));
        rapidjson::Document m = parsed(lines[i + 1]);
        EXPECT_EQ(std::string(m["code_digest"].GetString()), digest_of(lib.entries[i].code));
        EXPECT_EQ(std::string(m["entry_digest"].GetString()),
                  digest_of(fixture::entry_bytes(lib.entries[i], false)));
    }
}

TEST(catalog_paths, a_name_that_is_not_utf8_keeps_its_bytes_in_path_hex) {
#ifdef _WIN32
    // The skip returns from the test, so nothing below it runs on Windows, though it is still
    // compiled there.
    GTEST_SKIP() << "Windows names are wide text: a name cannot hold bytes that are not UTF-8";
#endif
    fixture::temp_dir dir;
    // The byte e9 would have to be followed by continuation bytes to be UTF-8, and a space is
    // none. The space also ends the hex escape, which would otherwise take in further hex digits.
    std::string name = "caf\xe9 lib-x.p22";
    fixture::write_library(dir.path() / name, {.entries = {{.name = "M"}}});
    auto run = run_cli({"--format=jsonl", name});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(catalog_fixture::schema_errors(run.out, true), "");
    // Only the first line, the file record, is parsed; the whole output is several JSON texts and
    // would not parse as one.
    rapidjson::Document file = parsed(run.out.substr(0, run.out.find('\n')));
    // The one bad byte becomes one replacement character, ef bf bd in UTF-8, and the rest of the
    // name stays readable.
    EXPECT_EQ(std::string(file["path"].GetString()), "caf\xef\xbf\xbd lib-x.p22");
    // Two small hex digits for each of the 14 bytes of the name, the readable ones included, so
    // that the exact name can be rebuilt from this member alone.
    EXPECT_EQ(std::string(file["path_hex"].GetString()), "636166e9206c69622d782e703232");
}

} // namespace
