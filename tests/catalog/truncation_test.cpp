// A file cut at every length: inside an entry the catalog is still valid JSON and names the error
// where the legacy report stops; at an entry boundary it is a whole, shorter library.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <set>
#include <string>
#include <vector>

#include "catalog_harness.hpp"
#include "memory_files.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"

namespace {
using fixture::pack_date;
using fixture::pack_time;

// Builds the library that both cut loops slice. Its three entries differ in shape so that the cuts
// fall into different parts of an entry: the first has a name, parameters, an external and a tail
// count, the second has no name and a single code byte, the third has a name and code but no
// externals. `image` selects the form in which the same entries are written.
fixture::library sample(bool image) {
    fixture::library lib;
    lib.image = image;
    lib.entries = {
        {.work = 1,
         .name = "FIRST",
         .params = {{5, 4}},
         .object_date = pack_date(1991, 1, 2),
         .object_time = pack_time(3, 4),
         .code = {1, 2, 3, 4, 5},
         .externals = {{.name = "SECOND", .nparams = 1, .uses = 2}},
         .tail_count = 1},
        {.work = 0, .object_date = pack_date(1992, 1, 2), .code = {9}},
        {.work = 2, .name = "SECOND", .object_date = pack_date(1993, 1, 2), .code = {7, 7}},
    };
    return lib;
}

struct cut_outcome {
    int status;
    std::string err;
    rapidjson::Document doc;
};

// Writes every prefix of the library to a file, from no bytes to all of them, and runs both the
// catalog and the legacy report on it. What to expect is worked out from the entry sizes alone;
// the legacy run then has to agree with it.
void check_cuts(bool image) {
    fixture::temp_dir dir;
    fixture::library lib = sample(image);
    std::vector<std::uint8_t> whole = fixture::library_bytes(lib);
    // Lengths at which a cut leaves only whole entries. 0 belongs to them, since an empty file is
    // a library without modules and not an error; the others are running sums, so entries of 100
    // and 50 bytes would give 0, 100 and 150.
    std::set<std::size_t> boundaries{0};
    std::size_t at = 0;
    for (const auto& e : lib.entries) {
        at += fixture::entry_bytes(e, image).size();
        boundaries.insert(at);
    }
    // The catalog gets no option for the kind of file here, unlike the stream test, so the ending
    // of the name is all that tells an image from a library.
    std::string name = image ? "cut.b22" : "cut.p22";
    // Collects the output of every cut, so that one schema check behind the loop covers them all.
    std::string documents;
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        fixture::write_file(dir.path() / name,
                            std::vector<std::uint8_t>(whole.begin(), whole.begin() + length));
        auto run = catalog_fixture::run_cli({"--format=json", name});
        documents += run.out;
        rapidjson::Document doc;
        doc.Parse(run.out.c_str(), run.out.size());
        ASSERT_FALSE(doc.HasParseError()) << run.out;
        const rapidjson::Value& file = doc["files"][0];
        // The set is sorted, so the loop leaves the number of whole entries and the start of the
        // one that was cut. With boundaries 0, 100 and 150, a length of 120 gives 1 and 100; a
        // length of 40 gives 0 and 0.
        std::size_t whole_entries = 0;
        std::size_t last_boundary = 0;
        for (std::size_t b : boundaries)
            if (b <= length && b > 0) ++whole_entries, last_boundary = b;
        // Holds for damaged files too: the modules read before the cut stay in the document.
        EXPECT_EQ(file["modules"].Size(), whole_entries);
        EXPECT_EQ(file["bytes"].GetInt64(), static_cast<std::int64_t>(length));
        // The legacy report of the same cut file stops exactly where the catalog says.
        auto legacy = fixture::run_in_process({name, image ? "/i" : "/a"});
        // On a boundary both programs must end quietly with status 0; the checks of the error
        // below do not apply.
        if (boundaries.count(length)) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_TRUE(file["error"].IsNull());
            EXPECT_EQ(legacy.status, 0);
            continue;
        }
        // The catalog's own status is 1, while the 100 with which the legacy report ends is
        // carried in the document as the error's code.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cut short at byte " + std::to_string(length)), std::string::npos)
            << run.err;
        // One newline means one message: the error is not reported a second time.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        const rapidjson::Value& error = file["error"];
        ASSERT_TRUE(error.IsObject());
        EXPECT_EQ(error["code"].GetInt(), 100);
        EXPECT_EQ(legacy.status, 100);
        // The legacy report ends with 100 for every such cut but prints this text only for some of
        // them. Which ones is taken from its output, and the catalog must give the same text or
        // null.
        bool runtime_error = legacy.output.find("Read past end of file") != std::string::npos;
        if (runtime_error) {
            EXPECT_STREQ(error["message"].GetString(), "Read past end of file");
        } else {
            EXPECT_TRUE(error["message"].IsNull());
        }
        // The position is the end of the cut file, the entry start is where the incomplete entry
        // begins, and `nr` counts from 1: with one whole entry in front, the cut one is number 2.
        EXPECT_EQ(error["position"].GetInt64(), static_cast<std::int64_t>(length));
        EXPECT_EQ(error["entry_start"].GetInt64(), static_cast<std::int64_t>(last_boundary));
        EXPECT_EQ(error["nr"].GetUint64(), whole_entries + 1);
    }
    EXPECT_EQ(catalog_fixture::schema_errors(documents, false), "");
}

// The same cuts read from a stream, whose end is found only by reading: the catalog still stops
// where the legacy report, reading the same stream, stops.
void check_stream_cuts(bool image) {
    fixture::library lib = sample(image);
    std::vector<std::uint8_t> whole = fixture::library_bytes(lib);
    std::string documents;
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE("stream cut at " + std::to_string(length));
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + length);
        // A stream has no name to tell its kind, so the option has to.
        auto run = catalog_fixture::run_cli({"--format=json", image ? "--image" : "--library", "-"},
                                            {.standard_input = cut});
        documents += run.out;
        // Gives the legacy report the same bytes as its standard input, from memory. The options
        // hold only a pointer to `files`, which therefore has to live until the run is over.
        memory_file_system files;
        files.set_standard_input(std::vector<unsigned char>(cut.begin(), cut.end()));
        fixture::run_options from_stream;
        from_stream.files = &files;
        auto legacy = fixture::run_in_process({image ? "/i" : "/a"}, from_stream);
        rapidjson::Document doc;
        doc.Parse(run.out.c_str(), run.out.size());
        ASSERT_FALSE(doc.HasParseError()) << run.out;
        const rapidjson::Value& error = doc["files"][0]["error"];
        // No boundaries are computed here: the legacy report decides whether a cut is an error,
        // and any failure of it must become status 1.
        EXPECT_EQ(run.status, legacy.status == 0 ? 0 : 1) << run.err;
        if (legacy.status == 0) {
            EXPECT_TRUE(error.IsNull());
            continue;
        }
        ASSERT_TRUE(error.IsObject());
        EXPECT_EQ(error["code"].GetInt(), legacy.status);
        bool runtime_error = legacy.output.find("Read past end of file") != std::string::npos;
        EXPECT_EQ(error["message"].IsNull(), !runtime_error);
        EXPECT_EQ(error["position"].GetInt64(), static_cast<std::int64_t>(length));
    }
    EXPECT_EQ(catalog_fixture::schema_errors(documents, false), "");
}

TEST(catalog_truncation, a_stream_cut_anywhere) {
    check_stream_cuts(false);
    check_stream_cuts(true);
}

TEST(catalog_truncation, a_library_cut_anywhere) {
    check_cuts(false);
}
TEST(catalog_truncation, an_image_cut_anywhere) {
    check_cuts(true);
}

TEST(catalog_truncation, a_damaged_entry_is_named_where_the_report_stops) {
    fixture::temp_dir dir;
    fixture::library lib{.entries = {{.name = "GOOD"}, {.name = "BAD", .pages = 1, .last = 3}}};
    fixture::write_library(dir.path() / "bad.p22", lib);
    auto run = catalog_fixture::run_cli({"--format=jsonl", "bad.p22"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(catalog_fixture::schema_errors(run.out, true), "");
    // The damaged entry starts where the first one ends, so the size of the first is its offset.
    std::int64_t second =
        static_cast<std::int64_t>(fixture::entry_bytes(lib.entries[0], false).size());
    std::string at = std::to_string(second);
    // Compared as text, so the order of the members and the exact wording count as well. Position
    // and entry start are equal here: the report stops at the start of the damaged entry and not
    // at the end of the file, as it does for a cut.
    EXPECT_NE(run.out.find("{\"record\":\"error\",\"path\":\"bad.p22\",\"code\":100,\"reason\":"
                           "\"damaged entry at byte " +
                           at + " (entry 2 at byte " + at +
                           ")\",\"message\":\"*** damaged module entry at offset " + at +
                           "\",\"position\":" + at + ",\"entry_start\":" + at + ",\"nr\":2}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("damaged entry at byte " + at), std::string::npos) << run.err;
    auto legacy = fixture::run_in_process({"bad.p22", "/a"});
    EXPECT_EQ(legacy.status, 100);
    EXPECT_NE(legacy.output.find("*** damaged module entry at offset " + at), std::string::npos);
}

} // namespace
