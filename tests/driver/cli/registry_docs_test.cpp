// The manual's list of long options and the bash completion's lists say what the registry says.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "driver/cli/cli_registry.hpp"

namespace {
// A file that cannot be opened gives an empty string and no error here, so each caller has to
// notice it: the manual's test at its search for the section, the completion's test at its search
// for the assignments.
std::string source_file(const std::string& path) {
    std::ifstream in(std::string(RIZIZAZI_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page writes a hyphen as "\-", so "\-\-lf" becomes "--lf". This has to come before the
// patterns for option names, which look for plain hyphens.
std::string without_escapes(std::string line) {
    return std::regex_replace(line, std::regex(R"(\\-)"), "-");
}

std::set<std::string> registry_names() {
    std::set<std::string> names;
    for (const option_row& row : option_rows())
        names.insert(std::string(row.long_name));
    return names;
}

// The tags of the LONG OPTIONS section: each option named there, long and short, with the short
// form as "-x=name".
TEST(registry_docs, the_manual_lists_every_option_of_the_registry) {
    std::string page = source_file("docs/rizizazi.1");
    // The line end in front keeps a mention of the heading inside a line from matching. Without
    // the section the test stops here, as substr would throw on npos.
    std::size_t start = page.find("\n.SH LONG OPTIONS\n");
    ASSERT_NE(start, std::string::npos);
    // The search starts one behind `start`, or it would find this same heading again. If the
    // section is the last one, `end` is npos and substr takes the rest of the page.
    std::size_t end = page.find("\n.SH ", start + 1);
    std::istringstream section(page.substr(start, end - start));
    std::set<std::string> tagged, shorts;
    bool tag_next = false;
    for (std::string line; std::getline(section, line);) {
        if (line == ".TP") {
            tag_next = true;
            continue;
        }
        // Only the line right behind ".TP" is a tag; options mentioned in the running text do not
        // count as listed.
        if (!tag_next) continue;
        tag_next = false;
        std::string tag = without_escapes(line);
        std::smatch long_name;
        ASSERT_TRUE(std::regex_search(tag, long_name, std::regex("--([a-z][a-z-]*)"))) << tag;
        tagged.insert(long_name[1]);
        std::smatch short_name;
        // The hyphen must stand at the start or behind a blank or a quote, so the second hyphen of
        // "--format" does not give a short "f". A tag "-x, --xref" gives "x=xref".
        if (std::regex_search(tag, short_name, std::regex(R"((^|[ "])-([a-zA-Z0-9])\b)")))
            shorts.insert(short_name[2].str() + "=" + long_name[1].str());
    }
    // Equal sets catch both an option the manual leaves out and one that the registry no longer
    // has.
    EXPECT_EQ(tagged, registry_names());
    std::set<std::string> registry_shorts;
    for (const option_row& row : option_rows())
        if (row.short_name)
            registry_shorts.insert(std::string(1, row.short_name) + "=" +
                                   std::string(row.long_name));
    EXPECT_EQ(shorts, registry_shorts);
}

// A list of words that the completion script assigns to `variable`.
std::set<std::string> completion_words(const std::string& script, const std::string& variable) {
    std::smatch found;
    // The assignment must begin a line, and its list may run over several lines, since the class
    // takes everything up to the closing quote.
    std::regex assignment("\n" + variable + "=\"([^\"]*)\"");
    // A missing variable fails here without stopping; the group is then empty, and the comparison
    // in the caller fails too unless it expects no words.
    EXPECT_TRUE(std::regex_search(script, found, assignment)) << variable;
    std::istringstream words(found[1].str());
    std::set<std::string> set;
    for (std::string word; words >> word;)
        set.insert(word);
    return set;
}

TEST(registry_docs, the_completion_offers_the_registrys_options_and_formats) {
    std::string script = source_file("packaging/rizizazi.bash-completion");
    std::set<std::string> options;
    // An option that takes an argument is offered with its "=", so that the value can be typed
    // right behind it.
    for (const option_row& row : option_rows())
        options.insert("--" + std::string(row.long_name) + (row.argument.empty() ? "" : "="));
    EXPECT_EQ(completion_words(script, "_rizizazi_options"), options);
    // A command is compared only if it has a row here, so a new one with formats of its own needs
    // one.
    struct {
        cli_command command;
        const char* variable;
    } lists[] = {{cli_command::catalog, "_rizizazi_catalog_formats"},
                 {cli_command::xref, "_rizizazi_xref_formats"},
                 {cli_command::diff, "_rizizazi_diff_formats"},
                 {cli_command::why, "_rizizazi_why_formats"},
                 {cli_command::if_removed, "_rizizazi_if_removed_formats"}};
    for (auto [command, variable] : lists) {
        std::set<std::string> words;
        for (const format_row& row : format_rows())
            if (row.command == command) words.insert(std::string(row.word));
        EXPECT_EQ(completion_words(script, variable), words) << variable;
    }
}
} // namespace
