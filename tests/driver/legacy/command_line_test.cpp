/*
 * Runs the legacy command line in process on small libraries and compares what it decided with
 * tables of cases. The decisions are read back from the report: run() takes the mode and the file
 * from the heading, and the banner from a line of its own. The tests cover the precedence of
 * options, the search for the file, the name given when nothing is found, and a library from
 * standard input. The names in the arguments are relative, so the tests on disk keep a temp_dir
 * alive during each run.
 */
#include <gtest/gtest.h>

#include "library_builder.hpp"
#include "memory_files.hpp"
#include "run_in_process.hpp"

namespace {

using texts = std::vector<std::string>;

// Shared by the tests; a case that needs another kind of library changes a copy.
const fixture::library one_module{{{.name = "MAIN"}}};

// What a run shows of the command line's decisions.
struct listed {
    // A run that prints no heading leaves `mode` and `file` empty, and an empty mode also means
    // LOOKUP, so the status has to be checked along with them.
    int status = 0;
    std::string mode; // the word of the heading: "" for LOOKUP, "ALL", "DETAILS" ...
    std::string file; // the last part of the heading's full path
    bool banner = false;
    int key_waits = 0;
    std::string output;
};

// Runs the program and picks the decisions out of its report. If the report has several headings,
// the last one sets the mode and the file.
listed run(const texts& arguments, const fixture::run_options& options = {}) {
    fixture::run_result result = fixture::run_in_process(arguments, options);
    listed shown{result.status, "", "", false, result.key_waits, result.output};
    constexpr std::string_view heading = "--   RIZIZAZI";
    constexpr std::string_view of_file = "  of file: ";
    for (const std::string& line : fixture::report_lines(result.output)) {
        if (line.starts_with("       RAREroruro,")) shown.banner = true;
        if (!line.starts_with(heading)) continue;
        std::size_t of = line.find(of_file);
        // The path ends at the first three blanks behind it; without them `end` is npos and the
        // path takes the rest of the line.
        std::size_t end = line.find("   ", of + of_file.size());
        std::string path = line.substr(of + of_file.size(), end - of - of_file.size());
        // Without a mode "  of file: " follows the 13 characters of `heading` directly, so `of` is
        // 13. With " ALL" between them `of` is 17, and the 3 characters from 14 on are the word.
        if (of > heading.size())
            shown.mode = line.substr(heading.size() + 1, of - heading.size() - 1);
        // Both kinds of slash end a directory. If there is none, npos + 1 is 0 and the whole path
        // is the name.
        shown.file = path.substr(path.find_last_of("/\\") + 1);
    }
    return shown;
}

// The arguments in one line, to tell in a failure message which case it was.
std::string show(const texts& arguments) {
    std::string text;
    for (const std::string& argument : arguments)
        text += argument + " ";
    return text;
}

// Options are applied in a fixed order, and a later mode replaces an earlier one. In the last case
// "/a" first sets ALL although it is written last, then "x/c" sets COMPILER, and "y/d/q" sets
// DETAILS and drops the banner. All cases read the same file, so only the arguments make the
// difference.
TEST(driver_interpret_command_line, options_choose_mode_banner_and_pause_by_their_precedence) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "mylib.p22", one_module);
    struct {
        texts arguments;
        std::string mode;
        bool banner;
        bool pause;
    } cases[] = {
        {{"mylib"}, "", true, false},
        {{"mylib", "/a"}, "ALL", true, false},
        {{"MYLIB", "/ALL"}, "ALL", true, false},
        {{"mylib", "/c"}, "COMPILER", true, false},
        {{"mylib", "/p"}, "PARAMS", true, false},
        {{"mylib", "/d"}, "DETAILS", true, false},
        {{"mylib", "/x"}, "", true, false},
        // Only the last argument that begins with "/" counts.
        {{"mylib", "/a", "/q"}, "", false, false},
        {{"mylib", "/a/q"}, "ALL", false, false},
        {{"mylib", "/q", "/a"}, "ALL", true, false},
        // Its first letter, then the options behind further slashes in it.
        {{"mylib", "/d/a"}, "ALL", true, false},
        {{"mylib", "/qa"}, "", false, false},
        {{"mylib", "/aq"}, "ALL", true, false},
        {{"mylib", "/t"}, "", true, true},
        {{"mylib", "/a/t/q"}, "ALL", false, true},
        {{"mylib", "/d-/a"}, "DETAILS", true, false},
        // Options on the name: "/d" is tested after "/a", whatever their order.
        {{"mylib/d/a"}, "DETAILS", true, false},
        {{"mylib/a/d"}, "DETAILS", true, false},
        {{"mylib/q/t"}, "", false, true},
        // The name's options come after the option argument, those of later parameters last.
        {{"mylib/p", "/a"}, "PARAMS", true, false},
        {{"mylib/l", "/a"}, "", true, false},
        {{"mylib", "/p", "x/a"}, "ALL", true, false},
        {{"mylib", "x/c", "y/d/q", "/a"}, "DETAILS", false, false},
    };
    for (const auto& c : cases) {
        listed result = run(c.arguments);
        EXPECT_EQ(result.status, 0) << show(c.arguments) << result.output;
        EXPECT_EQ(result.file, "MYLIB.P22") << show(c.arguments);
        EXPECT_EQ(result.mode, c.mode) << show(c.arguments);
        EXPECT_EQ(result.banner, c.banner) << show(c.arguments);
        // The pause is seen as exactly one wait for a key; a run without "/t" must not wait at
        // all.
        EXPECT_EQ(result.key_waits, c.pause ? 1 : 0) << show(c.arguments);
    }
}

// The order is ".p22", ".t22", then the bare name; with "/i" known in time it is ".b22", then
// ".t22". Each case puts several candidates on disk or only a late one, and the heading tells
// which was opened.
TEST(driver_interpret_command_line, tries_the_default_extensions_in_order) {
    struct {
        texts on_disk;
        texts arguments;
        std::string file;
        std::string mode;
    } cases[] = {
        {{"mylib.p22", "mylib.t22", "mylib"}, {"mylib"}, "MYLIB.P22", ""},
        {{"mylib.t22", "mylib"}, {"mylib"}, "MYLIB.T22", ""},
        {{"mylib"}, {"mylib"}, "MYLIB", ""},
        {{"mylib.b22", "mylib.p22"}, {"mylib", "/i"}, "MYLIB.B22", "IMAGE"},
        {{"mylib.b22", "mylib.p22"}, {"mylib/i"}, "MYLIB.B22", "IMAGE"},
        {{"mylib.p22", "mylib.t22"}, {"mylib", "/i"}, "MYLIB.T22", "IMAGE"},
        // An option on a later parameter takes effect only after the extension was chosen.
        {{"mylib.b22", "mylib.p22"}, {"mylib", "x/i"}, "MYLIB.P22", "IMAGE"},
        // A given extension is used as it is.
        {{"mylib.p22", "mylib.t22"}, {"mylib.t22"}, "MYLIB.T22", ""},
        {{"mylib.", "mylib.p22"}, {"mylib."}, "MYLIB.", ""},
        // Names on disk are found without regard to case.
        {{"DEMO.P22"}, {"demo"}, "DEMO.P22", ""},
        {{"Demo.t22"}, {"DEMO"}, "DEMO.T22", ""},
        {{"Libs/Demo.B22"}, {"libs\\demo", "/i"}, "DEMO.B22", "IMAGE"},
        // The base name keeps 8 characters; the directory part may hold a point.
        {{"averyver.t22"}, {"averyverylongname"}, "AVERYVER.T22", ""},
        {{"sub.d/demo.p22"}, {"sub.d\\demo"}, "DEMO.P22", ""},
        {{"demo.p22"}, {"c:demo"}, "DEMO.P22", ""},
        // "lib-" is dropped through its first occurrence, wherever it stands.
        {{"mylib.p22"}, {"lib-mylib.p22"}, "MYLIB.P22", ""},
        {{"mylib.p22"}, {"LIB-MyLib"}, "MYLIB.P22", ""},
        {{"mylib.p22"}, {"xlib-mylib"}, "MYLIB.P22", ""},
        {{"sub/demo.p22"}, {"sourcepath-sub", "lib-demo"}, "DEMO.P22", ""},
        {{"sub/demo.p22"}, {"sourcepath-sub\\\\", "demo"}, "DEMO.P22", ""},
        {{"print-x.p22", "sub/print-x.p22"}, {"sourcepath-sub", "print-x"}, "PRINT-X.P22", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a new directory, as a file left by an earlier case could be found first.
        fixture::temp_dir dir;
        for (const std::string& name : c.on_disk) {
            // For a name without a directory the parent is the temporary directory itself, and
            // nothing is created.
            std::filesystem::create_directories((dir.path() / name).parent_path());
            fixture::library lib = one_module;
            // A ".b22" file is written as an image, in either case of the extension, to suit the
            // "/i" runs that open it.
            lib.image = name.ends_with(".b22") || name.ends_with(".B22");
            fixture::write_library(dir.path() / name, lib);
        }
        listed result = run(c.arguments);
        EXPECT_EQ(result.status, 0) << show(c.arguments) << result.output;
        EXPECT_EQ(result.file, c.file) << show(c.arguments);
        EXPECT_EQ(result.mode, c.mode) << show(c.arguments);
    }
}

// The message holds the name after options are cut off, "lib-" is dropped and long parts are
// shortened. Where default extensions were tried, the bare name was the last, so "mylib" appears
// without one. "mylib/i" fails beside "mylib.p22", since that extension is not tried for an image.
// A directory of the right name is not a library either.
TEST(driver_interpret_command_line, a_missing_library_names_the_last_name_tried_and_exits_2) {
    // With its backslash the directory part has 70 characters; the cut to 67 takes the backslash
    // and two of the letters, so "demo" follows the letters directly.
    std::string long_dir(69, 'd');
    struct {
        texts on_disk;
        texts arguments;
        std::string name;
    } cases[] = {
        {{}, {"mylib"}, "mylib"},
        {{}, {"mylib/a/q"}, "mylib"},
        {{"mylib.p22"}, {"mylib.t22"}, "mylib.t22"},
        {{"mylib.p22"}, {"mylib."}, "mylib."},
        {{"mylib.p22"}, {"mylib/i"}, "mylib"},
        {{}, {"averyverylongname"}, "averyver"},
        // A colon ends the directory part too, so the base name behind it keeps its 8.
        {{}, {"c:averyverylongname"}, "c:averyver"},
        {{"x.p22"}, {"lib-lib-x"}, "lib-x"},
        // The directory keeps 67 characters, and so loses its backslash.
        {{}, {long_dir + "\\demo"}, long_dir.substr(0, 67) + "demo"},
        {{"folder/x"}, {"folder"}, "folder"},
    };
    for (const auto& c : cases) {
        fixture::temp_dir dir;
        for (const std::string& name : c.on_disk) {
            std::filesystem::create_directories((dir.path() / name).parent_path());
            fixture::write_library(dir.path() / name, one_module);
        }
        listed result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << show(c.arguments);
        // The whole output is compared: neither banner nor heading may come before the message.
        EXPECT_EQ(result.output, "*** File does not exist: " + c.name + "\r\n");
    }
}

// Neither "/a" nor "=mylib" counts as a file parameter. The file on disk holds the same bytes as
// standard input, so the listing alone could not tell them apart; the empty file name in the
// heading does.
TEST(driver_interpret_command_line, without_a_file_parameter_the_library_is_standard_input) {
    memory_file_system files;
    files.add_file("mylib.p22", fixture::library_bytes(one_module));
    std::vector<std::uint8_t> input = fixture::library_bytes(one_module);
    files.set_standard_input(input);
    listed result = run({"/a", "=mylib"}, {.keys = {}, .files = &files});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.mode, "ALL");
    EXPECT_EQ(result.file, "");
    EXPECT_NE(result.output.find("  1  PROGRAM   MAIN"), std::string::npos) << result.output;
}

} // namespace
