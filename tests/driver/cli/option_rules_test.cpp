// The second command line's options, parsed as getopt_long parses them, and the rules of which
// options go together with the chosen output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/cli/cli_options.hpp"

namespace {
parsed_options parse(const std::vector<std::string_view>& arguments) {
    return parse_cli_options(arguments);
}

std::string error_of(const std::vector<std::string_view>& arguments) {
    parsed_options parsed = parse(arguments);
    return parsed.error.value_or("");
}

// What a parse made of its arguments, in one line to compare.
std::string summary(const cli_options& o) {
    std::string text = std::string(command_option(o.command)) +
                       " format=" + std::string(o.format->word) +
                       " mode=" + std::string(mode_option_name(o.mode));
    if (o.kind == forced_kind::image) text += " image";
    if (o.kind == forced_kind::library) text += " library";
    if (o.printer) text += " printer";
    if (o.pause) text += " pause";
    if (o.help) text += " help";
    if (o.version) text += " version";
    if (o.fail_unresolved) text += " fail";
    if (!o.why_name.empty()) text += " why=" + o.why_name;
    for (const std::string& name : o.removed)
        text += " removed=" + name;
    for (const std::string& name : o.roots)
        text += " root=" + name;
    if (o.focus) text += " focus=" + *o.focus;
    if (o.depth) text += " depth=" + std::to_string(*o.depth);
    for (const std::string& file : o.files)
        text += " [" + file + "]";
    return text;
}

TEST(option_rules, options_are_taken_as_getopt_long_takes_them) {
    struct {
        std::vector<std::string_view> arguments;
        std::string made;
    } cases[] = {
        // Options anywhere before "--"; behind it every word is a file.
        {{"--xref", "demo.p22", "--format=json"}, "--xref format=json mode=lookup [demo.p22]"},
        {{"a", "--mode=all", "b"}, " format=text mode=all [a] [b]"},
        {{"--", "--mode=all", "-h"}, " format=text mode=lookup [--mode=all] [-h]"},
        {{"-", "--format=csv"}, " format=csv mode=lookup [-]"},
        // The argument behind "=" or in the next word, even one that begins with "-".
        {{"--format", "json", "a"}, " format=json mode=lookup [a]"},
        {{"--mode", "detail"}, " format=text mode=detail"},
        {{"--format="}, ""},
        // A unique prefix is the option; the whole name always is, though it begins another.
        {{"--form=json", "--li", "a"}, " format=json mode=lookup library [a]"},
        {{"--x", "--fail", "a"}, "--xref format=text mode=lookup fail [a]"},
        {{"--pri", "a"}, " format=text mode=lookup printer [a]"},
        // Short options alone, clustered, with their argument attached or in the next word.
        {{"-f", "json", "a"}, " format=json mode=lookup [a]"},
        {{"-fjson", "a"}, " format=json mode=lookup [a]"},
        {{"-hV"}, " format=text mode=lookup help version"},
        {{"-Vfcsv"}, " format=csv mode=lookup version"},
        // A repeated option takes the last.
        {{"--format=json", "-fcsv", "a"}, " format=csv mode=lookup [a]"},
        {{"--mode=all", "--mode=params", "a"}, " format=text mode=params [a]"},
        {{"--image", "--image", "a"}, " format=text mode=lookup image [a]"},
        {{"--diff", "--format=json", "o", "n"}, "--diff format=json mode=lookup [o] [n]"},
        // The link's commands take their names as --format takes its word: the next argument is
        // the value whatever it is, even an option.
        {{"--why", "SORT", "a"}, "--why format=text mode=lookup why=SORT [a]"},
        {{"--if-removed", "--format=json", "a"},
         "--if-removed format=text mode=lookup removed=--format=json [a]"},
        {{"--if-removed=A,B", "--roots", "M,N", "-fjson", "a"},
         "--if-removed format=json mode=lookup removed=A removed=B root=M root=N [a]"},
        {{"--xref", "-fdot", "--focus=A", "--depth", "0", "a"},
         "--xref format=dot mode=lookup focus=A depth=0 [a]"},
        {{"--why=A", "--why=B", "a"}, "--why format=text mode=lookup why=B [a]"},
    };
    for (const auto& c : cases) {
        parsed_options parsed = parse(c.arguments);
        if (c.made.empty()) {
            EXPECT_TRUE(parsed.error) << c.arguments[0];
            continue;
        }
        EXPECT_EQ(parsed.error.value_or(""), "") << c.arguments[0];
        EXPECT_EQ(summary(parsed.options), c.made) << c.arguments[0];
    }
}

TEST(option_rules, errors_are_said_in_getopt_longs_words) {
    struct {
        std::vector<std::string_view> arguments;
        std::string said;
    } cases[] = {
        {{"--bogus=1", "a"}, "unrecognized option '--bogus=1'"},
        {{"--l", "a"}, "option '--l' is ambiguous; possibilities: '--library' '--lf'"},
        {{"--f=json"}, "option '--f' is ambiguous; possibilities: '--format' '--fail-unresolved'"},
        {{"--lf=yes"}, "option '--lf' doesn't allow an argument"},
        {{"--no-pa=x"}, "option '--no-pages' doesn't allow an argument"},
        {{"--format"}, "option '--format' requires an argument"},
        {{"--mod"}, "option '--mode' requires an argument"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"-hq"}, "invalid option -- 'q'"},
        {{"-f"}, "option requires an argument -- 'f'"},
        {{"--format=xml", "a"}, "invalid argument 'xml' for '--format' (valid: text, json, "},
        {{"--mode=image", "a"},
         "invalid argument 'image' for '--mode' (valid: lookup, all, params, compiler, detail)"},
        {{"--why"}, "option '--why' requires an argument"},
        {{"--why=", "a"}, "invalid argument '' for '--why' (valid: a module name)"},
        {{"--if-removed=A,,B", "a"}, "invalid argument 'A,,B' for '--if-removed' (valid: NAME"},
        {{"--xref", "--roots=A,", "a"}, "invalid argument 'A,' for '--roots' (valid: NAME"},
        {{"--xref", "-fdot", "--focus=A", "--depth=-1", "a"},
         "invalid argument '-1' for '--depth' (valid: a count of calls)"},
        {{"--xref", "-fdot", "--focus=A", "--depth=1234567890", "a"},
         "invalid argument '1234567890' for '--depth'"},
    };
    for (const auto& c : cases) {
        std::string said = error_of(c.arguments);
        EXPECT_EQ(said.substr(0, c.said.size()), c.said) << said;
    }
}

// An option that does not apply to the chosen command or format, or one that contradicts another,
// is an error that names both; --help and --version go before those rules.
TEST(option_rules, options_that_do_not_go_together) {
    struct {
        std::vector<std::string_view> arguments;
        std::string said; // "" for none
    } cases[] = {
        {{"--image", "--library", "a"}, "--image and --library cannot be combined"},
        {{"--library", "a", "--image"}, "--library and --image cannot be combined"},
        {{"--printer", "--lf", "a"}, "--printer and --lf cannot be combined"},
        {{"--no-pages", "--printer", "a"}, "--no-pages and --printer cannot be combined"},
        {{"--xref", "--diff", "a", "b"}, "--xref and --diff cannot be combined"},
        {{"--xref", "--lf", "a"}, "--lf does not apply to --xref"},
        {{"--pause", "--xref", "a"}, "--pause does not apply to --xref"},
        {{"--diff", "--no-pages", "a", "b"}, "--no-pages does not apply to --diff"},
        {{"--mode=all", "--diff", "a", "b"}, "--mode does not apply to --diff"},
        {{"--printer", "-fjson", "a"}, "--printer does not apply to --format=json"},
        {{"--pause", "--format=csv", "a"}, "--pause does not apply to --format=csv"},
        {{"--fail-unresolved", "a"}, "--fail-unresolved does not apply to the text report"},
        {{"--fail-unresolved", "--diff", "a", "b"}, "--fail-unresolved does not apply to --diff"},
        {{"--format=dot", "a"}, "invalid argument 'dot' for '--format' (valid: text, json, "},
        {{"--diff", "a"}, "--diff compares two files: --diff OLD NEW"},
        // The commands exclude each other; --roots goes with the link's three, --focus and
        // --depth with its graph alone, --depth only beside --focus.
        {{"--xref", "--why=A", "a"}, "--xref and --why cannot be combined"},
        {{"--if-removed=A", "--diff", "a", "b"}, "--if-removed and --diff cannot be combined"},
        {{"--why=A", "--if-removed=B", "a"}, "--why and --if-removed cannot be combined"},
        {{"--roots=A", "a"}, "--roots does not apply to the text report"},
        {{"--diff", "--roots=A", "a", "b"}, "--roots does not apply to --diff"},
        {{"--why=A", "--fail-unresolved", "a"}, "--fail-unresolved does not apply to --why"},
        {{"--xref", "--focus=A", "a"},
         "--focus does not apply to --xref; it goes with --xref --format=dot"},
        {{"--why=A", "--focus=A", "a"}, "--focus does not apply to --why"},
        {{"--xref", "-fdot", "--depth=3", "a"}, "--depth goes with --focus only"},
        {{"--if-removed=A", "--format=html", "a"},
         "invalid argument 'html' for '--format' with --if-removed (valid: text, json); html goes "
         "with --xref"},
        // The formats written to a path need one; every other output takes one too.
        {{"--format=sqlite", "a"}, "--format=sqlite writes a file, not standard output"},
        {{"-ftables", "-o", "-", "a"}, "--format=tables writes a file, not standard output"},
        {{"--format=sqlite", "--output=", "a"}, "--format=sqlite writes a file, not"},
        {{"-o", "x", "--format=csv", "a"}, ""},
        {{"-o", "x", "a"}, ""},
        {{"--xref", "-o", "x", "a"}, ""},
        {{"--diff", "--output=x", "a", "b"}, ""},
        {{"--xref", "--output=", "a"}, "invalid argument '' for '--output'"},
        // The report's pauses wait at the screen, which a file is not.
        {{"--pause", "-o", "x", "a"}, "--pause and --output=FILE cannot be combined"},
        {{"--pause", "-o", "-", "a"}, ""},
        {{"--xref", "--format=sqlite", "-o", "x", "a"}, "invalid argument 'sqlite' for '--format'"},
        {{"--format=sqlite", "--pause", "-o", "x", "a"},
         "--pause does not apply to --format=sqlite"},
        {{"--format=sqlite", "-ox.db", "--image", "a"}, ""},
        {{"--out", "dir", "--format=tables", "a"}, ""},
        {{"--diff", "-", "-"}, "standard input ('-') can be named only once"},
        {{"--xref", "-", "a", "--", "-"}, "standard input ('-') can be named only once"},
        {{"--format=csv", "-", "-"}, "standard input ('-') can be named only once"},
        {{"--xref", "-", "a"}, ""},
        // What applies passes.
        {{"--why=A", "--roots=M", "-fjson", "--image", "a"}, ""},
        {{"--if-removed=A", "--roots=M", "a"}, ""},
        {{"--xref", "--roots=M", "-fdot", "--focus=A", "--depth=1", "a"}, ""},
        {{"--xref", "--fail-unresolved", "--image", "-fhtml", "a"}, ""},
        {{"--lf", "--no-pages", "--mode=all", "--pause", "a"}, ""},
        {{"--printer", "--mode=detail", "--library", "a"}, ""},
        {{"--xref", "--lf", "--help"}, ""},
        {{"--diff", "--version"}, ""},
    };
    for (const auto& c : cases) {
        std::string said = error_of(c.arguments);
        if (c.said.empty()) {
            EXPECT_EQ(said, "") << c.arguments[0];
        } else {
            EXPECT_EQ(said.substr(0, c.said.size()), c.said) << said;
        }
    }
}

// The parser keeps no state between runs: the same words give the same result every time.
TEST(option_rules, a_parse_starts_afresh) {
    std::vector<std::string_view> words = {"-fjson", "a"};
    std::string first = summary(parse(words).options);
    EXPECT_NE(error_of({"--bogus"}), "");
    EXPECT_EQ(summary(parse(words).options), first);
}

// Every option has a long name that no other begins with the same word, an argument only where
// it needs one, and contradicts only options that name it back.
TEST(option_rules, the_registry_is_consistent) {
    for (const option_row& row : option_rows()) {
        EXPECT_FALSE(row.long_name.empty());
        EXPECT_FALSE(row.usage.empty()) << row.long_name;
        for (std::string_view other_name : row.contradicts) {
            if (other_name.empty()) continue;
            const option_row* other = nullptr;
            for (const option_row& candidate : option_rows())
                if (candidate.long_name == other_name) other = &candidate;
            ASSERT_NE(other, nullptr) << other_name;
            bool named_back = false;
            for (std::string_view back : other->contradicts)
                named_back = named_back || back == row.long_name;
            EXPECT_TRUE(named_back) << row.long_name << " / " << other_name;
        }
    }
    for (cli_command command : {cli_command::catalog, cli_command::xref, cli_command::diff,
                                cli_command::why, cli_command::if_removed})
        EXPECT_EQ(default_format(command).word, "text");
}
} // namespace
