#pragma once
// How a fuzz_library input is read, and how the seed corpus writes one:
//
//   byte 0   listing mode: the value mod 6 picks "", "/a", "/i", "/p", "/c" or "/d"
//   byte 1   bit 0 adds "/t", bit 1 adds "/q", bit 2 writes the options onto the library name
//            instead of a separate argument, bit 3 lists standard input instead of a named file,
//            bit 4 makes that input a file that can be repositioned (else a pipe),
//            bits 5 to 7 the number of key bytes that follow
//   keys     one byte per key press; at their end every wait ends at once
//   the rest the library file
//
// Missing bytes count as zero, so every input, the empty one included, is a run.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

inline constexpr const char* mode_options[] = {"", "/a", "/i", "/p", "/c", "/d"};

struct library_run {
    unsigned mode = 0; // index into mode_options
    bool pause = false, quiet = false, options_on_name = false;
    bool from_input = false, seekable_input = false;
    std::string keys;
    std::span<const std::uint8_t> library;
};

inline library_run decode_library_run(const std::uint8_t* data, std::size_t size) {
    library_run run;
    std::uint8_t mode = size > 0 ? data[0] : 0;
    std::uint8_t flags = size > 1 ? data[1] : 0;
    std::size_t used = size < 2 ? size : 2;
    run.mode = mode % 6u;
    run.pause = flags & 0x01;
    run.quiet = flags & 0x02;
    run.options_on_name = flags & 0x04;
    run.from_input = flags & 0x08;
    run.seekable_input = flags & 0x10;
    std::size_t keys = flags >> 5;
    if (keys > size - used) keys = size - used;
    run.keys.assign(reinterpret_cast<const char*>(data + used), keys);
    used += keys;
    run.library = {data + used, size - used};
    return run;
}

// The command line of a run; a named library is "lib.p22".
inline std::vector<std::string> library_arguments(const library_run& run) {
    std::string options = mode_options[run.mode];
    if (run.pause) options += "/t";
    if (run.quiet) options += "/q";
    std::vector<std::string> arguments;
    if (run.from_input) {
        // With no file parameter the library is standard input; "=" keeps the command line
        // from being empty, which would ask for the help text.
        arguments.push_back(options.empty() ? "=input" : options);
    } else if (run.options_on_name) {
        arguments.push_back("lib.p22" + options);
    } else {
        arguments.push_back("lib.p22");
        if (!options.empty()) arguments.push_back(options);
    }
    return arguments;
}

inline std::vector<std::uint8_t> encode_library_run(const library_run& run,
                                                    const std::vector<std::uint8_t>& library) {
    std::size_t keys = run.keys.size() < 7 ? run.keys.size() : 7;
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(run.mode));
    bytes.push_back(static_cast<std::uint8_t>(
        (run.pause ? 0x01 : 0) | (run.quiet ? 0x02 : 0) | (run.options_on_name ? 0x04 : 0) |
        (run.from_input ? 0x08 : 0) | (run.seekable_input ? 0x10 : 0) | keys << 5));
    bytes.insert(bytes.end(), run.keys.begin(),
                 run.keys.begin() + static_cast<std::ptrdiff_t>(keys));
    bytes.insert(bytes.end(), library.begin(), library.end());
    return bytes;
}

} // namespace fuzz
