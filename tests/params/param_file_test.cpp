#include <gtest/gtest.h>

#include "library_builder.hpp"
#include "memory_files.hpp"
#include "params_harness.hpp"

namespace {

using texts = std::vector<std::string>;

TEST(params_read_param_file, cuts_the_file_into_tokens_at_blanks_and_control_characters) {
    struct {
        std::string content;
        texts stored;
        std::string option_text;
    } cases[] = {
        {"mylib /a", {"mylib"}, "a"},
        {"mylib\r\n/a\r\n", {"mylib"}, "a"},
        {"  \r\n\t\r\n  \r\n", {}, ""},
        {"", {}, ""},
        {"a\tb\001c\037d\014e", {"a", "b", "c", "d", "e"}, ""},
        {std::string("a\0b", 3), {"a", "b"}, ""},
        // Every byte above 32 belongs to the token; only A to Z are lower-cased.
        {"MyLib.P22\x7f\xC4", {"mylib.p22\x7f\xC4"}, ""},
        // Ctrl-Z ends the file, inside a token too, and nothing behind it is read.
        {"a b\032 c\r\n/a", {"a", "b"}, ""},
        {"ab\032cd", {"ab"}, ""},
        {"\032a", {}, ""},
        // A token keeps 79 characters; the rest of it is dropped, not made a token of its own.
        {std::string(79, 'a') + std::string(21, 'b') + " next", {std::string(79, 'a'), "next"}, ""},
    };
    for (const auto& c : cases) {
        fixture::temp_dir dir;
        dir.write("list.txt", c.content);
        fixture::params_harness params;
        params.file({"paramin-list.txt"});
        EXPECT_EQ(params.stored(), c.stored) << c.content;
        EXPECT_EQ(params.store.option_text, c.option_text) << c.content;
        EXPECT_FALSE(params.store.param_file_open);
        EXPECT_FALSE(params.store.param_file.is_open());
    }
}

TEST(params_read_param_file, tokens_stand_in_the_place_of_the_argument_that_named_the_file) {
    fixture::temp_dir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    dir.write("sub/list.txt", "inner");
    dir.write("LIST.TXT", "sourcepath-sub b");
    dir.write("a-b.txt", "dashed");
    fixture::params_harness params;
    // The name is lower-cased, found on disk without regard to case, taken from behind the
    // first "-" only, and never gets the source path; a source path set in a file stays set.
    params.file({"a", "PARAMIN-List.Txt", "c", "paramin-a-b.txt", "paramin-list.txt"});
    EXPECT_EQ(params.stored(), (texts{"a", "sub\\b", "sub\\c", "sub\\dashed", "sub\\b"}));
}

TEST(params_read_param_file, a_nested_file_ends_each_file_that_names_it) {
    fixture::temp_dir dir;
    dir.write("outer", "x paramin-inner y");
    dir.write("inner", "u\nv");
    dir.write("top", "a paramin-mid b");
    dir.write("mid", "c\nparamin-inner\nd");
    struct {
        texts arguments;
        texts stored;
    } cases[] = {
        {{"paramin-outer"}, {"x", "u", "v"}},
        // Collection goes on with the argument behind the outermost file.
        {{"paramin-outer", "z"}, {"x", "u", "v", "z"}},
        {{"paramin-top", "z"}, {"a", "c", "u", "v", "z"}},
    };
    for (const auto& c : cases) {
        fixture::params_harness params;
        params.file(c.arguments);
        EXPECT_EQ(params.stored(), c.stored) << c.arguments.front();
        EXPECT_FALSE(params.store.param_file_open);
        EXPECT_FALSE(params.store.param_file.is_open());
    }
}

TEST(params_read_param_file, a_file_that_cannot_be_opened_stops_the_run_before_the_help_test) {
    fixture::temp_dir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    dir.write("outer", "demo paramin-gone /a");
    struct {
        texts arguments;
        std::string output;
    } cases[] = {
        {{"paramin-MISSING.TXT"}, "!!  Paramin file missing.txt  not found.\r\n"},
        {{"HELP", "paramin-missing.txt"}, "!!  Paramin file missing.txt  not found.\r\n"},
        {{"paramin-outer"}, "!!  Paramin file gone  not found.\r\n"},
        {{"paramin-folder"}, "!!  Paramin file folder  not found.\r\n"},
        // The source path is not applied to the name of a parameter file.
        {{"sourcepath-folder", "paramin-x"}, "!!  Paramin file x  not found.\r\n"},
    };
    for (const auto& c : cases) {
        auto result = fixture::run_in_process(c.arguments);
        EXPECT_EQ(result.status, 2) << c.arguments.back();
        EXPECT_EQ(result.output, c.output);
    }
}

TEST(params_read_param_file, nesting_deeper_than_16_is_a_stack_overflow) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "demo.p22", {{{.name = "MAIN"}}});
    // level1 names level2 and so on; the last one names the library.
    auto chain = [&](int depth) {
        for (int level = 1; level < depth; ++level)
            dir.write("level" + std::to_string(level), "paramin-level" + std::to_string(level + 1));
        dir.write("level" + std::to_string(depth), "demo /q");
    };
    chain(16);
    auto deepest = fixture::run_in_process({"paramin-level1"});
    EXPECT_EQ(deepest.status, 0) << deepest.output;

    chain(17);
    fixture::expect_support_report(fixture::run_in_process({"paramin-level1"}), 202,
                                   "Stack overflow");

    dir.write("self", "demo paramin-self");
    dir.write("ping", "paramin-pong");
    dir.write("pong", "paramin-ping");
    for (std::string name : {"self", "ping"}) {
        auto result = fixture::run_in_process({"paramin-" + name, "/a"});
        fixture::expect_support_report(result, 202, "Stack overflow");
    }
}

TEST(params_read_param_file, paramin_alone_reads_standard_input_to_its_end) {
    memory_file_system files;
    files.add_file("demo.p22", fixture::library_bytes({{{.name = "MAIN"}}}));
    std::string input = "demo\r\n/a\r\n";
    files.set_standard_input({input.begin(), input.end()});
    auto result = fixture::run_in_process({"paramin-", "/q"}, {.keys = {}, .files = &files});
    EXPECT_EQ(result.status, 0) << result.output;
    auto lines = fixture::report_lines(result.output);
    ASSERT_GE(lines.size(), 3u);
    // "/q" follows the file: it is the last option, so the listing is LOOKUP without banner.
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "--   RIZIZAZI  of file: /WORK/DEMO.P22   1992-3-7  9:5");
}

} // namespace
