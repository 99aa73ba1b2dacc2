#include "driver/cli/cli_options.hpp"

#include "driver/cli/command_rules.hpp"

namespace {
struct named_format {
    std::string_view name;
    output_format format;
};
constexpr named_format formats[] = {{"text", output_format::text},   {"json", output_format::json},
                                    {"jsonl", output_format::jsonl}, {"csv", output_format::csv},
                                    {"dot", output_format::dot},     {"html", output_format::html}};

struct named_mode {
    std::string_view name;
    listing_mode mode;
};
constexpr named_mode modes[] = {{"lookup", listing_mode::lookup},
                                {"all", listing_mode::all},
                                {"params", listing_mode::params},
                                {"compiler", listing_mode::compiler},
                                {"detail", listing_mode::detail}};

template <class table>
auto find_named(const table& names, std::string_view name) -> decltype(&names[0]) {
    for (const auto& entry : names)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// A list of names apart at its commas; an empty name in it is refused.
std::optional<std::vector<std::string>> name_list(std::string_view text) {
    std::vector<std::string> names;
    for (;;) {
        std::size_t comma = text.find(',');
        std::string_view one = text.substr(0, comma);
        if (one.empty()) return std::nullopt;
        names.emplace_back(one);
        if (comma == std::string_view::npos) return names;
        text.remove_prefix(comma + 1);
    }
}

std::optional<std::uint32_t> count_value(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return n;
}

// One option word; `next` is the argument behind it, taken for a value written apart from its
// option. Returns an error text, or nothing.
std::optional<std::string> apply_option(std::string_view word, const std::string_view* next,
                                        std::size_t& used, cli_options& options) {
    std::string_view name = word;
    std::optional<std::string_view> value;
    if (std::size_t equals = word.find('='); equals != std::string_view::npos) {
        name = word.substr(0, equals);
        value = word.substr(equals + 1);
    }
    bool takes_value = name == "--format" || name == "--mode" || name == "--roots" ||
                       name == "--why" || name == "--if-removed" || name == "--focus" ||
                       name == "--depth";
    if (!takes_value && value) return "option " + quoted(name) + " takes no value";
    if (takes_value && !value) {
        if (!next) return "option " + quoted(name) + " needs a value";
        value = *next;
        ++used;
    }
    if (name == "--format") {
        const named_format* format = find_named(formats, *value);
        if (!format)
            return "bad value " + quoted(*value) +
                   " for --format (text, json, jsonl, csv, dot or html)";
        options.format = format->format;
    } else if (name == "--mode") {
        const named_mode* mode = find_named(modes, *value);
        if (!mode)
            return "bad value " + quoted(*value) +
                   " for --mode (lookup, all, params, compiler or detail)";
        options.mode = mode->mode;
    } else if (name == "--help" || name == "-h") {
        options.help = true;
    } else if (name == "--version") {
        options.version = true;
    } else if (name == "--image") {
        options.kind = forced_kind::image;
    } else if (name == "--library") {
        options.kind = forced_kind::library;
    } else if (name == "--pause") {
        options.pause = true;
    } else if (name == "--lf") {
        options.lf = true;
    } else if (name == "--no-pages") {
        options.no_pages = true;
    } else if (name == "--xref" || name == "--diff" || name == "--why" || name == "--if-removed") {
        cli_command command = name == "--xref"   ? cli_command::xref
                              : name == "--diff" ? cli_command::diff
                              : name == "--why"  ? cli_command::why
                                                 : cli_command::if_removed;
        if (options.command != cli_command::catalog && options.command != command)
            return std::string("--xref, --diff, --why and --if-removed cannot be combined");
        options.command = command;
        if (command == cli_command::why) {
            if (value->empty()) return std::string("--why needs a module name");
            options.why_name = *value;
        } else if (command == cli_command::if_removed) {
            auto names = name_list(*value);
            if (!names) return "bad value " + quoted(*value) + " for --if-removed (NAME[,NAME...])";
            options.removed = std::move(*names);
        }
    } else if (name == "--roots") {
        auto names = name_list(*value);
        if (!names) return "bad value " + quoted(*value) + " for --roots (NAME[,NAME...])";
        options.roots = std::move(*names);
    } else if (name == "--focus") {
        if (value->empty()) return std::string("--focus needs a module name");
        options.focus = std::string(*value);
    } else if (name == "--depth") {
        options.depth = count_value(*value);
        if (!options.depth)
            return "bad value " + quoted(*value) + " for --depth (a count of calls)";
    } else if (name == "--fail-unresolved") {
        options.fail_unresolved = true;
    } else {
        return "unknown option " + quoted(name);
    }
    return std::nullopt;
}
} // namespace

bool chooses_cli_command_line(std::string_view first_argument) {
    return first_argument.starts_with("--") || first_argument == "-h";
}

parsed_options parse_cli_options(std::span<const std::string_view> arguments) {
    parsed_options parsed;
    bool options_end = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view word = arguments[i];
        if (options_end || word == "-" || !word.starts_with("-")) {
            parsed.options.files.emplace_back(word);
            continue;
        }
        if (word == "--") {
            options_end = true;
            continue;
        }
        const std::string_view* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
        std::size_t used = 0;
        if (auto error = apply_option(word, next, used, parsed.options)) {
            parsed.error = std::move(error);
            return parsed;
        }
        i += used;
    }
    parsed.error = check_command_options(parsed.options);
    return parsed;
}

std::string_view mode_option_name(listing_mode mode) {
    for (const named_mode& entry : modes)
        if (entry.mode == mode) return entry.name;
    return "image";
}
