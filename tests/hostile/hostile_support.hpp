#pragma once
// Runs the whole program in-process on hostile bytes held in a memory file system, and checks
// what must hold for every such run: it ends, it reports success only for a listing that ran to
// its end, and it never reads the library backward.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "library_builder.hpp"
#include "memory_files.hpp"
#include "run_in_process.hpp"

namespace hostile {

enum mode : unsigned { lookup, all, image, params, compiler, detail };
inline constexpr std::array<std::string_view, 6> mode_options = {"", "/a", "/i", "/p", "/c", "/d"};
inline constexpr std::array<std::string_view, 6> mode_names = {"lookup", "all",      "image",
                                                               "params", "compiler", "detail"};
inline constexpr std::string_view end_of_job = "\r\n--   end of job.\r\n\r\n";

struct listing {
    int status = 0;
    std::string output;
    int key_waits = 0;
    std::vector<memory_file_system::access> log; // the library's reads and repositionings
};

struct list_options {
    bool from_input = false;    // the library is standard input, a pipe, instead of lib.p22
    std::string keys{};         // key presses; at their end every wait ends at once
    std::string more_options{}; // appended to the mode option, "/t" say
};

inline listing list_bytes(const std::vector<std::uint8_t>& bytes, unsigned mode,
                          const list_options& how = {}) {
    memory_file_system files;
    std::vector<unsigned char> content(bytes.begin(), bytes.end());
    std::string options = std::string(mode_options[mode]) + how.more_options;
    std::vector<std::string> arguments;
    if (how.from_input) {
        files.set_standard_input(std::move(content));
        arguments.push_back(options.empty() ? "=input" : options);
    } else {
        files.add_file("lib.p22", std::move(content));
        arguments.push_back("lib.p22");
        if (!options.empty()) arguments.push_back(options);
    }
    fixture::run_options options_of_run;
    options_of_run.keys = how.keys;
    options_of_run.files = &files;
    fixture::run_result r = fixture::run_in_process(arguments, options_of_run);
    return {r.status, r.output, r.key_waits, files.log};
}

inline listing list_library(const fixture::library& lib, unsigned mode,
                            const list_options& how = {}) {
    return list_bytes(fixture::library_bytes(lib), mode, how);
}

inline bool completed(const listing& run) {
    return run.output.size() >= end_of_job.size() &&
           run.output.compare(run.output.size() - end_of_job.size(), end_of_job.size(),
                              end_of_job) == 0;
}

// Status 0 exactly for a complete listing; the fault report, if any, written by the exit
// procedure, so no "Runtime error " line; the library read front to back only.
inline ::testing::AssertionResult sound(const listing& run) {
    if ((run.status == 0) != completed(run))
        return ::testing::AssertionFailure()
               << "status " << run.status
               << (completed(run) ? " after a complete listing"
                                  : " for a listing that did not end");
    if (run.output.starts_with("Runtime error ") ||
        run.output.find("\r\nRuntime error ") != std::string::npos)
        return ::testing::AssertionFailure() << "a fault went unreported by the exit procedures";
    std::int64_t at = 0;
    for (const memory_file_system::access& a : run.log) {
        if (a.position < at)
            return ::testing::AssertionFailure()
                   << "read backward: to " << a.position << " after " << at;
        at = a.position + static_cast<std::int64_t>(a.count);
    }
    return ::testing::AssertionSuccess();
}

inline bool contains(const std::string& text, std::string_view piece) {
    return text.find(piece) != std::string::npos;
}

} // namespace hostile
