// CSV cells as a spreadsheet takes them: a text that would be a formula is kept text by a leading
// quote, unless --csv-raw; numbers, TSV and the other cells stay as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog_harness.hpp"
#include "support/environment.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"

namespace {
using catalog_fixture::csv_fields;
using catalog_fixture::run_cli;

TEST(csv_cells, a_text_that_would_be_a_formula_is_quoted_as_text) {
    struct {
        std::string name;
        std::string guarded; // the name's cell as CSV writes it
    } cases[] = {
        {"=1+1", "\"'=1+1\""},       {"+A", "\"'+A\""},   {"-A", "\"'-A\""},
        {"@CMD", "\"'@CMD\""},       {"\tX", "\"'\tX\""}, {"\rX", "\"'\rX\""},
        {"=A,\"B", "\"'=A,\"\"B\""}, {"A=1", "A=1"},      {"'A", "'A"},
    };
    fixture::temp_dir dir;
    fixture::library lib;
    for (const auto& c : cases)
        lib.entries.push_back({.name = c.name});
    fixture::write_library(dir.path() / "@lib.p22", lib);

    auto run = run_cli({"--format=csv", "@lib.p22"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto rows = csv_fields(run.out);
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string line = "\"'@lib.p22\"," + std::to_string(i + 1) + ",";
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("," + cases[i].guarded + ","), std::string::npos) << run.out;
        bool guarded = cases[i].guarded.starts_with("\"'");
        EXPECT_EQ(rows[i + 1][4], (guarded ? "'" : "") + cases[i].name);
        // The numbers of the row are never guarded, whatever their sign could be.
        EXPECT_EQ(rows[i + 1][1], std::to_string(i + 1));
    }

    // --csv-raw: every cell as it is, quoted only where RFC 4180 needs it.
    auto raw = run_cli({"--format=csv", "--csv-raw", "@lib.p22"});
    ASSERT_EQ(raw.status, 0) << raw.err;
    auto raw_rows = csv_fields(raw.out);
    ASSERT_EQ(raw_rows.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(raw_rows[i + 1][0], "@lib.p22");
        EXPECT_EQ(raw_rows[i + 1][4], cases[i].name);
    }
    EXPECT_NE(raw.out.find("\n@lib.p22,1,0,PROGRAM,=1+1,"), std::string::npos) << raw.out;

    // TSV stays raw: it is read by databases, not spreadsheets.
    auto tsv = run_cli({"--format=tsv", "@lib.p22"});
    EXPECT_NE(tsv.out.find("\n@lib.p22\t1\t0\tPROGRAM\t=1+1\t"), std::string::npos) << tsv.out;
}

// Two names that are not UTF-8 both show U+FFFD in `path`; the last column, path_hex, keeps them
// apart, and is empty for a name that is UTF-8.
TEST(csv_cells, paths_that_are_not_utf8_carry_their_bytes_in_hex) {
    if (fixture::windows_host)
        GTEST_SKIP() << "Windows names are wide text: a name cannot hold bytes that are not UTF-8 "
                        "or control bytes";
    fixture::temp_dir dir;
    for (const char* name : {"a\xfe.p22", "a\xff.p22", "ok.p22"})
        fixture::write_library(dir.path() / name, {.entries = {{.name = "A"}}});
    for (std::string format : {"--format=csv", "--format=tsv"}) {
        auto run = run_cli({format, "a\xfe.p22", "a\xff.p22", "ok.p22"});
        ASSERT_EQ(run.status, 0) << run.err;
        char separator = format == "--format=csv" ? ',' : '\t';
        std::vector<std::string> ends;
        for (std::size_t at = run.out.find('\n'); at + 1 < run.out.size();
             at = run.out.find('\n', at + 1)) {
            std::size_t end = run.out.find('\n', at + 1);
            std::string line = run.out.substr(at + 1, end - at - 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ends.push_back(line.substr(0, line.find(separator)) + " " +
                           line.substr(line.rfind(separator) + 1));
        }
        std::string none = format == "--format=csv" ? "" : "\\N";
        EXPECT_EQ(ends,
                  (std::vector<std::string>{"a\xEF\xBF\xBD.p22 61fe2e703232",
                                            "a\xEF\xBF\xBD.p22 61ff2e703232", "ok.p22 " + none}))
            << format;
    }
}

TEST(csv_cells, csv_raw_goes_with_csv_alone) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "a.p22", {.entries = {{.name = "A"}}});
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--format=tsv", "--csv-raw", "a.p22"},
          {"--format=json", "--csv-raw", "a.p22"},
          {"--csv-raw", "a.p22"},
          {"--xref", "--csv-raw", "a.p22"}}) {
        auto run = run_cli(arguments);
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_NE(run.err.find("--csv-raw does not apply to"), std::string::npos) << run.err;
    }
}
} // namespace
