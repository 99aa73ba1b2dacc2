// DOS names on the host file system: how a name becomes the host path that is opened, and the
// full path text that the report heading shows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/dos_names.hpp"

namespace {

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
        // a current directory that cannot be named
        {"demo.p22", "", "DEMO.P22"},
        {"a\\..\\..\\b\\.\\c", "", "../B/C"},
        {"sub\\", "", "SUB/"},
        {"", "", ""},
        {"x:", "", ""},
        {"c:\\lib\\demo", "", "/LIB/DEMO"},
    };
    for (auto [name, current_dir, full] : cases)
        EXPECT_EQ(dos_full_path(name, current_dir), full) << name << " in " << current_dir;
}

// A name keeps at most 64 parts and a full path at most 128; what lies past either is dropped,
// and a ".." behind the limit still takes back the last part kept.
TEST(dos_full_path, drops_the_parts_past_its_limits) {
    auto repeated = [](std::string_view piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    struct {
        std::string name, current_dir, full;
    } cases[] = {
        {repeated("d\\", 64) + "x", "/w", "/W" + repeated("/D", 64)},
        {repeated("d\\", 63) + "x", "", repeated("D/", 63) + "X"},
        {"x", repeated("/d", 128), repeated("/D", 128)},
        {"..\\x", repeated("/d", 130), repeated("/D", 127) + "/X"},
        {"x", repeated("/d", 127), repeated("/D", 127) + "/X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos_full_path(c.name, c.current_dir), c.full)
            << c.name << " in " << c.current_dir;
}

TEST(fold_dots, folds_as_text_and_keeps_only_what_climbs_above_a_relative_start) {
    struct {
        std::string_view name;
        std::vector<std::string> parts;
    } cases[] = {
        {"L\\..\\small", {"small"}},
        {"a\\.\\b\\..\\c", {"a", "c"}},
        {"..\\..\\x", {"..", "..", "x"}},
        {"a\\..\\..\\x", {"..", "x"}},
        {"\\..\\x", {"x"}},
        {"c:\\a\\..\\..\\x", {"x"}},
        {"a\\..", {}},
    };
    for (const auto& c : cases) {
        dos_path_parts name = split_dos_name(c.name);
        fold_dots(name);
        EXPECT_EQ(name.parts, c.parts) << c.name;
    }
}

TEST(split_dos_name, backslashes_separate_and_a_drive_is_dropped) {
    dos_path_parts parts = split_dos_name("D:\\one\\\\two\\three.p22");
    EXPECT_TRUE(parts.absolute);
    ASSERT_EQ(parts.parts.size(), 3u);
    EXPECT_EQ(parts.parts[0], "one");
    EXPECT_EQ(parts.parts[2], "three.p22");

    parts = split_dos_name("d:one/two");
    EXPECT_FALSE(parts.absolute);
    ASSERT_EQ(parts.parts.size(), 1u);
    EXPECT_EQ(parts.parts[0], "one/two"); // a slash is no separator

    std::string deep;
    for (int i = 0; i < 65; ++i)
        deep += "d\\";
    EXPECT_TRUE(split_dos_name(deep).too_deep);
}

} // namespace
