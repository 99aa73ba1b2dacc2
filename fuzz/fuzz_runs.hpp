#pragma once
// The two kinds of fuzz run, each the whole program in-process on a memory file system, and the
// properties every run must keep whatever its input. The fuzz targets trap on a broken property;
// the hostile-input tests replay the seed corpus and every past finding through the same code.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/legacy/run_program.hpp"
#include "fuzz_input.hpp"
#include "host/break_flag.hpp"
#include "host/host_context.hpp"
#include "library_builder.hpp"
#include "memory_files.hpp"
#include "test_console.hpp"

namespace fuzz {

struct outcome {
    int status = 0;
    std::string output;
};

inline outcome run_once(memory_file_system& files, const std::vector<std::string>& arguments,
                        std::string keys) {
    fixture::string_sink sink;
    fixture::string_keys key_input(std::move(keys));
    // The host holds the 64 KiB output buffer: on the heap, not on the fuzzer's stack.
    auto host = std::make_unique<host_context>(files, sink, key_input);
    break_requested.store(false);
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    outcome result;
    result.status = run_program(views, *host);
    result.output = std::move(sink.text);
    break_requested.store(false);
    return result;
}

namespace detail {
inline bool status_in(int status, std::initializer_list<int> allowed) {
    for (int s : allowed)
        if (status == s) return true;
    return false;
}

inline bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Status 0 only for a listing that ran to its end: with the banner the end-of-job lines close it,
// without it the empty line behind the listing.
inline const char* incomplete_success(const outcome& run, bool banner) {
    if (run.status != 0) return nullptr;
    if (!ends_with(run.output, banner ? "\r\n--   end of job.\r\n\r\n" : "\r\n"))
        return "status 0 without the end of the listing";
    return nullptr;
}

// The output grows with the input, never with counts read from it alone.
inline const char* output_out_of_proportion(const outcome& run, std::size_t input_size) {
    return run.output.size() > 100 * input_size + 64 * 1024 ? "output out of proportion" : nullptr;
}
} // namespace detail

// A fuzz_library input: the library as lib.p22 (or as standard input), listed as the input's
// header asks.
struct library_case {
    library_run run;
    memory_file_system files;
    outcome result;
};

inline void run_library_case(library_case& c, const std::uint8_t* data, std::size_t size) {
    c.run = decode_library_run(data, size);
    std::vector<unsigned char> library(c.run.library.begin(), c.run.library.end());
    if (c.run.from_input)
        c.files.set_standard_input(std::move(library), c.run.seekable_input);
    else
        c.files.add_file("lib.p22", std::move(library));
    c.result = run_once(c.files, library_arguments(c.run), c.run.keys);
}

// What is wrong with a library run, or nullptr.
inline const char* library_case_problem(const library_case& c, std::size_t input_size) {
    // 0 a whole listing, 2 more than 30 parameters, 100 a short read, a skip out of the file or a
    // damaged entry, 255 a break key. A memory file never fails, so no I/O code can come up.
    if (!detail::status_in(c.result.status, {0, 2, 100, 255}))
        return "exit status outside 0, 2, 100, 255";
    if (const char* p = detail::incomplete_success(c.result, !c.run.quiet)) return p;
    // The walk reads the file front to back: no access of the file layer lands before the place
    // the previous one left. The log holds the accesses of the library alone.
    std::int64_t at = 0;
    for (const memory_file_system::access& a : c.files.log) {
        if (a.position < at) return "the library was read backward";
        at = a.position + static_cast<std::int64_t>(a.count);
    }
    return detail::output_out_of_proportion(c.result, input_size);
}

// The small valid library beside the parameter file: a program with parameters and externals,
// and a SUM entry.
inline const std::vector<unsigned char>& param_case_library() {
    static const std::vector<unsigned char> bytes = [] {
        fixture::module_entry program{
            .work = 1,
            .name = "DEMO",
            .params = {{5, 4}, {106, 2}},
            .object_time = fixture::pack_time(8, 5),
            .code = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
            .externals = {{.name = "SUB", .nparams = 1, .uses = 2}},
            .tail_count = 1};
        fixture::module_entry sum{.work = 0, .object_time = fixture::pack_time(9, 0)};
        std::vector<std::uint8_t> built = fixture::library_bytes({.entries = {program, sum}});
        return std::vector<unsigned char>(built.begin(), built.end());
    }();
    return bytes;
}

// A fuzz_param_file input: the bytes as p.txt, given as "paramin-p.txt", beside demo.p22 (which
// standard input holds as well). Tokens can name the library, options, the source path and
// further parameter files, p.txt itself included.
struct param_case {
    memory_file_system files;
    outcome result;
};

inline void run_param_case(param_case& c, const std::uint8_t* data, std::size_t size) {
    c.files.add_file("demo.p22", param_case_library());
    c.files.set_standard_input(param_case_library());
    c.files.add_file("p.txt", std::vector<unsigned char>(data, data + size));
    c.result = run_once(c.files, {"paramin-p.txt"}, {});
}

inline const char* param_case_problem(const param_case& c, std::size_t input_size) {
    // 0 a whole listing; 2 a missing file or parameter file, or more than 30 parameters when p.txt
    // itself is listed; 100 a short read of such a listing; 202 parameter files nested too deep;
    // 203 more file parameters than the store holds.
    if (!detail::status_in(c.result.status, {0, 2, 100, 202, 203}))
        return "exit status outside 0, 2, 100, 202, 203";
    // The banner opens the output exactly when "/q" was not given, and then the end-of-job lines
    // must close a successful run.
    bool banner = c.result.output.starts_with("       RAREroruro,");
    if (const char* p = detail::incomplete_success(c.result, banner)) return p;
    return detail::output_out_of_proportion(c.result, input_size);
}

} // namespace fuzz
