// Writes a set of libraries whose calls resolve, for the link benchmarks:
//
//   make_link_set FOLDER FILES MODULES_PER_FILE CALLS_PER_MODULE [SEED [SPAN]]
//
// FOLDER/set_NNN.p22, each with MODULES_PER_FILE modules named M0000000, M0000001, ... across the
// whole set (one in a hundred a PROGRAM, one in fifty defined again in the next file, so that
// copies are shadowed), each calling CALLS_PER_MODULE names drawn from the whole set, one in a
// thousand defined nowhere. With a SPAN, each module calls only modules among the SPAN after it, as
// the layers of a real library do, and none defined nowhere (the last ones call fewer, or
// nothing): a set small enough to draw. The same arguments give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library_builder.hpp"

namespace {
std::uint64_t next_random(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string module_name(std::uint64_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "M%07llu", static_cast<unsigned long long>(n % 10000000));
    return text;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: make_link_set FOLDER FILES MODULES_PER_FILE CALLS [SEED [SPAN]]\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::uint64_t files = std::strtoull(argv[2], nullptr, 10);
    std::uint64_t per_file = std::strtoull(argv[3], nullptr, 10);
    std::uint64_t calls = std::strtoull(argv[4], nullptr, 10);
    std::uint64_t state = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1;
    std::uint64_t span = argc > 6 ? std::strtoull(argv[6], nullptr, 10) : 0;
    std::uint64_t total = files * per_file;
    std::filesystem::create_directories(folder);
    for (std::uint64_t f = 0; f < files; ++f) {
        fixture::library lib;
        for (std::uint64_t i = 0; i < per_file; ++i) {
            std::uint64_t n = f * per_file + i;
            // One in fifty repeats a module of the file before, shadowed by it.
            if (f > 0 && i % 50 == 49) n -= per_file;
            fixture::module_entry entry{.work = static_cast<std::uint16_t>(n % 100 == 0 ? 1 : 2),
                                        .name = module_name(n),
                                        .code = std::vector<std::uint8_t>(16)};
            for (int b = 0; b < 8; ++b)
                entry.code[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(n >> (8 * b));
            for (std::uint64_t c = 0; c < calls; ++c) {
                std::uint64_t r = next_random(state);
                std::uint64_t callee = r % 1000 == 0 ? total + r % 997 : r % total;
                if (span != 0) {
                    callee = n + 1 + r % span;
                    if (callee >= total) continue;
                }
                entry.externals.push_back({.name = module_name(callee), .uses = 1});
            }
            lib.entries.push_back(std::move(entry));
        }
        char name[32];
        std::snprintf(name, sizeof name, "set_%03llu.p22", static_cast<unsigned long long>(f));
        fixture::write_library(folder / name, lib);
    }
    std::fprintf(stderr, "%llu files, %llu modules, %llu calls\n",
                 static_cast<unsigned long long>(files), static_cast<unsigned long long>(total),
                 static_cast<unsigned long long>(total * calls));
    return 0;
}
