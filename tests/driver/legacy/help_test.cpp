/*
 * Checks when the legacy command line answers with its help text and when it looks for a library
 * instead. The word counts only in capitals and as the first argument; in small letters it is a
 * file name. Both tests compare the whole output.
 */
#include <gtest/gtest.h>

#include "run_in_process.hpp"

namespace {

// Compared byte for byte, including the blanks before some line ends and "\r\n" on every line.
const std::string help_text =
    "Help information for RAREroruro:\r\n"
    "The program produces a catalog listing of the programs\r\n"
    " in a MQ7410 object library.\r\n"
    "\r\n"
    "Call syntax:\r\n"
    "RIZIZAZI <library> { option }\r\n"
    "         <library>:\r\n"
    "                         LIB-<filepath>          name of library file\r\n"
    "                         <filepath>              name of library file\r\n"
    "                 Default extension is  \".P22\"  \r\n"
    "         option:\r\n"
    "                         /LOOKUP    all programs are listed\r\n"
    "                         /ALL       all external routines are listed\r\n"
    "                         /IMAGE     modules in crosslinked file are listed\r\n"
    "                         /PARAMS    all parameterlists are listed.\r\n"
    "                         /COMPILER  package and release are listed.\r\n"
    "                         /DETAIL    detailed hex dump of code.\r\n"
    "                 Default option is  /LOOKUP  \r\n"
    "\r\n"
    "! Specify parameters\r\n";

// Status 1 sets help apart from a missing library, which ends with 2. A name behind HELP changes
// nothing.
TEST(help, no_argument_or_upper_case_help_writes_the_help_text_and_exits_1) {
    fixture::temp_dir dir;
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{}, {"HELP"}, {"HELP", "demo"}}) {
        auto result = fixture::run_in_process(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, help_text);
    }
}

// The directory must be empty, or a file named help could be opened.
TEST(help, lower_case_help_is_a_library_name) {
    fixture::temp_dir dir;
    auto result = fixture::run_in_process({"help"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "*** File does not exist: help\r\n");
}

} // namespace
