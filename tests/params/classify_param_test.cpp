#include <gtest/gtest.h>

#include "params_harness.hpp"

namespace {

using texts = std::vector<std::string>;

std::string repeat(char c, std::size_t count) {
    return std::string(count, c);
}

struct classify_case {
    texts arguments;
    texts stored;
    std::string option_text;
    std::string source_path;
};

void expect_filed(const std::vector<classify_case>& cases) {
    for (const classify_case& c : cases) {
        fixture::params_harness params;
        params.file(c.arguments);
        std::string shown = c.arguments.empty() ? "" : c.arguments.front();
        EXPECT_EQ(params.stored(), c.stored) << shown;
        EXPECT_EQ(params.store.list.count, c.stored.size()) << shown;
        EXPECT_EQ(params.store.option_text, c.option_text) << shown;
        EXPECT_EQ(params.store.source_path, c.source_path) << shown;
    }
}

TEST(params_classify_param, lower_cases_only_the_letters_a_to_z) {
    expect_filed({
        {{}, {}, "", ""},
        {{"MyLib.P22"}, {"mylib.p22"}, "", ""},
        // The neighbours of A and Z, and bytes above 127, stay as they are.
        {{"@AZ[\\]^_`az{"}, {"@az[\\]^_`az{"}, "", ""},
        {{"\304BC\351"}, {"\304bc\351"}, "", ""},
        {{"/A/Q"}, {}, "a/q", ""},
        {{"SOURCEPATH-C:\\LIBS", "PRINT-ABC"}, {"print-abc"}, "", "c:\\libs\\"},
    });
}

TEST(params_classify_param, files_each_argument_by_the_first_keyword_it_begins_with) {
    expect_filed({
        // "=" arguments are consumed and not counted.
        {{"=x", "mylib", "="}, {"mylib"}, "", ""},
        // An option never reaches the list; the last one counts, up to its first "-".
        {{"/a", "mylib", "/q"}, {"mylib"}, "q", ""},
        {{"/a/q"}, {}, "a/q", ""},
        {{"/all-x"}, {}, "all", ""},
        {{"/d-/a"}, {}, "d", ""},
        {{"/-a"}, {}, "", ""},
        {{"/"}, {}, "", ""},
        {{"/a", "/"}, {}, "", ""},
        // A keyword counts only at the start; elsewhere the text is a file parameter.
        {{"x/a", "x=y", "xsourcepath-d"}, {"x/a", "x=y", "xsourcepath-d"}, "", ""},
        // The options of a longer argument are cut at 79 characters like any text.
        {{"/" + repeat('a', 100)}, {}, repeat('a', 78), ""},
    });
}

TEST(params_classify_param, sourcepath_sets_the_directory_with_exactly_one_backslash) {
    expect_filed({
        {{"sourcepath-c:\\libs"}, {}, "", "c:\\libs\\"},
        {{"sourcepath-c:\\libs\\\\\\"}, {}, "", "c:\\libs\\"},
        {{"sourcepath-c:"}, {}, "", "c:\\"},
        {{"sourcepath-.."}, {}, "", "..\\"},
        {{"sourcepath-\\"}, {}, "", ""},
        {{"sourcepath-c:\\libs", "sourcepath-."}, {}, "", ""},
        {{"sourcepath-c:\\libs", "sourcepath-"}, {}, "", ""},
        // Only the first "-" ends the keyword: the rest keeps its own.
        {{"sourcepath-a-b"}, {}, "", "a-b\\"},
    });
}

TEST(params_classify_param, file_parameters_get_the_source_path_behind_their_first_dash) {
    expect_filed({
        {{"sourcepath-C:\\LIBS", "lib-mylib", "mylib", "a-b-c"},
         {"lib-c:\\libs\\mylib", "c:\\libs\\mylib", "a-c:\\libs\\b-c"},
         "",
         "c:\\libs\\"},
        // The source path applies only behind the argument that set it.
        {{"x", "sourcepath-d:", "y"}, {"x", "d:\\y"}, "", "d:\\"},
        {{"sourcepath-d:", "x", "sourcepath-.", "y"}, {"d:\\x", "y"}, "", ""},
        // These keywords name no file of the source directory.
        {{"sourcepath-d:", "print-abc", "map-abc", "start-abc", "version-abc"},
         {"print-abc", "map-abc", "start-abc", "version-abc"},
         "",
         "d:\\"},
        {{"sourcepath-d:", "prints-abc", "print"}, {"prints-d:\\abc", "d:\\print"}, "", "d:\\"},
        {{"sourcepath-d:", "x-"}, {"x-d:\\"}, "", "d:\\"},
    });
}

TEST(params_classify_param, long_texts_are_cut_at_79_before_and_after_the_source_path) {
    std::string hundred = repeat('a', 50) + repeat('b', 50);
    expect_filed({
        {{hundred}, {hundred.substr(0, 79)}, "", ""},
        {{"sourcepath-d:\\dir", hundred}, {("d:\\dir\\" + hundred).substr(0, 79)}, "", "d:\\dir\\"},
        // The first "-" is looked for in the cut text: one behind character 79 is no longer there.
        {{"sourcepath-d:", repeat('x', 80) + "-y"}, {"d:\\" + repeat('x', 76)}, "", "d:\\"},
        {{"sourcepath-d:", repeat('x', 78) + "-y"}, {repeat('x', 78) + "-"}, "", "d:\\"},
    });
}

TEST(params_classify_param, a_source_path_of_79_characters_loses_its_backslash) {
    fixture::params_harness params;
    std::string path = repeat('p', 79);
    params.store.source_path = path;
    normalise_dir(params.store.source_path);
    EXPECT_EQ(params.store.source_path, path);
    std::string shorter = repeat('p', 78);
    normalise_dir(shorter);
    EXPECT_EQ(shorter, repeat('p', 78) + "\\");
}

} // namespace
