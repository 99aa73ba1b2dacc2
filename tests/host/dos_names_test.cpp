// DOS names on the host file system: how a name becomes the host path that is opened, and the
// full path text that the report heading shows.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/dos_names.hpp"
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

TEST(dos_full_path, folds_the_name_onto_the_current_directory) {
    struct {
        std::string_view name, current_dir, full;
    } cases[] = {
        {"demo.p22", "/work/libs", "/WORK/LIBS/DEMO.P22"},
        {"c:\\lib\\demo.p22", "/work", "/LIB/DEMO.P22"},    // absolute: no prefix, drive dropped
        {"x:sub\\demo.p22", "/work", "/WORK/SUB/DEMO.P22"}, // drive-relative is cwd-relative
        {"a\\.\\b\\..\\c.p22", "/w", "/W/A/C.P22"},
        {"..\\..\\..\\x.p22", "/a/b", "/X.P22"}, // nothing above the root
        {"a\\\\b\\\\\\c", "/w", "/W/A/B/C"},
        {"\\\\lib\\demo", "/w", "/LIB/DEMO"},
        {"sub\\", "/w", "/W/SUB/"},
        {"", "/work/Here", "/WORK/HERE/"}, // standard input
        {"", "/", "/"},
        {"..", "/", "/"},
        {"caf\xe9.p22", "/w", "/W/CAF\xe9.P22"}, // only ASCII letters change
    };
    for (auto [name, current_dir, full] : cases)
        EXPECT_EQ(dos_full_path(name, current_dir), full) << name << " in " << current_dir;
}

TEST(split_dos_name, backslashes_separate_and_a_drive_is_dropped) {
    dos_path_parts parts = split_dos_name("D:\\one\\\\two\\three.p22");
    EXPECT_TRUE(parts.absolute);
    ASSERT_EQ(parts.count, 3);
    EXPECT_EQ(parts.parts[0], "one");
    EXPECT_EQ(parts.parts[2], "three.p22");

    parts = split_dos_name("d:one/two");
    EXPECT_FALSE(parts.absolute);
    ASSERT_EQ(parts.count, 1);
    EXPECT_EQ(parts.parts[0], "one/two"); // a slash is no separator

    std::string deep;
    for (int i = 0; i < 65; ++i)
        deep += "d\\";
    EXPECT_TRUE(split_dos_name(deep).too_deep);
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
