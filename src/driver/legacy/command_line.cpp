/*
 * Turns the stored parameters into a library name and a set of options, or stops the run with the
 * help text or a missing-file message. interpret_command_line drives the work: it takes the first
 * parameter as the name, lets scan_options cut the slash options off it, and tests default
 * extensions with file_exists when the name has none. The order counts, because the default
 * extension depends on the mode known at that point, and the later parameters are scanned only
 * afterwards.
 */
#include "driver/legacy/command_line.hpp"

#include "driver/legacy/help_text.hpp"
#include "failure/key_service.hpp"
#include "failure/stop_with.hpp"

namespace {
constexpr std::uint16_t help_exit_code = 1;
constexpr std::uint16_t missing_file_exit_code = 2;

// The letter behind a slash and what it does.
void apply_option(char letter, command_options& options) {
    switch (letter) {
    case 'l':
        options.mode = listing_mode::lookup;
        break;
    case 'a':
        options.mode = listing_mode::all;
        break;
    case 'i':
        options.mode = listing_mode::image;
        break;
    case 'p':
        options.mode = listing_mode::params;
        break;
    case 'c':
        options.mode = listing_mode::compiler;
        break;
    case 'd':
        options.mode = listing_mode::detail;
        break;
    case 'q':
        options.banner_flag = false;
        break;
    case 't':
        options.pause_flag = true;
        break;
    default:
        break;
    }
}

// The probe starts in lookup mode, so q, t and unknown letters all give lookup here.
listing_mode mode_of_letter(char letter) {
    command_options probe;
    apply_option(letter, probe);
    return probe.mode;
}

// A name split into directory (through its last backslash or colon), base name and extension.
struct split_name {
    std::string directory, base, extension;
};

// Each part is cut to a fixed length: 67 characters of directory, 8 of base name, 4 of extension
// with its point. "C:\LIBS\LONGFILENAME.P22" gives "C:\LIBS\", "LONGFILE" and ".P22".
split_name split(std::string_view name) {
    split_name parts;
    std::size_t cut = name.find_last_of("\\:");
    std::size_t rest_at = cut == std::string_view::npos ? 0 : cut + 1;
    parts.directory = std::string(name.substr(0, rest_at).substr(0, 67));
    std::string_view rest = name.substr(rest_at);
    std::size_t point = rest.find('.');
    parts.base = std::string(rest.substr(0, point).substr(0, 8));
    if (point != std::string_view::npos) parts.extension = std::string(rest.substr(point, 4));
    return parts;
}
} // namespace

void scan_options(std::string& text, command_options& options) {
    std::size_t slash = text.find('/');
    if (slash == std::string::npos) return;
    std::string found = text.substr(slash);
    text.resize(slash);
    // The letters are tried in this fixed order, not as typed, and the last mode that matches
    // wins: "/d/l" and "/l/d" both end in detail.
    for (char letter : std::string_view("laipcdqt")) {
        char option[] = {'/', letter, '\0'};
        if (found.find(option) != std::string::npos) apply_option(letter, options);
    }
}

bool file_exists(host_context& host, std::string_view name) {
    raw_file probe;
    probe.open(host, name);
    // An open can wait (a FIFO with no writer yet); a break ends that wait and the program.
    poll_break();
    if (host.pending.take() != 0) return false;
    // The file opened, so it exists; how its close went does not change that.
    probe.close(host);
    // The result of the close is taken here so that a later check_io does not find it pending.
    host.pending.take();
    return true;
}

void interpret_command_line(host_context& host, std::span<const std::string_view> arguments,
                            param_store& params, command_options& options) {
    if (arguments.empty() || arguments.front() == "HELP") {
        write_help(host.out);
        stop_with(host.out, "! Specify parameters", help_exit_code);
    }
    std::string name(get_param(params.list, 1));
    if (std::size_t lib = name.find("lib-"); lib != std::string::npos) name.erase(0, lib + 4);
    options.mode = listing_mode::lookup;
    if (!params.option_text.empty()) {
        char first = params.option_text.front();
        // mode_of_letter hands back only a mode, so the flags that q and t set must be applied to
        // the real options separately.
        options.mode = mode_of_letter(first);
        if (first == 'q') options.banner_flag = false;
        if (first == 't') options.pause_flag = true;
        // scan_options shortens the text it is given; the copy keeps the stored option text whole.
        std::string options_copy = params.option_text;
        scan_options(options_copy, options);
    }
    scan_options(name, options);
    split_name parts = split(name);
    bool found = false; // `name` was tested and exists
    // Only a name without an extension is rebuilt from the shortened parts. Outside image mode
    // "report" is tried as "report.P22", then "report.T22", and falls back to "report".
    if (parts.extension.empty()) {
        std::string stem = parts.directory + parts.base;
        name = stem + (options.mode == listing_mode::image ? ".B22" : ".P22");
        found = file_exists(host, name);
        if (!found) {
            name = stem + ".T22";
            found = file_exists(host, name);
        }
        if (!found) name = stem;
    }
    // A "/i" found here still changes the mode but no longer turns the default ".P22" into ".B22".
    for (std::uint16_t n = 2; n <= params.list.count; ++n) {
        std::string copy(get_param(params.list, n));
        scan_options(copy, options);
    }
    options.library_name = name.substr(0, max_text);
    // A name found with its extension is not tested again, unless the cut made it another name.
    if (!(found && options.library_name == name) && !file_exists(host, options.library_name)) {
        std::string message = "*** File does not exist: ";
        // An offset is kept, not a pointer, because the append may move the string's buffer.
        std::size_t name_at = message.size();
        message += options.library_name;
        mark_controls(message.data() + name_at, message.data() + message.size(),
                      host.out.file_text_filter());
        stop_with(host.out, message, missing_file_exit_code);
    }
}
