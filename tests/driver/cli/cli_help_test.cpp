// --help and --version: made from the registry, within 80 columns, naming where the schemas are
// installed, and the version the build states.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "driver/cli/cli_help.hpp"
#include "driver/cli/cli_registry.hpp"

namespace {
// std::getline drops the '\n' and gives no empty last line for text that ends in one, so the size
// of an element is its width in columns.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(cli_help, the_usage_fits_80_columns_and_names_every_option_and_format) {
    std::string usage = cli_usage_text();
    for (const std::string& line : lines_of(usage))
        EXPECT_LE(line.size(), 80u) << line;
    for (const option_row& row : option_rows()) {
        std::string label = "--" + std::string(row.long_name);
        if (!row.argument.empty()) label += "=" + std::string(row.argument);
        // An argument's '[', ']' and '.' mean something to a regex, so each gets a backslash: "["
        // becomes "\[".
        std::string pattern = std::regex_replace(label, std::regex(R"([\[\].])"), R"(\$&)");
        // The space before and the space or line end behind keep a short name from being found
        // inside a longer one.
        EXPECT_TRUE(std::regex_search(usage, std::regex(" " + pattern + "[ \n]"))) << label;
        if (row.short_name) {
            EXPECT_NE(usage.find(std::string{'-', row.short_name, ','}), std::string::npos);
        }
    }
    for (const format_row& row : format_rows())
        EXPECT_TRUE(std::regex_search(usage, std::regex("\\b" + std::string(row.word) + "\\b")))
            << row.word;
    EXPECT_NE(usage.find("share/doc/rizizazi/catalog.schema.json"), std::string::npos);
    EXPECT_EQ(usage.find("docs/"), std::string::npos);
    std::size_t examples = usage.find("\nExamples:\n");
    ASSERT_NE(examples, std::string::npos);
    std::size_t after = usage.find("\n\n", examples + 1);
    // 11 is the length of "\nExamples:\n", so the block starts at the first example and ends
    // before the empty line.
    std::string block = usage.substr(examples + 11, after - examples - 11);
    EXPECT_EQ(lines_of(block).size(), 3u) << block;
}

TEST(cli_help, the_version_in_gnu_form_is_the_projects) {
    std::ifstream lists(std::string(RIZIZAZI_SOURCE_DIR) + "/CMakeLists.txt");
    std::stringstream text;
    text << lists.rdbuf();
    std::smatch match;
    // The match keeps iterators into this string, so it must be a named one that outlives them.
    std::string whole = text.str();
    ASSERT_TRUE(
        std::regex_search(whole, match, std::regex(R"(project\(rizizazi VERSION ([0-9.]+))")));
    std::vector<std::string> lines = lines_of(cli_version_text());
    // Stops here when there are fewer lines, as the three indexes below would run past the end.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "rizizazi " + match[1].str());
    EXPECT_EQ(lines[1].rfind("Copyright (C) ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("License Expat", 0), 0u);
}
} // namespace
