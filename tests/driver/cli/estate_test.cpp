// Runs over an estate of files: folders walked with -r and filtered by globs, lists of names
// from files and standard input, and shards of the whole list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog_harness.hpp"
#include "driver/cli/file_list.hpp"
#include "driver/cli/held_output.hpp"
#include "driver/cli/name_glob.hpp"
#include "driver/cli/progress_line.hpp"
#include "memory_files.hpp"
#include "support/environment.hpp"
#include "support/library_builder.hpp"
#include "support/run_in_process.hpp"

namespace {
namespace fs = std::filesystem;
using catalog_fixture::run_cli;

// The paths of the file records of a JSON Lines catalog, in their order.
std::vector<std::string> file_paths(const std::string& jsonl) {
    std::vector<std::string> paths;
    // The path is taken as it stands in the JSON text, up to the next quote, with its escapes left
    // in. A backslash therefore comes back as two, which the expected values for Windows allow
    // for.
    std::regex file_record(R"re(\{"record":"file","path":"([^"]*)")re");
    for (std::sregex_iterator it(jsonl.begin(), jsonl.end(), file_record), end; it != end; ++it)
        paths.push_back((*it)[1]);
    return paths;
}

void write_text(const fs::path& path, const std::string& text) {
    // Binary mode keeps CR LF and zero bytes as given on every host. The stream is a temporary,
    // closed at the end of the statement, so the file is complete before a run reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// An estate: libraries at several depths, names whose byte order differs from a folder-by-folder
// order ("a-b" before "a/"), and files of another kind.
struct estate {
    // The folder lives as long as the object, so a test has to keep its estate until the last run
    // is over. The operands name files relative to this folder.
    fixture::temp_dir dir;
    estate() {
        fs::path top = dir.path() / "est";
        fs::create_directories(top / "a" / "deep");
        fs::create_directories(top / "b");
        // "notes.txt" holds a library like the others, so only its name can keep it out of a walk.
        // The extensions come in both cases, because the filter must not tell them apart.
        for (const char* name :
             {"a-b.T22", "a/x.P22", "a/deep/q.p22", "b/Z.p22", "b/notes.txt", "b/yy.P22"})
            fixture::write_library(top / name, fixture::small_library(1));
        // It stands beside "est" and not below it: no walk of "est" finds it, except through the
        // link made further down.
        fixture::write_library(dir.path() / "outside.p22", fixture::small_library(2));
    }
};

// The same estate with the links and specials a walk passes over or follows.
struct linked_estate : estate {
    // The base has made the folders by now. A link's target is read from the folder that holds the
    // link, so "a" means est/a, and "../outside.p22" the file beside est.
    linked_estate() {
        fs::path top = dir.path() / "est";
        fs::create_directory_symlink("a", top / "link-to-a");
        fs::create_symlink("../outside.p22", top / "link.p22");
        fs::create_symlink("nowhere.p22", top / "broken.p22");
        fs::create_directory_symlink("est", dir.path() / "est-link");
    }
};

const char* const no_links_here = "wine cannot make symbolic links";

TEST(estate, a_folder_is_its_files_in_byte_order_of_their_paths) {
    estate e;
    // The order is that of the whole path's bytes: '-' (0x2D) comes before '/' (0x2F), so
    // "a-b.T22" stands before all of "a/", and 'Z' (0x5A) before 'y' (0x79). Sorting each folder
    // by itself would not give this.
    const std::vector<std::string> below = {"a-b.T22", "a/deep/q.p22", "a/x.P22", "b/Z.p22",
                                            "b/yy.P22"};
    struct {
        std::string operand;
        std::string prefix;
    } cases[] = {{"est", "est/"}, {"est/", "est/"}, {"./est", "./est/"}};
    // A path starts with the operand as it was typed. "est" gets a '/', "est/" does not get a
    // second one, and "./est" keeps its "./".
    for (const auto& c : cases) {
        auto run = run_cli({"-r", "-fjsonl", c.operand});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> expected;
        for (const std::string& name : below)
            expected.push_back(c.prefix + name);
        EXPECT_EQ(file_paths(run.out), expected) << c.operand;
    }
    // Operands keep their order; a file named directly is never filtered.
    auto run = run_cli({"--recursive", "-fjsonl", "est/b", "est/b/notes.txt", "est/a/deep"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(file_paths(run.out),
              (std::vector<std::string>{"est/b/Z.p22", "est/b/yy.P22", "est/b/notes.txt",
                                        "est/a/deep/q.p22"}));
}

// On Windows a backslash ends a folder's name as a slash does, and a drive alone names its
// current folder, so neither gets a '/' added.
TEST(estate, a_windows_folder_that_ends_in_a_separator_gets_none_added) {
    if (!fixture::windows_host) GTEST_SKIP() << "a backslash is a separator on Windows only";
    estate e;
    auto run = run_cli({"-r", "-fjsonl", "est\\b\\", "est\\a"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The doubled backslashes are JSON's escapes, doubled once more for C++. The first operand
    // ends in a separator and gets nothing added; "est\a" gets a '/', and the levels below it are
    // joined with '/' too.
    EXPECT_EQ(file_paths(run.out),
              (std::vector<std::string>{"est\\\\b\\\\Z.p22", "est\\\\b\\\\yy.P22",
                                        "est\\\\a/deep/q.p22", "est\\\\a/x.P22"}));
    fs::path drive = fs::current_path().root_name();
    fs::path kept = fs::current_path();
    // A drive without a path, such as "C:", means the current folder on that drive, so the current
    // folder is moved to one whose files are known. It is put back right after the run, before any
    // check can leave the test.
    fs::current_path(e.dir.path() / "est" / "b");
    run = run_cli({"-r", "-fjsonl", drive.string()});
    fs::current_path(kept);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(file_paths(run.out),
              (std::vector<std::string>{drive.string() + "Z.p22", drive.string() + "yy.P22"}));
}

// An operand that is a link to a folder is followed; below it a link to a file is taken, a link
// to a folder and a broken link are not.
TEST(estate, links_below_a_folder_lead_to_files_only) {
    if (fixture::windows_host) GTEST_SKIP() << no_links_here;
    linked_estate e;
    // "link.p22" is listed under the link's own name, not its target's. The files of "a" come
    // once, since "link-to-a" is not entered, and "broken.p22" is left out without an error.
    const std::vector<std::string> below = {"a-b.T22", "a/deep/q.p22", "a/x.P22",
                                            "b/Z.p22", "b/yy.P22",     "link.p22"};
    // The paths begin with "est-link" when that was the operand: following the link does not put
    // its target's name into the catalog.
    for (const char* operand : {"est", "est-link"}) {
        auto run = run_cli({"-r", "-fjsonl", operand});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> expected;
        for (const std::string& name : below)
            expected.push_back(std::string(operand) + "/" + name);
        EXPECT_EQ(file_paths(run.out), expected) << operand;
    }
}

TEST(estate, globs_choose_the_files_below_a_folder) {
    estate e;
    // The patterns are held against the file's name, not its path, and ignore case. An --include
    // takes the place of the usual extensions, and a name needs to fit only one of several. An
    // --exclude alone leaves the usual extensions in force: "?.p22" then drops the one-letter
    // names x, q and Z, and only yy.P22 remains. A name that fits both kinds is left out.
    struct {
        std::vector<std::string> options;
        std::vector<std::string> paths;
    } cases[] = {
        {{"--include=*.TXT"}, {"est/b/notes.txt"}},
        {{"--include=*.txt", "--include=[xz]*"}, {"est/a/x.P22", "est/b/Z.p22", "est/b/notes.txt"}},
        {{"--exclude=*.t22", "--exclude=?.p22"}, {"est/b/yy.P22"}},
        {{"--include=*", "--exclude=*.p22"}, {"est/a-b.T22", "est/b/notes.txt"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"-r", "-fjsonl"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("est");
        auto run = run_cli(arguments);
        EXPECT_EQ(file_paths(run.out), c.paths) << c.options[0];
    }
    // Here "[!0-9]" takes the x, "?" the 1 and the star "22". In the next line the same set meets
    // a 0, which it excludes.
    EXPECT_TRUE(glob_matches("lib[!0-9]?.p*", "LIBx1.P22"));
    EXPECT_FALSE(glob_matches("lib[!0-9]?.p*", "lib01.p22"));
    // A backslash takes the star's meaning away, so the pattern fits a real star and no other
    // character.
    EXPECT_TRUE(glob_matches("a\\*b", "a*b"));
    EXPECT_FALSE(glob_matches("a\\*b", "axb"));
    // A '[' that is never closed stands for itself, and the letter behind it still ignores case.
    EXPECT_TRUE(glob_matches("[a", "[A"));
}

TEST(estate, an_unreadable_folder_is_its_error_and_the_run_goes_on) {
    estate e;
    fs::path locked = e.dir.path() / "est" / "b";
    fs::permissions(locked, fs::perms::none);
    std::error_code probe;
    fs::directory_iterator try_open(locked, probe);
    if (!probe) {
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "permissions do not keep this user out of a folder";
    }
    auto jsonl = run_cli({"-r", "-fjsonl", "est"});
    EXPECT_EQ(jsonl.status, 1);
    EXPECT_EQ(file_paths(jsonl.out), (std::vector<std::string>{"est/a-b.T22", "est/a/deep/q.p22",
                                                               "est/a/x.P22", "est/b"}));
    EXPECT_NE(jsonl.out.find("{\"record\":\"error\",\"path\":\"est/b\""), std::string::npos);
    EXPECT_NE(jsonl.out.find("\"reason\":\"the folder cannot be read: File access denied\""),
              std::string::npos);
    EXPECT_EQ(jsonl.err, "rizizazi: est/b: the folder cannot be read: File access denied\n");
    for (const char* format : {"--format=text", "--xref"}) {
        auto run = run_cli({"-r", format, "est"});
        EXPECT_EQ(run.status, 1) << format;
        EXPECT_EQ(run.err, jsonl.err) << format;
        EXPECT_EQ(run.out.find("est/b\""), std::string::npos);
    }
    EXPECT_EQ(catalog_fixture::schema_errors(run_cli({"-r", "-fjson", "est"}).out, false), "");
    fs::permissions(locked, fs::perms::owner_all);
}

// A folder deeper than a path may be long cannot be opened by its name: its record and its line
// name that cause, in the same words.
TEST(estate, a_folder_past_the_longest_path_says_why_in_its_record_and_its_line) {
    if (fixture::windows_host) GTEST_SKIP() << "the longest path is the host's own there";
    estate e;
    const std::string part(200, 'd');
    const int levels = 22; // 4,400 bytes and more below "est/"
    fs::current_path(e.dir.path() / "est");
    for (int level = 0; level < levels; ++level) {
        fs::create_directory(part);
        fs::current_path(part);
    }
    fs::current_path(e.dir.path());
    auto run = run_cli({"-r", "-fjsonl", "est"});
    // The first folder of the chain whose path passes the limit is the one that cannot be read.
    std::smatch said;
    std::regex line("rizizazi: (est/[d/]*): the folder cannot be read: the name is too long\n");
    EXPECT_TRUE(std::regex_match(run.err, said, line)) << run.err.substr(0, 80);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\"reason\":\"the folder cannot be read: the name is too long\""),
              std::string::npos);
    EXPECT_EQ(file_paths(run.out).size(), 6u);
    // The chain is taken down from its bottom, where every name is short.
    fs::current_path(e.dir.path() / "est");
    for (int level = 0; level < levels; ++level)
        fs::current_path(part);
    for (int level = 0; level < levels; ++level) {
        fs::current_path("..");
        fs::remove(part);
    }
    fs::current_path(e.dir.path());
}

TEST(estate, a_list_that_is_a_folder_says_so) {
    estate e;
    auto run = run_cli({"-fjsonl", "--files-from=est"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "rizizazi: est: the list cannot be read: it is a folder\n");
}

TEST(estate, a_folder_without_r_and_the_options_diff_refuses) {
    estate e;
    auto run = run_cli({"-fjsonl", "est"});
    // A folder given without -r counts as a file that cannot be opened, so the status is 2, where
    // an unreadable folder inside a walk gave 1.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("est: is a folder"), std::string::npos);
    // Three lines join --diff with an option that makes a list of files. Then --include comes
    // without -r, and -0 without a list to apply it to. The shards show the limits: the index runs
    // from 1 to the count, and the count cannot be left out. -j needs at least 1.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--diff", "-r", "est/a", "est/b"},
          std::vector<std::string>{"--diff", "--files-from=list", "est/a/x.P22"},
          std::vector<std::string>{"--diff", "--shard=1/2", "est/a/x.P22", "est/b/Z.p22"},
          std::vector<std::string>{"--include=*", "est"}, std::vector<std::string>{"-0", "est"},
          std::vector<std::string>{"--shard=0/2", "est"},
          std::vector<std::string>{"--shard=3/2", "est"},
          std::vector<std::string>{"--shard=1", "est"}, std::vector<std::string>{"-j0", "est"}}) {
        auto refused = run_cli(arguments);
        EXPECT_EQ(refused.status, 2) << arguments[1];
        // The refusal comes before any output, although most of these lines name a folder or files
        // that exist.
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("--help"), std::string::npos) << refused.err;
    }
}

TEST(estate, lists_name_files_after_the_operands_in_the_order_of_the_options) {
    estate e;
    // Both kinds of line end are accepted, empty lines are passed over, and the last name counts
    // without a line end. The folder in the list is walked like an operand, because the run has
    // -r.
    write_text(e.dir.path() / "one.list", "est/a/x.P22\r\n\n\nest/b\r\nest/a-b.T22");
    // The length is given because a plain literal would stop at the first zero byte. 31 is 11 + 2
    // + 16 + 1 characters and the literal's own closing zero, so the text has an empty name in the
    // middle and another at the end, both passed over.
    write_text(e.dir.path() / "two.list", std::string("est/b/Z.p22\0\0est/a/deep/q.p22\0", 31));
    auto run = run_cli({"-r", "-fjsonl", "--files-from=one.list", "outside.p22"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The operand comes first although the option stands before it on the command line.
    EXPECT_EQ(file_paths(run.out),
              (std::vector<std::string>{"outside.p22", "est/a/x.P22", "est/b/Z.p22", "est/b/yy.P22",
                                        "est/a-b.T22"}));
    run = run_cli({"-0", "-fjsonl", "--files-from", "two.list"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The names of a list stay in the list's order: "est/b" comes before "est/a" here, as only the
    // files within a walked folder are sorted.
    EXPECT_EQ(file_paths(run.out), (std::vector<std::string>{"est/b/Z.p22", "est/a/deep/q.p22"}));
    // From standard input, and then a "-" among the files is a usage error.
    run = run_cli({"-fjsonl", "--files-from=-", "outside.p22"},
                  {.standard_input = {'e', 's', 't', '/', 'b', '/', 'Z', '.', 'p', '2', '2'}});
    EXPECT_EQ(file_paths(run.out), (std::vector<std::string>{"outside.p22", "est/b/Z.p22"}));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--files-from=-", "-"},
          std::vector<std::string>{"--files-from=-"}}) {
        // Standard input cannot be the list and a library at once. The "-" is refused as an
        // operand and also when it is read from the list itself.
        auto refused = run_cli(arguments, {.standard_input = {'-', '\n'}});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
    }
    auto missing = run_cli({"-fjsonl", "--files-from=none.list"});
    // A list that cannot be opened ends the run with nothing written. A file that cannot be opened
    // only gets an error, and the others go on.
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("none.list"), std::string::npos);
}

TEST(estate, an_empty_list_is_an_empty_catalog_and_reads_no_standard_input) {
    estate e;
    write_text(e.dir.path() / "empty.list", "\n\r\n");
    std::vector<std::uint8_t> library = fixture::library_bytes(fixture::small_library(1));
    // A library waits on standard input to show that it is not touched. "No file named" means
    // standard input only when no list was given; an empty list is a choice of no files, and the
    // run succeeds.
    auto run = run_cli({"-fjson", "--files-from=empty.list"}, {.standard_input = library});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"files\":[]"), std::string::npos) << run.out;
    for (const char* format : {"-fjsonl", "-fcsv", "-ftext"}) {
        auto other = run_cli({format, "--files-from=empty.list"}, {.standard_input = library});
        EXPECT_EQ(other.status, 0) << format;
        // "M1" is the name of the module waiting on standard input, and would show up if it had
        // been read.
        EXPECT_EQ(other.out.find("M1"), std::string::npos) << format;
    }
}

// The shards of a list share it out, each file in exactly one, and each keeps its place in the
// whole list.
TEST(estate, shards_share_the_list_and_keep_each_files_place) {
    estate e;
    memory_file_system standard;
    host_path_files files(standard);
    // The list is made directly, without the command line, because a file's place in the whole
    // list does not show in the catalog's paths.
    file_list_request request;
    request.operands = {"est", "outside.p22"};
    request.recursive = true;
    file_list whole = make_file_list(request, files);
    // Five files below "est" and the one beside it. The joined shards are measured against this
    // list.
    ASSERT_EQ(whole.files.size(), 6u);
    // One shard must be the whole list. Seven shards for six files leave at least one empty, which
    // must not be an error.
    for (std::uint64_t count : {1u, 2u, 3u, 7u}) {
        std::vector<listed_file> joined;
        for (std::uint64_t index = 1; index <= count; ++index) {
            request.shard = shard_choice{index, count};
            file_list shard = make_file_list(request, files);
            for (const listed_file& f : shard.files)
                EXPECT_TRUE(in_shard(f.path, *request.shard));
            joined.insert(joined.end(), shard.files.begin(), shard.files.end());
        }
        // The shards come one after the other, each in its own order. Sorting by index puts the
        // files back in the order of the whole list.
        std::sort(joined.begin(), joined.end(),
                  [](const listed_file& a, const listed_file& b) { return a.index < b.index; });
        ASSERT_EQ(joined.size(), whole.files.size()) << count;
        for (std::size_t i = 0; i < joined.size(); ++i) {
            EXPECT_EQ(joined[i].path, whole.files[i].path);
            // The indexes must be 0, 1, 2 and so on without a gap or a repeat. A file lost by all
            // shards or taken by two would break the row.
            EXPECT_EQ(joined[i].index, i);
        }
    }
    // The hash is XXH3-64 with seed 0 of the path's bytes, as xxhsum -H3 gives it: "est/a/x.P22"
    // is 0x5d18415928c4ff0a, 0 modulo 2, 1 modulo 3, 6 modulo 7.
    EXPECT_TRUE(in_shard("est/a/x.P22", {1, 2}));
    // A shard's number is the remainder plus 1, as shards count from 1: remainder 0 of 2 is shard
    // 1/2, 1 of 3 is 2/3, and 6 of 7 is 7/7.
    EXPECT_TRUE(in_shard("est/a/x.P22", {2, 3}));
    EXPECT_TRUE(in_shard("est/a/x.P22", {7, 7}));
    EXPECT_FALSE(in_shard("est/a/x.P22", {1, 7}));
    // Through the command line: the shards' catalogs hold every file once.
    std::multiset<std::string> seen;
    for (const char* shard : {"--shard=1/3", "--shard=2/3", "--shard=3/3"}) {
        auto run = run_cli({"-r", "-fjsonl", shard, "est", "outside.p22"});
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& path : file_paths(run.out))
            seen.insert(path);
    }
    std::multiset<std::string> all;
    for (const listed_file& f : whole.files)
        all.insert(f.path);
    // Multisets ignore the order but count repeats, so a path that came from two shards would show
    // as a difference.
    EXPECT_EQ(seen, all);
}
} // namespace

namespace {
// A set of libraries with a file of every fate: read whole, an image, cut short, missing, a folder.
struct mixed_set {
    fixture::temp_dir dir;
    std::vector<std::string> names;
    mixed_set() {
        for (int i = 0; i < 9; ++i) {
            std::string name = "lib" + std::to_string(i) + ".p22";
            // The sizes run from 1 to 57 modules, so the files take different times and need not
            // finish in the order in which they were started.
            fixture::write_library(dir.path() / name, fixture::small_library(1 + i * 7));
            names.push_back(name);
        }
        fixture::library image = fixture::small_library(2);
        fixture::write_file(dir.path() / "img.b22", fixture::library_bytes(image));
        std::vector<std::uint8_t> cut = fixture::library_bytes(fixture::small_library(5));
        cut.resize(cut.size() - 7);
        fixture::write_file(dir.path() / "cut.p22", cut);
        fs::create_directory(dir.path() / "folder.p22");
        // Each place counts what was put in before it. The list becomes lib0, lib1, lib2, cut,
        // lib3, missing, lib4, img, lib5 and so on, with failures between good files, so that a
        // message or part out of turn would show.
        names.insert(names.begin() + 3, "cut.p22");
        names.insert(names.begin() + 5, "missing.p22");
        names.insert(names.begin() + 7, "img.b22");
        names.push_back("folder.p22");
        // The same library a second time: a file named twice is read and written twice, and two
        // jobs may have it open at once.
        names.push_back("lib1.p22");
    }
};

TEST(estate, files_read_at_once_write_what_one_at_a_time_writes) {
    mixed_set set;
    // Both sorts of output are here: those written file by file, where parts must be put back in
    // order, and those such as --xref and --why that draw on the whole set.
    const std::vector<std::vector<std::string>> outputs = {
        {"-fjson"},    {"-fjsonl"},        {"-fcsv"},
        {"-ftsv"},     {"-ftext"},         {"-ftext", "--mode=all"},
        {"--printer"}, {"--xref"},         {"--xref", "-fjson"},
        {"--why=M1"},  {"--if-removed=M1"}};
    for (const auto& output : outputs) {
        std::vector<std::string> arguments = output;
        arguments.insert(arguments.end(), set.names.begin(), set.names.end());
        std::vector<std::string> one = arguments, many = arguments;
        one.insert(one.begin(), "-j1");
        many.insert(many.begin(), "--jobs=8");
        auto in_turn = run_cli(one), at_once = run_cli(many);
        // The cut file alone would give 1; the missing file and the folder raise it to 2, whatever
        // finishes last.
        EXPECT_EQ(in_turn.status, 2) << output[0];
        EXPECT_EQ(at_once.status, in_turn.status) << output[0];
        EXPECT_EQ(at_once.out, in_turn.out) << output[0];
        EXPECT_EQ(at_once.err, in_turn.err) << output[0];
        // Without -j: every core, the same bytes.
        auto by_default = run_cli(arguments);
        EXPECT_EQ(by_default.out, in_turn.out) << output[0];
    }
    // Only the files read whole: status 0, and the JSON document stays valid.
    std::vector<std::string> good = {"-j", "4", "-fjson", "lib0.p22", "lib1.p22", "lib2.p22"};
    auto run = run_cli(good);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(catalog_fixture::schema_errors(run.out, false), "");
}

// The output of one file beyond what memory holds goes to a temporary file and comes back whole.
TEST(estate, a_files_output_beyond_memory_is_held_in_a_temporary_file) {
    struct plain_sink final : output_sink {
        std::uint16_t write_all(const char*, std::size_t) override { return 0; }
    } shown_as;
    std::string written;
    // The third argument is the memory limit, 1000 bytes in place of the usual one. The 300 pieces
    // come to 2890 bytes and reach the limit after 111 of them, so part of the text is written
    // before the change to a file and part after it.
    held_output held(shown_as, {}, 1000);
    for (int i = 0; i < 300; ++i) {
        std::string piece = "piece " + std::to_string(i) + "\n";
        written += piece;
        ASSERT_EQ(held.write_all(piece.data(), piece.size()), 0);
    }
    // Without this check the test would pass even if everything had stayed in memory.
    EXPECT_TRUE(held.spilled());
    struct collect final : output_sink {
        std::string text;
        std::uint16_t write_all(const char* bytes, std::size_t count) override {
            text.append(bytes, count);
            return 0;
        }
    } target;
    pending_io_result pending;
    console_output out(pending, target);
    EXPECT_EQ(held.put_into(out), 0);
    // The output may still keep bytes of its own, so it is flushed before the target's text is
    // compared.
    out.flush();
    EXPECT_EQ(target.text, written);
}

// A library whose catalog is larger than a file's share of memory: the same bytes with -j, no
// temporary file left behind, and a temporary folder that cannot take it is status 2.
TEST(estate, a_large_part_passes_through_the_temporary_folder) {
    fixture::temp_dir dir;
    fixture::library big;
    // 16000 modules make a catalog beyond the limit for one file. The small libraries before and
    // behind it check that the order holds while the big one is on disk.
    for (int i = 0; i < 16000; ++i)
        big.entries.push_back({.name = "BIGNAME" + std::to_string(i), .code = {1, 2, 3, 4}});
    fixture::write_library(dir.path() / "big.p22", big);
    fixture::write_library(dir.path() / "small.p22", fixture::small_library(3));
    fs::create_directory(dir.path() / "tmp");
    std::string tmp = (dir.path() / "tmp").string();
    const char* before = std::getenv("TMPDIR");
    // The value is copied, because changing the environment can make the pointer from getenv
    // invalid. Afterwards the pointer only tells whether the variable was set at all.
    std::string kept = before ? before : "";
    fixture::set_environment("TMPDIR", tmp.c_str());
    auto one = run_cli({"-j1", "-fjsonl", "small.p22", "big.p22", "small.p22"});
    auto many = run_cli({"-j3", "-fjsonl", "small.p22", "big.p22", "small.p22"});
    // If the limit were raised above this size, nothing would go to the temporary folder and the
    // rest would prove nothing. The check makes that visible.
    ASSERT_GT(one.out.size(), held_output::memory_limit);
    EXPECT_EQ(many.status, 0) << many.err;
    EXPECT_EQ(many.out, one.out);
    EXPECT_TRUE(fs::is_empty(tmp));
    fixture::set_environment("TMPDIR", (dir.path() / "no-such-folder").string().c_str());
    auto refused = run_cli({"-j3", "-fjsonl", "small.p22", "big.p22", "small.p22"});
    // The variable is put back before the checks, and cleared if it was not set at first, so that
    // later tests find the environment as it was.
    fixture::set_environment("TMPDIR", before ? kept.c_str() : nullptr);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("rizizazi: a temporary file for the output: "), std::string::npos)
        << refused.err;
    // What was written before the file that could not be held is the run's beginning.
    EXPECT_EQ(one.out.rfind(refused.out, 0), 0u);
}
} // namespace

namespace {
TEST(estate, the_progress_line_tells_files_pace_and_time_left) {
    // The text is made from the numbers alone, so no clock is needed. 2 MiB in 2 s is 1.0 MiB/s,
    // and the other 2 MiB take 0:02. Without sizes, one file in 20 s puts the remaining three at
    // 1:00. With sizes the bytes decide: 1000 in 4000 s leaves 2000 for 8000 s, which is 2:13:20,
    // where counting files would give 4000 s.
    struct {
        std::size_t done, total;
        std::int64_t bytes_done, total_bytes;
        double seconds;
        const char* text;
    } cases[] = {
        {0, 3, 0, 0, 0, "rizizazi: 0/3 files, -- B/s, --:-- left"},
        {2, 4, 2 << 20, 4 << 20, 2.0, "rizizazi: 2/4 files, 1.0 MiB/s, 0:02 left"},
        // Sizes not known: the time left by files.
        {1, 4, 0, 0, 20.0, "rizizazi: 1/4 files, -- B/s, 1:00 left"},
        {1, 2, 1000, 3000, 4000.0, "rizizazi: 1/2 files, 0.2 B/s, 2:13:20 left"},
        {5, 5, 5ll << 30, 5ll << 30, 2.5, "rizizazi: 5/5 files, 2.0 GiB/s, 0:00 left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progress_line::text_of(c.done, c.total, c.bytes_done, c.total_bytes, c.seconds),
                  c.text);
}
} // namespace
