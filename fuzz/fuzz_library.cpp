// The fuzzer's bytes as a library file, listed in one of the six modes with or without "/t" and
// "/q", with keys from the input; see fuzz_input.hpp for the layout.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_runs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::library_case c;
    fuzz::run_library_case(c, data, size);
    if (const char* problem = fuzz::library_case_problem(c, size)) {
        std::fprintf(stderr, "broken property: %s (status %d)\n", problem, c.result.status);
        __builtin_trap();
    }
    return 0;
}
