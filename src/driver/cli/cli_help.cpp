/*
 * Builds the help and version texts of the command line. The usage text grows in one string: fixed
 * synopsis lines, an entry for each registry option, then filled paragraphs and examples. Text
 * that has to wrap goes through one word filler, which works out its position from what the string
 * already holds, so the pieces must be appended in their final order. Options and format names are
 * read from the registry, so a row added there shows up here by itself.
 */
#include "driver/cli/cli_help.hpp"

#include <string_view>

#include "driver/cli/cli_registry.hpp"

namespace {
// The wrap test breaks a line before it reaches this number, so a filled line holds at most 79
// characters.
constexpr std::size_t width = 80;
constexpr std::size_t description_column = 24;

// `text` filled into lines that start at `column` and end before `width`; the first line goes
// on from what `out` already holds on its last line.
void fill_lines(std::string& out, std::string_view text, std::size_t column) {
    // With no newline in out, rfind gives npos and adding 1 wraps it to 0, the start of the text.
    std::size_t line_start = out.rfind('\n') + 1;
    bool first_word = true;
    while (!text.empty()) {
        std::size_t end = text.find(' ');
        std::string_view word = text.substr(0, end);
        // The last word needs its own case: npos + 1 is 0, so substr would hand back the same text
        // and the loop would never end.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::size_t used = out.size() - line_start;
        // The 1 is the space before the word. With 70 characters used, a word of 8 makes 79 and
        // stays; a word of 9 makes 80 and moves down. The first word is never moved, so one that
        // is too long runs over.
        if (!first_word && used + 1 + word.size() >= width) {
            out += '\n';
            line_start = out.size();
            out.append(column, ' ');
        } else if (!first_word) {
            out += ' ';
        }
        out += word;
        first_word = false;
    }
    out += '\n';
}

void option_line(std::string& out, const option_row& row) {
    std::string label = "  ";
    // Four spaces stand in for a missing short name, which keeps the long names in one column.
    label += row.short_name ? std::string{'-', row.short_name, ',', ' '} : std::string("    ");
    label += "--";
    label += row.long_name;
    if (!row.argument.empty()) label += "=" + std::string(row.argument);
    out += label;
    // At least two spaces must part label and description. The label of --format=FORMAT has 21
    // characters and is padded by 3; that of --fail-unresolved has 23, so its description starts
    // on the next line, at the same column.
    if (label.size() + 2 > description_column) {
        out += '\n';
        out.append(description_column, ' ');
    } else {
        out.append(description_column - label.size(), ' ');
    }
    fill_lines(out, row.usage, description_column);
}

std::string formats_of(cli_command command) {
    std::string words;
    for (const format_row& row : format_rows())
        if (row.command == command) words += (words.empty() ? "" : ", ") + std::string(row.word);
    return words;
}
} // namespace

std::string cli_usage_text() {
    std::string out = "Usage: rizizazi [OPTION]... [FILE]...\n"
                      "  or:  rizizazi --xref [OPTION]... FILE...\n"
                      "  or:  rizizazi --diff [OPTION]... OLD NEW\n"
                      "  or:  rizizazi --why NAME [OPTION]... FILE...\n"
                      "  or:  rizizazi --if-removed NAME[,NAME...] [OPTION]... FILE...\n"
                      "List the modules of MQ7410 object libraries and crosslinked image files.\n"
                      "With no FILE, or when FILE is -, read standard input.\n"
                      "\n";
    for (const option_row& row : option_rows())
        option_line(out, row);
    // The bare -- has no row in the registry, so its entry is written out here.
    out += "      --                every argument behind it is a FILE\n\n";
    fill_lines(out,
               "FORMAT is one of " + formats_of(cli_command::catalog) + "; with --xref one of " +
                   formats_of(cli_command::xref) + "; with --diff one of " +
                   formats_of(cli_command::diff) + "; with --why one of " +
                   formats_of(cli_command::why) + "; with --if-removed one of " +
                   formats_of(cli_command::if_removed) + ".",
               0);
    fill_lines(out,
               "FILE names are taken as the system gives them: no extension is added and nothing "
               "is cut. The schemas of the formats are installed as "
               "share/doc/rizizazi/catalog.schema.json (version 1 of the catalog as "
               "catalog-v1.schema.json), xref.schema.json, diff.schema.json (each also as "
               "-v1), why.schema.json and impact.schema.json.",
               0);
    out += "\nExamples:\n"
           "  rizizazi --format=json demo.p22 | jq '.files[].modules[].name'\n"
           "  rizizazi --format=csv libs/*.p22 > modules.csv\n"
           "  rizizazi --xref --fail-unresolved libs/*.p22 > /dev/null || echo unresolved\n"
           "\n";
    fill_lines(out,
               "Exit status: 0 every file was read to its end; 1 a file could not be read whole; "
               "2 a usage error or a file that could not be opened; 255 a break; the first of "
               "255, 2, 1 that applies. --xref: the same, and 3 (after 1) with "
               "--fail-unresolved. --diff: 0 the same, 1 different, 2 a file missing or not read "
               "whole, 255 a break. --why: 0 a chain, 1 none; --if-removed: 0 nothing breaks, 1 "
               "something does; for both, and for --roots and --focus, 2 when a name given is "
               "one no module has, and 2 and 255 as for --xref.",
               0);
    fill_lines(out,
               "The legacy command line (rizizazi <library> { /option }) is chosen by a first "
               "argument that does not begin with --, nor with - and an ASCII letter or digit; "
               "a library named so is reached as .\\-x or .\\-0.",
               0);
    return out;
}

std::string_view cli_tool_version() {
    // The macro has to be a string literal, as the version text joins it to its neighbours; the
    // view therefore stays valid for the whole run.
    return RIZIZAZI_VERSION;
}

std::string cli_version_text() {
    return "rizizazi " RIZIZAZI_VERSION "\n"
           "Copyright (C) 2026 rizizazi developers\n"
           "License Expat (MIT): <https://spdx.org/licenses/MIT.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
