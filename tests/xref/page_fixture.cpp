// Writes the set of libraries the page test opens, into the folder it is given:
//   lib_a.p22  MAIN (SUB1 x2, PRINTF x3), SUB1 (SUB2 x4), SUB2, <b>X</b> (SUB2 x1)
//   lib_b.p22  SUB2 again, ZED (MAIN x1)
// PRINTF is defined nowhere; SUB2 is defined twice; a name that is markup must show as text.
#include <cstdio>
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
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xref_page_fixture FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    fixture::write_library(
        folder / "lib_a.p22",
        {.entries = {module("MAIN", {{"SUB1", 2}, {"PRINTF", 3}}), module("SUB1", {{"SUB2", 4}}),
                     module("SUB2"), module("<b>X</b>", {{"SUB2", 1}})}});
    fixture::write_library(folder / "lib_b.p22",
                           {.entries = {module("SUB2"), module("ZED", {{"MAIN", 1}})}});
    return 0;
}
