/*
 * Turns the argument words into a filled cli_options or the text of the first usage error. The
 * steps have a fixed order: scan matches words with registry rows, apply stores each value,
 * choose_format looks up the format once the command is settled, and check_rules tests the whole
 * combination. The rule checks dereference the chosen format, so they cannot run earlier. While
 * parsing, option values are views into the arguments; the options handed back hold their own
 * copies.
 */
#include "driver/cli/cli_options.hpp"

#include <algorithm>

namespace {
struct named_mode {
    std::string_view name;
    listing_mode mode;
};
// Serves both directions, from the word of --mode to the mode and back; its order is also the
// order of the words in the error message.
constexpr named_mode modes[] = {{"lookup", listing_mode::lookup},
                                {"all", listing_mode::all},
                                {"params", listing_mode::params},
                                {"compiler", listing_mode::compiler},
                                {"detail", listing_mode::detail}};

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// One option as it was given, with its argument.
struct given_option {
    const option_row* row;
    // A view into the caller's arguments; empty both for an option that takes no argument and for
    // one given an empty one, as in --output=.
    std::string_view value;
};

// The options and files of the arguments, in their order, or the first error in getopt_long's
// words.
struct scanned {
    std::vector<given_option> options;
    std::vector<std::string> files;
    std::optional<std::string> error;
};

// The row a long option's name names: its own, or the one option whose name it begins.
std::optional<std::string> find_long(std::string_view name, const option_row*& found) {
    // Three results come out of two channels: a text means ambiguous, no text with found set means
    // a match, and no text with found left as it was means that no name fits. The caller must
    // therefore pass found as null.
    std::vector<const option_row*> candidates;
    for (const option_row& row : option_rows()) {
        // A full name wins at once, even over longer names it begins that were collected before
        // it.
        if (row.long_name == name) {
            found = &row;
            return std::nullopt;
        }
        if (row.long_name.starts_with(name)) candidates.push_back(&row);
    }
    // For example --for can only be format, while --fo also begins focus and is refused with both
    // names listed.
    if (candidates.size() == 1) {
        found = candidates.front();
        return std::nullopt;
    }
    std::string shown = "--" + std::string(name);
    if (candidates.empty()) return std::nullopt;
    std::string text = "option " + quoted(shown) + " is ambiguous; possibilities:";
    for (const option_row* row : candidates)
        text += " " + quoted("--" + std::string(row->long_name));
    return text;
}

// A word that begins with "--": the option, its argument from the word or from the next one.
std::optional<std::string> scan_long(std::span<const std::string_view> arguments, std::size_t& i,
                                     scanned& out) {
    std::string_view word = arguments[i].substr(2);
    std::size_t equals = word.find('=');
    // Without a '=' the position is npos and substr takes the whole word. For --=x the name is
    // empty, which begins every long name and so ends as ambiguous.
    std::string_view name = word.substr(0, equals);
    const option_row* row = nullptr;
    if (auto ambiguous = find_long(name, row)) return ambiguous;
    if (!row) return "unrecognized option " + quoted(arguments[i]);
    std::string full = "--" + std::string(row->long_name);
    if (row->argument.empty()) {
        // Even an empty argument, as in --xref=, is refused for an option that takes none.
        if (equals != std::string_view::npos)
            return "option " + quoted(full) + " doesn't allow an argument";
        out.options.push_back({row, {}});
        return std::nullopt;
    }
    if (equals != std::string_view::npos) {
        // The value may be empty here; whether that is allowed is decided later, option by option.
        out.options.push_back({row, word.substr(equals + 1)});
        return std::nullopt;
    }
    if (i + 1 >= arguments.size()) return "option " + quoted(full) + " requires an argument";
    // The next word is taken whatever it looks like, so --output --xref writes to a file named
    // --xref. Advancing i, which belongs to scan, keeps that word from being read again as an
    // option.
    out.options.push_back({row, arguments[++i]});
    return std::nullopt;
}

const option_row* find_short(char letter) {
    for (const option_row& row : option_rows())
        if (row.short_name == letter) return &row;
    return nullptr;
}

// A word of short options, "-hV" or "-fjson" or "-f json".
std::optional<std::string> scan_short(std::span<const std::string_view> arguments, std::size_t& i,
                                      scanned& out) {
    std::string_view word = arguments[i];
    // Starts behind the '-'. Letters without an argument are stored one after another until one
    // that takes an argument uses up the rest of the word.
    for (std::size_t at = 1; at < word.size(); ++at) {
        const option_row* row = find_short(word[at]);
        if (!row) return "invalid option -- " + quoted(word.substr(at, 1));
        if (row->argument.empty()) {
            out.options.push_back({row, {}});
            continue;
        }
        if (at + 1 < word.size()) {
            // In -0j4 the 0 is a flag and j gets 4. A '=' is not skipped: -j=4 gives the value =4,
            // which is then refused as a count.
            out.options.push_back({row, word.substr(at + 1)});
        } else if (i + 1 < arguments.size()) {
            out.options.push_back({row, arguments[++i]});
        } else {
            return "option requires an argument -- " + quoted(word.substr(at, 1));
        }
        // The rest of the word was the argument, or there was none left, so no more letters may be
        // read from it.
        break;
    }
    return std::nullopt;
}

scanned scan(std::span<const std::string_view> arguments) {
    scanned out;
    bool options_end = false;
    // The scan functions move i past an argument they take from the next word; the loop stops at
    // the first error.
    for (std::size_t i = 0; i < arguments.size() && !out.error; ++i) {
        std::string_view word = arguments[i];
        // A lone '-' is a file, standard input, and must be tested before the option forms. Once
        // options_end is set, every word is a file, a second -- included.
        if (options_end || word == "-" || !word.starts_with("-")) {
            out.files.emplace_back(word);
        } else if (word == "--") {
            options_end = true;
        } else if (word.starts_with("--")) {
            out.error = scan_long(arguments, i, out);
        } else {
            out.error = scan_short(arguments, i, out);
        }
    }
    return out;
}

std::string word_list(std::span<const std::string_view> words) {
    std::string text;
    for (std::string_view word : words)
        text += (text.empty() ? "" : ", ") + std::string(word);
    return text;
}

std::string format_words(cli_command command) {
    std::vector<std::string_view> words;
    for (const format_row& row : format_rows())
        if (row.command == command) words.push_back(row.word);
    return word_list(words);
}

// What the run was asked to make, as the usage error names it.
std::string chosen_output(const cli_options& options) {
    // The catalog has no option of its own to name, so it is described by its format instead.
    if (options.command != cli_command::catalog)
        return std::string(command_option(options.command));
    if (options.format->legacy_report) return "the text report";
    return "--format=" + std::string(options.format->word);
}

// The result is a set of bits that check_rules compares with each option's applies mask. It reads
// options.format, so the format must be chosen first.
std::uint16_t chosen_scope(const cli_options& options) {
    switch (options.command) {
    case cli_command::xref:
        // Both bits are set for dot, so options for any --xref output still apply there, while
        // --focus and --depth need the second bit and apply to dot alone.
        return options.format->word == "dot" ? in_xref | in_xref_dot : in_xref;
    case cli_command::diff:
        return in_diff;
    case cli_command::why:
        return in_why;
    case cli_command::if_removed:
        return in_if_removed;
    case cli_command::catalog:
        break;
    }
    // The formats that write a file and the text report get a scope of their own without
    // in_catalog; an option meant for them has to carry their bit.
    if (options.format->to_file) return in_dataset;
    if (options.format->legacy_report) return in_report;
    return options.format->word == "csv" ? in_catalog | in_csv : in_catalog;
}

// A list of names apart at its commas, none of them empty.
std::optional<std::vector<std::string>> name_list(std::string_view text) {
    std::vector<std::string> names;
    for (;;) {
        std::size_t comma = text.find(',');
        std::string_view one = text.substr(0, comma);
        // This refuses an empty text, a doubled comma and a comma at either end: for A, the second
        // round finds nothing behind the comma.
        if (one.empty()) return std::nullopt;
        names.emplace_back(one);
        if (comma == std::string_view::npos) return names;
        text.remove_prefix(comma + 1);
    }
}

// A count of calls: decimal digits only, at most nine of them.
std::optional<std::uint32_t> count_value(std::string_view text) {
    // Nine digits reach 999999999 at most, which fits 32 bits, so the sum below cannot overflow.
    // The limit counts leading zeros too: ten digits are refused even if the value is 1.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return n;
}

// A shard, I/N: decimal counts, I from 1 to N.
std::optional<shard_choice> shard_value(std::string_view text) {
    std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto index = count_value(text.substr(0, slash));
    auto count = count_value(text.substr(slash + 1));
    if (!index || !count || *index < 1 || *index > *count) return std::nullopt;
    return shard_choice{*index, *count};
}

std::string invalid_argument(const given_option& given, std::string_view valid) {
    return "invalid argument " + quoted(given.value) + " for '--" +
           std::string(given.row->long_name) + "' (valid: " + std::string(valid) + ")";
}

// Replaces the whole list, so a repeated option keeps only its last names; on an error the old
// list stays as it was.
std::optional<std::string> apply_names(const given_option& given, std::vector<std::string>& names) {
    auto list = name_list(given.value);
    if (!list) return invalid_argument(given, "NAME[,NAME...], no name empty");
    names = std::move(*list);
    return std::nullopt;
}

// Called once for each option in the order given. Plain fields are overwritten, so the last value
// wins, whereas --include, --exclude and --files-from add to their lists. Combinations are not
// judged here, because later options may still change the command.
std::optional<std::string> apply(const given_option& given, cli_options& options) {
    switch (given.row->id) {
    case option_id::mode: {
        auto it = std::find_if(std::begin(modes), std::end(modes),
                               [&](const named_mode& m) { return m.name == given.value; });
        if (it == std::end(modes)) {
            std::vector<std::string_view> words;
            for (const named_mode& m : modes)
                words.push_back(m.name);
            return "invalid argument " + quoted(given.value) +
                   " for '--mode' (valid: " + word_list(words) + ")";
        }
        options.mode = it->mode;
        break;
    }
    case option_id::image:
        options.kind = forced_kind::image;
        break;
    case option_id::library:
        options.kind = forced_kind::library;
        break;
    case option_id::pause:
        options.pause = true;
        break;
    case option_id::printer:
        options.printer = true;
        break;
    case option_id::xref:
        options.command = cli_command::xref;
        break;
    case option_id::diff:
        options.command = cli_command::diff;
        break;
    case option_id::fail_unresolved:
        options.fail_unresolved = true;
        break;
    case option_id::roots:
        return apply_names(given, options.roots);
    case option_id::why:
        options.command = cli_command::why;
        if (given.value.empty()) return invalid_argument(given, "a module name");
        options.why_name = given.value;
        break;
    case option_id::if_removed:
        options.command = cli_command::if_removed;
        return apply_names(given, options.removed);
    case option_id::focus:
        if (given.value.empty()) return invalid_argument(given, "a module name");
        options.focus = std::string(given.value);
        break;
    case option_id::depth:
        // Zero is a valid depth, unlike for --jobs, which needs at least one file at a time.
        options.depth = count_value(given.value);
        if (!options.depth) return invalid_argument(given, "a count of calls");
        break;
    case option_id::output:
        // An empty name passes here and is refused in check_rules, where the formats that must
        // have a file get their own message first.
        options.output = std::string(given.value);
        break;
    case option_id::csv_raw:
        options.csv_raw = true;
        break;
    case option_id::recursive:
        options.recursive = true;
        break;
    case option_id::include:
        options.includes.emplace_back(given.value);
        break;
    case option_id::exclude:
        options.excludes.emplace_back(given.value);
        break;
    case option_id::files_from:
        if (given.value.empty())
            return invalid_argument(given, "a file name, or - for standard input");
        options.lists.emplace_back(given.value);
        break;
    case option_id::null_names:
        options.null_names = true;
        break;
    case option_id::shard:
        options.shard = shard_value(given.value);
        if (!options.shard) return invalid_argument(given, "I/N, I from 1 to N");
        break;
    case option_id::jobs:
        options.jobs = count_value(given.value);
        if (!options.jobs || *options.jobs == 0)
            return invalid_argument(given, "a count of files from 1");
        break;
    case option_id::progress:
        // Progress has three states: left unset, neither option was given and the choice is made
        // elsewhere; between the two options the last one wins.
        options.progress = true;
        break;
    case option_id::no_progress:
        options.progress = false;
        break;
    case option_id::help:
        options.help = true;
        break;
    case option_id::version:
        options.version = true;
        break;
    case option_id::format:
    case option_id::lf:
    case option_id::no_pages:
        break; // the format is chosen once the command is known; LF and no pages are the default
    }
    return std::nullopt;
}

// Looks only in the list of a, and check_rules asks once for each pair in the order given, so the
// registry has to name a contradiction in both rows.
bool contradicts(const option_row& a, const option_row& b) {
    return std::find(std::begin(a.contradicts), std::end(a.contradicts), b.long_name) !=
           std::end(a.contradicts);
}

// The options that contradict each other, and those that do not apply to what the run makes.
std::optional<std::string> check_rules(const std::vector<given_option>& given,
                                       const cli_options& options) {
    // Contradictions come first: --xref --diff should be reported as such, not as an option that
    // does not fit whichever command came last.
    for (std::size_t i = 0; i < given.size(); ++i)
        for (std::size_t j = i + 1; j < given.size(); ++j)
            if (contradicts(*given[i].row, *given[j].row))
                return "--" + std::string(given[i].row->long_name) + " and --" +
                       std::string(given[j].row->long_name) + " cannot be combined";
    std::uint16_t scope = chosen_scope(options);
    for (const given_option& g : given) {
        // One common bit is enough. With --format=csv the scope is in_catalog and in_csv, so
        // --csv-raw passes; with json it lacks in_csv and the option is refused.
        if ((g.row->applies & scope) != 0) continue;
        std::string text =
            "--" + std::string(g.row->long_name) + " does not apply to " + chosen_output(options);
        if (g.row->applies == in_xref_dot) text += "; it goes with --xref --format=dot";
        return text;
    }
    for (const given_option& g : given) {
        if (g.row->needs.empty()) continue;
        // The needed option may stand before or behind the one that needs it; only its presence
        // counts.
        bool found = std::any_of(given.begin(), given.end(), [&](const given_option& other) {
            return other.row->long_name == g.row->needs;
        });
        if (!found)
            return "--" + std::string(g.row->long_name) + " goes with --" +
                   std::string(g.row->needs) + " only";
    }
    // This test comes before the general one for an empty name, so sqlite and tables explain that
    // they need a file in all three cases: no --output, '-' and an empty name.
    if (options.format->to_file &&
        (!options.output || *options.output == "-" || options.output->empty()))
        return chosen_output(options) +
               " writes a file, not standard output: give it --output=FILE";
    if (options.output && options.output->empty())
        return std::string("invalid argument '' for '--output' (valid: a file name, or - for "
                           "standard output)");
    // The report's pauses wait where it is read, which a file is not.
    if (options.pause && options.output && *options.output != "-")
        return std::string("--pause and --output=FILE cannot be combined: the pauses wait at "
                           "the screen, and the report goes to the file");
    // The files named are all there are in a comparison: --files-from does not apply to --diff and
    // was refused above.
    if (options.command == cli_command::diff && options.files.size() != 2)
        return std::string("--diff compares two files: --diff OLD NEW");
    // Standard input can be read once: a second '-' would read it at its end, as an empty library.
    if (std::count(options.files.begin(), options.files.end(), "-") > 1)
        return std::string("standard input ('-') can be named only once");
    return std::nullopt;
}

std::optional<std::string> choose_format(const std::vector<given_option>& given,
                                         cli_options& options) {
    // Set before the word is looked up, so the pointer is valid even when an unknown format is
    // reported or, with --help, passed over.
    options.format = &default_format(options.command);
    std::optional<std::string_view> word;
    for (const given_option& g : given)
        if (g.row->id == option_id::format) word = g.value;
    if (!word) return std::nullopt;
    // The same word can stand under several commands, so it is looked up together with the
    // command: csv is known to the catalog but not to --diff.
    if (const format_row* row = find_format(options.command, *word)) {
        options.format = row;
        return std::nullopt;
    }
    std::string with = options.command == cli_command::catalog
                           ? std::string()
                           : " with " + std::string(command_option(options.command));
    std::string text = "invalid argument " + quoted(*word) + " for '--format'" + with +
                       " (valid: " + format_words(options.command) + ")";
    // The word is unknown to this command but may belong to another: --format=dot alone adds that
    // dot goes with --xref. Words of the catalog get no such hint, since no option selects the
    // catalog.
    for (const format_row& row : format_rows())
        if (row.word == *word && row.command != cli_command::catalog)
            return text + "; " + std::string(row.word) + " goes with " +
                   std::string(command_option(row.command));
    return text;
}
} // namespace

bool chooses_cli_command_line(std::string_view first_argument) {
    // A lone '-' is too short to choose this command line. The ranges below are written out so
    // that the answer does not depend on the locale, and a byte outside ASCII never counts as a
    // letter.
    if (first_argument.size() < 2 || first_argument[0] != '-') return false;
    char second = first_argument[1];
    return second == '-' || (second >= 'a' && second <= 'z') || (second >= 'A' && second <= 'Z') ||
           (second >= '0' && second <= '9');
}

parsed_options parse_cli_options(std::span<const std::string_view> arguments) {
    parsed_options parsed;
    scanned found = scan(arguments);
    // An error of the scan or of a value is reported even beside --help; only the format and rule
    // errors give way to it.
    if (found.error) {
        parsed.error = std::move(found.error);
        return parsed;
    }
    cli_options& options = parsed.options;
    options.files = std::move(found.files);
    for (const given_option& given : found.options)
        if (auto error = apply(given, options)) {
            parsed.error = std::move(error);
            return parsed;
        }
    if (auto error = choose_format(found.options, options)) {
        // With --help or --version a wrong format is dropped and the default stays in place, so
        // the text asked for can still be shown.
        if (!options.help && !options.version) parsed.error = std::move(error);
        return parsed;
    }
    // The rules are skipped for these two, so --help works beside options that would not go
    // together.
    if (options.help || options.version) return parsed;
    parsed.error = check_rules(found.options, options);
    return parsed;
}

std::string_view mode_option_name(listing_mode mode) {
    for (const named_mode& entry : modes)
        if (entry.mode == mode) return entry.name;
    // Reached for a mode that has no row in modes and so cannot be chosen with --mode.
    return "image";
}
