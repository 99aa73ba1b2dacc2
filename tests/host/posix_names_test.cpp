// DOS names on a POSIX file system: which entry a name opens where names differ only in case,
// absolute names under the one root, and the full path the report heading shows.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/posix/posix_files.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"

namespace {

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The DOS spelling of a host path: every slash a backslash, behind a drive.
std::string dos_spelling(const std::filesystem::path& host) {
    std::string text = "c:" + host.string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

// A directory with files whose names differ only in case; each holds its own name, so a test sees
// which one a DOS name opened.
class dos_names_on_disk : public ::testing::Test {
  protected:
    void SetUp() override {
        for (std::string name : {"DEMO.P22", "Demo.P22", "only.P22", "Sub/Inner.p22",
                                 "exact/demo.p22", "exact/DEMO.P22", "plain.txt"}) {
            std::filesystem::create_directories((dir.path() / name).parent_path());
            dir.write(name, name);
        }
    }

    // The text of the file the DOS name opens, or "error N".
    std::string opened(std::string_view dos_name) {
        std::uint16_t error = 0;
        auto file = files.open(dos_name, error);
        if (!file) return "error " + std::to_string(error);
        char text[64];
        std::size_t got = file->read_some(text, sizeof text, error);
        file->close();
        return std::string(text, got);
    }

    fixture::temp_dir dir;
    posix_file_system files;
};

TEST_F(dos_names_on_disk, exact_component_first_else_first_case_insensitive_match_in_byte_order) {
    struct {
        std::string_view dos_name, opens;
    } cases[] = {
        {"Demo.P22", "Demo.P22"}, // exact
        {"DEMO.P22", "DEMO.P22"}, // exact
        {"demo.p22", "DEMO.P22"}, // no exact entry: "DEMO" sorts before "Demo"
        {"ONLY.p22", "only.P22"},
        {"sub\\inner.P22", "Sub/Inner.p22"},   // every component is looked up
        {"x:SUB\\INNER.P22", "Sub/Inner.p22"}, // drive dropped, relative to the current dir
        {"exact\\demo.p22", "exact/demo.p22"}, // exact wins over an earlier case match
        {"exact\\Demo.p22", "exact/DEMO.P22"},
        {"missing.p22", "error 2"},
        {"sub/inner.p22", "error 2"}, // a slash never separates
    };
    for (auto [dos_name, opens] : cases)
        EXPECT_EQ(opened(dos_name), opens) << dos_name;
}

TEST_F(dos_names_on_disk, absolute_names_start_at_the_one_root) {
    EXPECT_EQ(opened(dos_spelling(dir.path() / "Sub" / "Inner.p22")), "Sub/Inner.p22");
    EXPECT_EQ(opened(upper(dos_spelling(dir.path() / "only.p22"))), "only.P22")
        << "the directories above are matched without regard to case too";
}

TEST_F(dos_names_on_disk, full_path_is_the_current_directory_and_the_name_in_upper_case) {
    std::string here = upper(dir.path().string());
    EXPECT_EQ(files.full_path("sub\\inner.p22"), here + "/SUB/INNER.P22");
    EXPECT_EQ(files.full_path("..\\x"), upper(dir.path().parent_path().string()) + "/X");
    EXPECT_EQ(files.full_path(""), here + "/");
}

TEST_F(dos_names_on_disk, the_heading_names_the_file_by_its_expanded_dos_name) {
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    fixture::write_library(dir.path() / "Sub" / "Lib.P22", lib);
    dir.touch("Sub/Lib.P22", 1992, 3, 7, 9, 5);

    fixture::run_result result = fixture::run_in_process({"c:SUB\\LIB", "/q"});
    ASSERT_EQ(result.status, 0) << result.output;
    std::vector<std::string> lines = fixture::report_lines(result.output);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "--   RIZIZAZI  of file: " + upper(dir.path().string()) +
                            "/SUB/LIB.P22   1992-3-7  9:5");
}

} // namespace
