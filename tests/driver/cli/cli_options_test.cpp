// The long-option command line: help, version, usage errors, files by host names, standard input,
// the text report per file, and the exit statuses with their precedence.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "catalog/catalog_harness.hpp"
#include "driver/cli/cli_options.hpp"
#include "host/break_flag.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"

namespace {
using catalog_fixture::run_cli;

// Counts LF characters, so CR LF counts once and a last line without its LF does not count. A
// result of 1 for an error therefore also proves that the message ends with a newline.
int lines_in(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// "--", a "--WORD", or a "-" followed by an ASCII letter or digit chooses the second command line.
TEST(cli_options, chosen_by_the_raw_first_argument_only) {
    // Each row is a raw first argument and whether it chooses the long options. "-\xc3\xa9" is a
    // dash before a UTF-8 letter outside ASCII, so it does not count, and ".\\-x" begins with a
    // dot, which lets a file whose name starts with a dash still be given to the legacy command
    // line.
    struct {
        const char* first;
        bool chosen;
    } cases[] = {{"--help", true}, {"-h", true},     {"--", true},     {"--x", true},
                 {"-V", true},     {"-fjson", true}, {"-H", true},     {"-help", true},
                 {"-0", true},     {"-1", true},     {"-j4", true},    {"-9x", true},
                 {"-", false},     {"-.x", false},   {"-_", false},    {"-\xc3\xa9", false},
                 {"demo", false},  {"/a", false},    {"lib-x", false}, {"paramin-", false},
                 {".\\-x", false}, {".\\-0", false}};
    for (auto [first, chosen] : cases)
        EXPECT_EQ(chooses_cli_command_line(first), chosen) << first;
}

TEST(cli_options, help_and_version_go_to_standard_output) {
    // "--he" is an abbreviation that only --help fits. Compare "--l" in the usage errors below,
    // which begins both --lf and --library and is refused.
    for (const char* option : {"--help", "-h", "--he"}) {
        auto run = run_cli({option});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // rfind with position 0 can match only at the very start, so this is a prefix test:
        // nothing may be printed before the usage line.
        EXPECT_EQ(run.out.rfind("Usage: rizizazi [OPTION]... [FILE]...\n", 0), 0u) << option;
        EXPECT_NE(run.out.find("--format=FORMAT"), std::string::npos);
    }
    for (const char* option : {"--version", "-V"}) {
        auto run = run_cli({option});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("rizizazi 1.23.0\nCopyright (C) 2026 rizizazi developers\n", 0), 0u)
            << run.out;
    }
}

TEST(cli_options, a_usage_error_is_one_line_with_a_hint_and_status_2) {
    // Each row is one whole argument list: unknown options, values outside the allowed set, a
    // missing value, a value given to a plain switch, and an abbreviation that fits more than one
    // option. "image" is no mode; the kind is forced with --image instead.
    const std::vector<std::string> cases[] = {
        {"--bogus"},  {"--format=xml", "a"}, {"--mode=image", "a"}, {"--format"},
        {"--lf=yes"}, {"-x", "a"},           {"--image", "-q"},     {"--l", "a"}};
    for (const auto& arguments : cases) {
        auto run = run_cli(arguments);
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lines_in(run.err), 1) << run.err;
        EXPECT_EQ(run.err.rfind("rizizazi: ", 0), 0u);
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

TEST(cli_options, files_are_taken_by_their_host_names_as_given) {
    // The files are written below dir.path() but named bare on the command line, so these tests
    // rely on relative names being resolved there while dir is alive.
    fixture::temp_dir dir;
    // Names the legacy command line would cut, strip or extend.
    const char* names[] = {"lib-corelib-v2.p22", "ledger2024", "my library.p22", "--x.p22",
                           "a-very-long-name-far-beyond-eight-characters.P22"};
    for (const char* name : names)
        fixture::write_library(dir.path() / name, fixture::small_library(1));
    // Two decoys with three modules each. "lib-corelib-v2.p22" cut at its last dash would open
    // v2.p22, and "ledger2024" cut to eight characters and extended would open ledger20.p22;
    // either one would add rows and break the count of six below.
    fixture::write_library(dir.path() / "v2.p22", fixture::small_library(3));
    fixture::write_library(dir.path() / "ledger20.p22", fixture::small_library(3));
    // Raw cells: the names as given, without the guard that a spreadsheet needs.
    auto run = run_cli(
        {"--format=csv", "--csv-raw", names[0], names[1], names[2], "--", names[3], names[4]});
    // Success also shows that "--" ends the options: "--x.p22" behind it is opened as a file and
    // not refused as an unknown option.
    EXPECT_EQ(run.status, 0) << run.err;
    auto rows = catalog_fixture::csv_fields(run.out);
    // One header row and one row for the single module of each of the five files. This must be an
    // ASSERT, since the loop below indexes up to rows[5].
    ASSERT_EQ(rows.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        // Columns 0 and 4 of the CSV header are path and name. The path must come back exactly as
        // typed, including the upper-case suffix and the space.
        EXPECT_EQ(rows[i + 1][0], names[i]);
        EXPECT_EQ(rows[i + 1][4], "M1");
    }
}

TEST(cli_options, standard_input_by_dash_or_by_no_file) {
    std::vector<std::uint8_t> bytes = fixture::library_bytes(fixture::small_library(2));
    // An explicit "-" and no file argument at all must give the same result, down to the path "-"
    // in the file record.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--format=jsonl", "-"},
          std::vector<std::string>{"--format=jsonl"}}) {
        auto run = run_cli(arguments, {.standard_input = bytes});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(lines_in(run.out), 4);
        EXPECT_NE(run.out.find("{\"record\":\"file\",\"path\":\"-\""), std::string::npos);
        // A pipe cannot be read again: no digest of the file or of an entry.
        EXPECT_NE(run.out.find("\"modified\":null,\"digest\":null}"), std::string::npos);
        EXPECT_NE(run.out.find("\"entry_digest\":null,"), std::string::npos);
        EXPECT_EQ(catalog_fixture::schema_errors(run.out, true), "");
    }
    // With no file named and a terminal as input, the program refuses with status 2 instead of
    // waiting for typed bytes, and writes not even an empty JSON document.
    auto run = run_cli({"--format=json"}, {.input_is_terminal = true});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lines_in(run.err), 1);
    EXPECT_NE(run.err.find("terminal"), std::string::npos);
}

TEST(cli_options, causes_are_named_and_the_statuses_keep_their_precedence) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "good.p22", fixture::small_library(2));
    std::vector<std::uint8_t> cut = fixture::library_bytes(fixture::small_library(2));
    // Dropping the last three bytes leaves a file that opens and starts well but ends too early,
    // which gives status 1 and not 2.
    cut.resize(cut.size() - 3);
    fixture::write_file(dir.path() / "cut.p22", cut);
    // A folder with a library suffix, so the name alone cannot reveal that it is no file.
    std::filesystem::create_directory(dir.path() / "folder.p22");
    // Status 2, for a file that cannot be opened, outranks 1, for one that stops while being read,
    // and 1 outranks 0. A good file later in the list does not reset the status, and in the last
    // row the folder raises the 1 left by cut.p22 to 2.
    struct {
        std::vector<std::string> files;
        int status;
        std::vector<std::string> said;
    } cases[] = {
        {{"good.p22"}, 0, {}},
        {{"cut.p22", "good.p22"}, 1, {"cut.p22: cut short at byte"}},
        {{"missing.p22", "good.p22"}, 2, {"missing.p22: no such file"}},
        {{"cut.p22", "folder.p22"}, 2, {"cut.p22: cut short", "folder.p22: is a folder"}},
    };
    // Statuses and messages must not depend on the output format, so every case runs under all
    // four.
    for (const char* format :
         {"--format=json", "--format=jsonl", "--format=csv", "--format=text"}) {
        for (const auto& c : cases) {
            std::vector<std::string> arguments{format};
            arguments.insert(arguments.end(), c.files.begin(), c.files.end());
            auto run = run_cli(arguments);
            SCOPED_TRACE(std::string(format) + " " + c.files[0]);
            EXPECT_EQ(run.status, c.status) << run.err;
            // Exactly one line per expected cause, so a good file adds nothing to standard error
            // and no cause is said twice.
            EXPECT_EQ(lines_in(run.err), static_cast<int>(c.said.size())) << run.err;
            for (const std::string& said : c.said)
                EXPECT_NE(run.err.find("rizizazi: " + said), std::string::npos) << run.err;
            // The files after a failed one are still listed.
            if (c.files.back() == "good.p22") {
                EXPECT_NE(run.out.find("M2"), std::string::npos);
            }
            // The output must keep to the schema even when a file failed. The flag passed to
            // schema_errors is false for one JSON document and true for JSON lines.
            if (std::string(format) == "--format=json") {
                EXPECT_EQ(catalog_fixture::schema_errors(run.out, false), "");
            }
            if (std::string(format) == "--format=jsonl") {
                EXPECT_EQ(catalog_fixture::schema_errors(run.out, true), "");
            }
        }
    }
}

TEST(cli_options, an_unopened_file_still_has_its_record_except_in_csv) {
    // The whole record is compared as one string, so the order of the keys and each null count as
    // well. What only an opened file could tell is null, while the modules are an empty array.
    auto json = run_cli({"--format=json", "missing file.p22"});
    EXPECT_NE(
        json.out.find("{\"path\":\"missing file.p22\",\"path_hex\":null,\"kind\":\"library\","
                      "\"bytes\":null,\"modified\":null,\"digest\":null,\"modules\":[],"
                      "\"trailing_bytes\":null,\"error\":{\"code\":2,\"reason\":\"no such file\","
                      "\"message\":\"*** File does not exist: missing file.p22\","
                      "\"position\":null,\"entry_start\":null,\"nr\":null}}"),
        std::string::npos)
        << json.out;
    // The file does not exist, so "image" can only come from its name, and the upper-case suffix
    // counts as much as the lower-case one.
    auto lines = run_cli({"--format=jsonl", "missing.B22"});
    EXPECT_EQ(lines_in(lines.out), 3);
    EXPECT_NE(lines.out.find("\"kind\":\"image\""), std::string::npos);
    EXPECT_NE(lines.out.find("{\"record\":\"error\",\"path\":\"missing.B22\",\"code\":2"),
              std::string::npos);
    // The CSV output is the header row alone, ended by CR LF. The failure shows in the exit
    // status, not in a row.
    auto csv = run_cli({"--format=csv", "missing.p22"});
    EXPECT_EQ(csv.out, "path,nr,entry_start,kind,name,source_date,source_time,source,object_date,"
                       "object_time,object,version,version_major,version_minor,compiler,"
                       "compiler_id,release,release_major,release_minor,size,nparams,externals,"
                       "tail_count,code_digest,entry_digest,path_hex\r\n");
    EXPECT_EQ(csv.status, 2);
}

TEST(cli_options, an_error_says_why_a_file_could_not_be_opened_as_standard_error_does) {
    fixture::temp_dir dir;
    std::filesystem::create_directory(dir.path() / "folder.p22");
    fixture::write_library(dir.path() / "locked.p22", fixture::small_library(1));
    std::filesystem::permissions(dir.path() / "locked.p22", std::filesystem::perms::none);
    // Whoever may read any file (root) opens it still: that case is left out then.
    bool locked = !std::ifstream(dir.path() / "locked.p22").is_open();
    // One reason string per case serves both checks below, so the wording on standard error and
    // the "reason" in the JSON record cannot drift apart.
    struct {
        const char* name;
        const char* reason;
        bool applies;
    } cases[] = {{"missing.p22", "no such file", true},
                 {"folder.p22", "is a folder, not a file", true},
                 {"locked.p22", "permission denied", locked}};
    for (const auto& c : cases) {
        if (!c.applies) continue;
        SCOPED_TRACE(c.name);
        auto run = run_cli({"--format=jsonl", c.name});
        EXPECT_EQ(run.status, 2);
        // Compared for equality, not searched for, so the line must hold the name, the reason and
        // nothing more.
        EXPECT_EQ(run.err, std::string("rizizazi: ") + c.name + ": " + c.reason + "\n");
        EXPECT_NE(run.out.find(std::string("\"code\":2,\"reason\":\"") + c.reason + "\","),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(catalog_fixture::schema_errors(run.out, true), "");
    }
    // Where a file without write permission cannot be deleted, as on Windows, the permissions have
    // to be back before dir goes out of scope.
    std::filesystem::permissions(dir.path() / "locked.p22", std::filesystem::perms::owner_all);
}

TEST(cli_options, the_kind_follows_the_name_unless_forced) {
    fixture::temp_dir dir;
    fixture::library image = fixture::small_library(1);
    image.image = true;
    fixture::write_library(dir.path() / "img.b22", image);
    fixture::write_library(dir.path() / "IMG2.B22", image);
    fixture::write_library(dir.path() / "lib.p22", fixture::small_library(1));
    auto by_name = run_cli({"--format=csv", "img.b22", "IMG2.B22", "lib.p22"});
    auto rows = catalog_fixture::csv_fields(by_name.out);
    ASSERT_EQ(rows.size(), 4u);
    // The column is looked up by its header name, so added columns do not break the test. If the
    // name is absent, find returns end() and the index equals the size, which the ASSERT below
    // catches before any row is indexed.
    std::size_t externals = static_cast<std::size_t>(
        std::find(rows[0].begin(), rows[0].end(), "externals") - rows[0].begin());
    ASSERT_LT(externals, rows[0].size());
    // An image leaves the externals cell empty, which is not the same as a count of 0; the library
    // shows its one external.
    EXPECT_EQ(rows[1][externals], "");
    EXPECT_EQ(rows[2][externals], "");
    EXPECT_EQ(rows[3][externals], "1");
    auto forced = run_cli({"--format=csv", "--image", "img.b22"});
    EXPECT_EQ(forced.status, 0);
    // An image file taken as a library reads the next entry's bytes as externals and fails.
    auto as_library = run_cli({"--library", "--format=csv", "img.b22"});
    // Status 1 and not 2: --library wins over the .b22 suffix, the file opens, and the reading
    // then stops inside it.
    EXPECT_EQ(as_library.status, 1);
}

// The text format is, per file, the report the legacy program prints for that file alone.
TEST(cli_options, the_text_report_is_the_legacy_report_of_each_file) {
    fixture::temp_dir dir;
    fixture::library image = fixture::small_library(2);
    image.image = true;
    fixture::write_library(dir.path() / "one.p22", fixture::small_library(3));
    fixture::write_library(dir.path() / "two.b22", image);
    // Each long mode is paired with the legacy switch whose report it must reproduce.
    struct {
        const char* mode;
        const char* legacy;
    } modes[] = {
        {"lookup", "/l"}, {"all", "/a"}, {"params", "/p"}, {"compiler", "/c"}, {"detail", "/d"}};
    for (auto [mode, legacy_option] : modes) {
        auto run = run_cli({std::string("--mode=") + mode, "--printer", "one.p22", "two.b22"});
        EXPECT_EQ(run.status, 0) << mode;
        auto first = fixture::run_in_process({"one.p22", legacy_option});
        // The image is compared with its /i report whatever the mode, so --mode changes only the
        // part for the library.
        auto second = fixture::run_in_process({"two.b22", "/i"});
        EXPECT_EQ(run.out, first.output + second.output) << mode;
        // Every mode but lookup puts one line on standard error for the whole run, and the status
        // stays 0 all the same.
        if (std::string(mode) == "lookup") {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(lines_in(run.err), 1) << "said once: " << run.err;
        }
    }
    // A stop is the legacy stop, in-band, and said on standard error too.
    std::vector<std::uint8_t> cut = fixture::library_bytes(fixture::small_library(3));
    cut.resize(cut.size() - 1);
    fixture::write_file(dir.path() / "cut.p22", cut);
    auto run = run_cli({"--mode=all", "--printer", "cut.p22", "one.p22"});
    EXPECT_EQ(run.status, 1);
    // The legacy output for the cut file already holds its stop message, so comparing the joined
    // reports proves both that the message stays in place and that one.p22 is still listed behind
    // it.
    auto legacy = fixture::run_in_process({"cut.p22", "/a"});
    auto after = fixture::run_in_process({"one.p22", "/a"});
    EXPECT_EQ(run.out, legacy.output + after.output);
    EXPECT_NE(run.err.find("cut.p22: cut short at byte"), std::string::npos) << run.err;
}

// Text for a screen or a pipe by default; --lf and --no-pages say the same, --printer asks for the
// legacy bytes.
TEST(cli_options, the_report_is_for_pipes_unless_printer) {
    fixture::temp_dir dir;
    // 130 modules are enough for the two page breaks counted below; a shorter list would leave
    // nothing to take out.
    fixture::write_library(dir.path() / "many.p22", fixture::small_library(130));
    auto paged = fixture::run_in_process({"many.p22"});
    auto run = run_cli({"many.p22"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run_cli({"--lf", "--no-pages", "many.p22"}).out, run.out);
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_EQ(run.out.find('\f'), std::string::npos);
    std::string heading = " nr  kind      name          source date";
    // The first and the last place of the heading are the same only if it is not repeated, as it
    // would be after a page break.
    EXPECT_EQ(run.out.find(heading), run.out.rfind(heading));
    EXPECT_NE(run.out.find("130  PROGRAM   M130"), std::string::npos);
    // Without the page breaks, every line but theirs is there as it was.
    int page_breaks = static_cast<int>(std::count(paged.output.begin(), paged.output.end(), '\f'));
    EXPECT_EQ(page_breaks, 2);
    // Each break in this listing takes three lines with it: the form feed line, the heading and
    // the empty line. With 2 breaks the output is 6 lines shorter than the paged one.
    EXPECT_EQ(lines_in(run.out), lines_in(paged.output) - 3 * page_breaks);
    auto detail = run_cli({"--mode=detail", "many.p22"});
    auto legacy_detail = fixture::run_in_process({"many.p22", "/d"});
    EXPECT_EQ(detail.out.find('\f'), std::string::npos);
    const std::string& dumped = legacy_detail.output;
    int detail_breaks = static_cast<int>(std::count(dumped.begin(), dumped.end(), '\f'));
    // Without any break the line count below would match even if nothing were removed.
    EXPECT_GT(detail_breaks, 0);
    // Only two lines go per break here, the form feed line and the empty line, since no column
    // heading is repeated between them.
    EXPECT_EQ(lines_in(detail.out), lines_in(dumped) - 2 * detail_breaks);
    auto printer = run_cli({"--printer", "many.p22"});
    EXPECT_EQ(printer.out, paged.output);
}

// The legacy report as the second command line writes it by default: every page break (the form
// feed line, the heading and the empty line behind it, or the dump's form feed and its heading)
// left out, and LF for CR LF.
std::string for_pipes(const std::string& legacy) {
    // The first alternative takes a form feed line, the column heading if there is one, and the
    // empty line; the second takes a dump heading that stands on the same line as its form feed.
    // [^\r]* keeps each match within its heading line.
    std::string text = std::regex_replace(
        legacy, std::regex("\f\r\n( nr  kind[^\r]*\r\n)?\r\n|\f     addr    code[^\r]*\r\n"), "");
    // This has to come second, because the patterns above look for CR LF and would find nothing
    // once it is replaced.
    return std::regex_replace(text, std::regex("\r\n"), "\n");
}

// The listing is laid out for pipes in every mode, long dumps and their page breaks included.
TEST(cli_options, every_mode_is_laid_out_for_pipes) {
    fixture::temp_dir dir;
    fixture::library lib = fixture::small_library(70);
    // A code block of 3000 bytes makes a dump long enough to run across pages, and the 70 modules
    // do the same for the plain listing.
    lib.entries[3].code = std::vector<std::uint8_t>(3000, 0x41);
    lib.entries[5].params = {{.code = 0x0102, .size = 4}, {.code = 7, .size = 2}};
    fixture::write_library(dir.path() / "big.p22", lib);
    struct {
        const char* mode;
        const char* legacy;
    } modes[] = {
        {"lookup", "/l"}, {"all", "/a"}, {"params", "/p"}, {"compiler", "/c"}, {"detail", "/d"}};
    for (auto [mode, legacy_option] : modes) {
        auto legacy = fixture::run_in_process({"big.p22", legacy_option});
        // The legacy report must hold a page break in every mode, or the comparison below would
        // not show that any was removed.
        ASSERT_NE(legacy.output.find('\f'), std::string::npos) << mode;
        auto run = run_cli({std::string("--mode=") + mode, "big.p22"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.find('\f'), std::string::npos) << mode;
        EXPECT_EQ(run.out.find('\r'), std::string::npos) << mode;
        EXPECT_EQ(run.out, for_pipes(legacy.output)) << mode;
    }
}

TEST(cli_options, keys_are_waited_for_only_with_pause) {
    fixture::temp_dir dir;
    // One module whose single external has 4001 uses, enough to bring up the legacy prompt for a
    // key.
    fixture::library lib{
        .entries = {{.name = "HEAVY", .externals = {{.name = "E", .uses = 4001}}}}};
    fixture::write_library(dir.path() / "heavy.p22", lib);
    // Both runs are given the same keys, so the difference in key_waits comes from --pause alone.
    // Without it the prompt text is still printed, but no key is read.
    auto quiet = run_cli({"heavy.p22"}, {.keys = "xxxx"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.key_waits, 0);
    EXPECT_NE(quiet.out.find("press any to continue"), std::string::npos);
    auto paused = run_cli({"--pause", "heavy.p22"}, {.keys = "xxxx"});
    EXPECT_EQ(paused.status, 0);
    EXPECT_EQ(paused.key_waits, 2); // the many uses, and the pause after the module
}

TEST(cli_options, a_break_ends_the_run_with_255) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "a.p22", fixture::small_library(3));
    for (const char* format : {"--format=json", "--format=text"}) {
        // The flag is global and is set before the run, so the break is already pending when the
        // program starts. It is cleared right after the run and before the check, since a flag
        // left at 1 would also end the runs of later tests in this process.
        break_requested = 1;
        auto run = run_cli({format, "a.p22", "missing.p22"});
        break_requested = 0;
        // missing.p22 would give status 2 by itself, yet a break must give 255, in JSON as well as
        // in text.
        EXPECT_EQ(run.status, 255) << format;
    }
}

} // namespace
