/*
 * Writes a fixed help text to the console, one array entry per output line, with an empty entry
 * giving a blank line.
 */
#include "driver/legacy/help_text.hpp"

void write_help(console_output& out) {
    // The option words shown here are matched by scan_options on the slash and first letter alone,
    // so a new or renamed option has to be changed in both places. The default named at the end
    // must agree with the initial mode in command_options.
    constexpr std::string_view lines[] = {
        "Help information for RAREroruro:",
        "The program produces a catalog listing of the programs",
        " in a MQ7410 object library.",
        "",
        "Call syntax:",
        "RIZIZAZI <library> { option }",
        "         <library>:",
        "                         LIB-<filepath>          name of library file",
        "                         <filepath>              name of library file",
        "                 Default extension is  \".P22\"  ",
        "         option:",
        "                         /LOOKUP    all programs are listed",
        "                         /ALL       all external routines are listed",
        "                         /IMAGE     modules in crosslinked file are listed",
        "                         /PARAMS    all parameterlists are listed.",
        "                         /COMPILER  package and release are listed.",
        "                         /DETAIL    detailed hex dump of code.",
        "                 Default option is  /LOOKUP  ",
        "",
    };
    for (std::string_view line : lines)
        out.line(line);
}
