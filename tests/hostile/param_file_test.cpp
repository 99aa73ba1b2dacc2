// Abusive parameter files: NUL bytes, ten thousand tokens, a token of 100,000 characters, a file
// that names itself and two that name each other. Each run ends, with the status its content
// calls for.
#include <gtest/gtest.h>

#include <regex>

#include "hostile_support.hpp"

namespace {

std::vector<unsigned char> demo_library() {
    fixture::module_entry program{.work = 1,
                                  .name = "DEMO",
                                  .params = {{5, 4}},
                                  .object_time = fixture::pack_time(8, 5),
                                  .code = {1, 2},
                                  .externals = {{.name = "SUB", .uses = 1}}};
    std::vector<std::uint8_t> bytes = fixture::library_bytes({.entries = {program}});
    return {bytes.begin(), bytes.end()};
}

struct param_run {
    int status = 0;
    std::string output;
};

// Runs "paramin-p.txt" beside demo.p22 and the given parameter files (p.txt among them).
param_run run_with(const std::vector<std::pair<std::string, std::string>>& param_files,
                   std::vector<std::string> arguments = {"paramin-p.txt"}) {
    memory_file_system files;
    files.add_file("demo.p22", demo_library());
    for (const auto& [name, text] : param_files)
        files.add_file(name, std::vector<unsigned char>(text.begin(), text.end()));
    fixture::run_options options;
    options.files = &files;
    fixture::run_result r = fixture::run_in_process(arguments, options);
    return {r.status, r.output};
}

std::string repeated(std::string_view token, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += token;
        text += i % 10 == 9 ? "\r\n" : " ";
    }
    return text;
}

// `times` tokens on one line, separated by control bytes other than line ends.
std::string split_by_controls(std::string_view token, int times) {
    static constexpr char separators[] = {'\t', '\x01', '\x1f', '\x0b'};
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += separators[i % 4];
        text += token;
    }
    return text;
}

bool lists_in(const param_run& run, std::string_view mode_word) {
    return hostile::contains(run.output,
                             "--   RIZIZAZI " + std::string(mode_word) + " of file: ") &&
           run.output.ends_with(hostile::end_of_job);
}

// The report of a fault raised while the parameters are collected, and nothing else.
void expect_collection_fault(const param_run& run, int code, std::string_view text) {
    EXPECT_EQ(run.status, code);
    const std::regex report("!  error  in tormunit. \r\n\\*\\*\\* Runtime error \\( " +
                            std::to_string(code) + "\\): " + std::string(text) +
                            ",  called from [0-9A-F]{4}:[0-9A-F]{4}\r\n Program terminated\\.\r\n");
    EXPECT_TRUE(std::regex_match(run.output, report)) << run.output;
}

TEST(hostile_param_files, nul_bytes_separate_tokens) {
    const param_run listed = run_with({{"p.txt", std::string("\0demo\0\0/a\0", 10)}});
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(lists_in(listed, "ALL ")) << listed.output;

    const param_run split = run_with({{"p.txt", std::string("de\0mo", 5)}});
    EXPECT_EQ(split.status, 2);
    EXPECT_EQ(split.output, "*** File does not exist: de\r\n");

    // Nothing but NUL bytes: no file parameter, so the library would be standard input, which
    // this run has not got.
    const param_run empty = run_with({{"p.txt", std::string(1000, '\0')}});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.output, "*** File does not exist: \r\n");
}

TEST(hostile_param_files, ten_thousand_tokens) {
    struct {
        std::string label, text;
        int status;
        std::string_view mode_word;
    } cases[] = {
        {"options", "demo " + repeated("/a", 10000), 0, "ALL "},
        {"consumed", repeated("=x", 10000) + "demo /p", 0, "PARAMS "},
        {"source paths", repeated("sourcepath-.", 10000) + "demo /c", 0, "COMPILER "},
        {"options split by control bytes", "demo" + split_by_controls("/d", 10000), 0, "DETAILS "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const param_run run = run_with({{"p.txt", c.text}});
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(lists_in(run, c.mode_word)) << run.output.substr(0, 500);
    }
    // Ten thousand file parameters overflow the store of 48 at the 49th.
    expect_collection_fault(run_with({{"p.txt", repeated("x", 10000)}}), 203, "Heap overflow");
}

TEST(hostile_param_files, a_token_of_100000_characters_keeps_its_first_79) {
    // The characters behind the first 79 are dropped: they do not make a "/d" option.
    const std::string long_option = "=" + std::string(78, 'x') + "/d" + std::string(99919, 'y');
    const param_run dropped = run_with({{"p.txt", "demo /a " + long_option}});
    EXPECT_EQ(dropped.status, 0);
    EXPECT_TRUE(lists_in(dropped, "ALL ")) << dropped.output.substr(0, 500);

    // As a library name it is cut to 79, and its base name to 8.
    const param_run name = run_with({{"p.txt", "demo" + std::string(99996, 'x')}});
    EXPECT_EQ(name.status, 2);
    EXPECT_EQ(name.output, "*** File does not exist: demoxxxx\r\n");

    // The same on the command line.
    const param_run argument = run_with({}, {"demo.p22/a" + std::string(99990, 'z')});
    EXPECT_EQ(argument.status, 0);
    EXPECT_TRUE(lists_in(argument, "ALL ")) << argument.output.substr(0, 500);
}

TEST(hostile_param_files, nesting_without_end_stops_with_stack_overflow) {
    expect_collection_fault(run_with({{"p.txt", "demo paramin-p.txt /a"}}), 202, "Stack overflow");
    expect_collection_fault(
        run_with({{"p.txt", "demo paramin-q.txt"}, {"q.txt", "/a paramin-p.txt"}}), 202,
        "Stack overflow");
    // Named in any case: the names are lower-cased, and found without regard to case.
    expect_collection_fault(run_with({{"p.txt", "PARAMIN-P.TXT"}}), 202, "Stack overflow");
}

} // namespace
