#pragma once
// One run of the second command line in-process over the two libraries of a fuzz_cli_input, as
// real files a.p22 and b.p22 in a folder of the fuzzing process's own, with standard output
// collected by a sink that may fail after a given number of bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/cli/cli_command_line.hpp"
#include "fuzz_cli_input.hpp"
#include "host/dos_codes.hpp"
#include "host/host_path_files.hpp"
#include "memory_files.hpp"

namespace fuzz {

// Standard output that takes `room` bytes and fails every write from there on; what a run does
// after the failure is counted, never kept.
class failing_sink final : public output_sink {
  public:
    explicit failing_sink(std::size_t room) : room_(room) {}
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        if (failed) {
            ++calls_after_failure;
            return dos_code::disk_full;
        }
        std::size_t taken = count < room_ - text.size() ? count : room_ - text.size();
        text.append(bytes, taken);
        if (taken == count) return 0;
        failed = true;
        return dos_code::disk_full;
    }
    std::string text;
    bool failed = false;
    std::size_t calls_after_failure = 0;

  private:
    std::size_t room_;
};

struct cli_outcome {
    int status = 0;
    std::string out, err;
    bool output_failed = false;
    std::size_t calls_after_failure = 0;
};

// The folder the libraries are written to, made once for the process and removed at its end.
class temporary_folder {
  public:
    // A new folder of a name no other process took, on every host (the replay of the corpus runs
    // under Windows too).
    temporary_folder() {
        std::random_device seed;
        std::mt19937_64 pick(seed());
        std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::error_code failure;
            path_ = base / ("rizizazi-fuzz-" + std::to_string(pick()));
            if (std::filesystem::create_directory(path_, failure)) return;
        }
        std::fprintf(stderr, "no temporary folder could be made in %s\n", base.string().c_str());
        std::abort();
    }
    ~temporary_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline const std::filesystem::path& library_folder() {
    static const temporary_folder folder;
    return folder.path();
}

inline std::string write_library(const char* name, std::span<const std::uint8_t> bytes) {
    std::filesystem::path path = library_folder() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::perror(path.string().c_str());
        std::abort();
    }
    return path.string();
}

// Runs the second command line with `arguments`; `room` bytes of standard output before it
// fails.
inline cli_outcome run_cli_arguments(const std::vector<std::string_view>& arguments,
                                     std::size_t room) {
    memory_file_system standard;
    standard.set_standard_input({});
    host_path_files files(standard);
    failing_sink out(room);
    failing_sink err(static_cast<std::size_t>(-1));
    no_keys keys;
    cli_host io{files, out, keys, err, false};
    cli_outcome outcome;
    outcome.status = run_cli_command_line(arguments, io);
    outcome.out = std::move(out.text);
    outcome.err = std::move(err.text);
    outcome.output_failed = out.failed;
    outcome.calls_after_failure = out.calls_after_failure;
    return outcome;
}

// Runs cli_runs[run] over the two files; `room` bytes of standard output before it fails.
inline cli_outcome run_cli_case(std::size_t run, const std::string& first,
                                const std::string& second, std::size_t room) {
    const cli_run_kind& kind = cli_runs[run];
    std::vector<std::string_view> arguments;
    for (std::string_view option : kind.options)
        if (!option.empty()) arguments.push_back(option);
    // One file after the other: a fuzz run is one thread, and so the same on every replay.
    arguments.push_back("-j1");
    arguments.push_back(first);
    arguments.push_back(second);
    return run_cli_arguments(arguments, room);
}

[[noreturn]] inline void broken(const char* what, std::string_view detail) {
    std::fprintf(stderr, "broken property: %s\n%.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    __builtin_trap();
}

// The lines of a text, each without its line end.
inline std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace fuzz
