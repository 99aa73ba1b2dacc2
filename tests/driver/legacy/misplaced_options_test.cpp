// The note for a long option written behind the library on the legacy command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/legacy/misplaced_options.hpp"

namespace {
// The note names only the first long option, but its command moves all of them to the front in
// their order; the other arguments follow in theirs. Words with a blank or a quote are quoted for
// a shell. Short options and a lone "-" give no note.
TEST(misplaced_options, a_long_option_behind_the_library_is_named_with_the_command_to_write) {
    struct {
        std::vector<std::string_view> arguments;
        std::string note; // "" for none
    } cases[] = {
        {{"demo.p22", "--format=json"},
         "'--format=json' after the library is not an option here; write: rizizazi "
         "--format=json demo.p22"},
        {{"demo", "/a", "--xref", "--format=dot", "b c"},
         "'--xref' after the library is not an option here; write: rizizazi --xref "
         "--format=dot demo /a 'b c'"},
        {{"it's", "--lf"},
         "'--lf' after the library is not an option here; write: rizizazi --lf 'it'\\''s'"},
        {{"demo"}, ""},
        {{"demo", "/a", "-h", "-"}, ""},
        {{"paramin-job.txt"}, ""},
        {{}, ""},
    };
    // No note and an empty note count as the same here.
    for (const auto& c : cases)
        EXPECT_EQ(misplaced_options_note(c.arguments).value_or(""), c.note);
}
} // namespace
