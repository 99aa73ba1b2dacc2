// Writes the set of libraries the page test opens, into the folder it is given:
//   lib_a.p22  MAIN (SUB1 x2, PRINTF x3), SUB1 (SUB2 x4), SUB2, <b>X</b> (SUB2 x1)
//   lib_b.p22  SUB2 again, ZED (MAIN x1)
// PRINTF is defined nowhere; SUB2 is defined twice; a name that is markup must show as text.
// With "estate" after the folder, two sets at the size of an estate as well:
//   copies.p22  BUSY calling 60 names defined nowhere, of lengths from 5 to 11; then COPY
//               defined 1,000 times, each copy calling COPY once
//   estate_N.p22 (N = 0..3)  100,000 modules E0000000..E0099999 in all, 25,000 a file, E0000000
//               a PROGRAM, module k calling E(7k + 3 mod 100,000); the code of each its own
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library_builder.hpp"

namespace {
fixture::module_entry module(const std::string& name,
                             std::vector<std::pair<std::string, std::uint16_t>> calls = {}) {
    fixture::module_entry entry{.work = 2, .name = name, .code = {1, 2, 3, 4}};
    for (const auto& [callee, uses] : calls)
        entry.externals.push_back({.name = callee, .uses = uses});
    return entry;
}

void write_copies(const std::filesystem::path& folder) {
    fixture::library lib;
    std::vector<std::pair<std::string, std::uint16_t>> calls;
    for (int i = 0; i < 60; ++i)
        calls.push_back(
            {"C" + std::string(static_cast<std::size_t>(i % 7), 'X') + std::to_string(100 + i), 1});
    lib.entries.push_back(module("BUSY", calls));
    for (int i = 0; i < 1000; ++i) {
        fixture::module_entry entry = module("COPY", {{"COPY", 1}});
        entry.code = {static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        lib.entries.push_back(entry);
    }
    fixture::write_library(folder / "copies.p22", lib);
}

std::string estate_name(unsigned k) {
    char text[16];
    std::snprintf(text, sizeof text, "E%07u", k);
    return text;
}

void write_estate(const std::filesystem::path& folder) {
    constexpr unsigned total = 100000, files = 4;
    for (unsigned f = 0; f < files; ++f) {
        fixture::library lib;
        for (unsigned k = f * (total / files); k < (f + 1) * (total / files); ++k) {
            fixture::module_entry entry =
                module(estate_name(k), {{estate_name((7 * k + 3) % total), 1}});
            if (k == 0) entry.work = 1;
            entry.code = {static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 8),
                          static_cast<std::uint8_t>(k)};
            lib.entries.push_back(entry);
        }
        fixture::write_library(folder / ("estate_" + std::to_string(f) + ".p22"), lib);
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "estate") != 0)) {
        std::fprintf(stderr, "usage: xref_page_fixture FOLDER [estate]\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    fixture::write_library(
        folder / "lib_a.p22",
        {.entries = {module("MAIN", {{"SUB1", 2}, {"PRINTF", 3}}), module("SUB1", {{"SUB2", 4}}),
                     module("SUB2"), module("<b>X</b>", {{"SUB2", 1}})}});
    fixture::write_library(folder / "lib_b.p22",
                           {.entries = {module("SUB2"), module("ZED", {{"MAIN", 1}})}});
    if (argc == 3) {
        write_copies(folder);
        write_estate(folder);
    }
    return 0;
}
