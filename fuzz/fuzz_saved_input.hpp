#pragma once
// The library that fuzz_saved_catalog compares each saved catalog with, and the runs it makes:
// the input's bytes are the document, saved.json, as they are.
#include <array>
#include <string_view>

#include "library_builder.hpp"

namespace fuzz {

// A program with parameters and externals, a DATA module and a SUM entry, with bytes behind the
// end mark: every kind of member a saved catalog holds.
inline fixture::library saved_catalog_library() {
    fixture::module_entry program{.work = 1,
                                  .name = "LEDGER",
                                  .source_date = fixture::pack_date(1991, 3, 14),
                                  .source_time = fixture::pack_time(10, 22),
                                  .version_major = 2,
                                  .version_minor = 1,
                                  .compiler_id = 1,
                                  .release_major = 3,
                                  .release_minor = 2,
                                  .params = {{5, 4}, {34, 2}},
                                  .object_date = fixture::pack_date(1991, 3, 15),
                                  .object_time = fixture::pack_time(8, 5),
                                  .code = {0x10, 0x20, 0x30, 0x40},
                                  .externals = {{.name = "POSTITEM", .nparams = 2, .uses = 3}},
                                  .tail_count = 1};
    fixture::module_entry data = program;
    data.work = 6;
    data.name = "RATETAB";
    data.entry_aux = fixture::pack_date(1993, 2, 11);
    data.entry = fixture::pack_time(16, 40);
    data.externals.clear();
    fixture::module_entry sum{.work = 0, .object_time = fixture::pack_time(9, 0), .tail_count = 1};
    return {.entries = {program, data, sum}, .end_mark = 0, .behind_end_mark = {1, 2, 3}};
}

// The comparisons of one input, each in both formats: the document with the library both ways
// round, and with itself.
enum class saved_run_sides : unsigned char { saved_library, library_saved, saved_saved };
struct saved_run {
    saved_run_sides sides;
    std::string_view format;
};
inline constexpr std::array<saved_run, 6> saved_runs = {{
    {saved_run_sides::saved_library, "--format=json"},
    {saved_run_sides::library_saved, "--format=json"},
    {saved_run_sides::saved_saved, "--format=json"},
    {saved_run_sides::saved_library, "--format=text"},
    {saved_run_sides::library_saved, "--format=text"},
    {saved_run_sides::saved_saved, "--format=text"},
}};

} // namespace fuzz
