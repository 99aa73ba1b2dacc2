// The fuzzer's bytes as a parameter file; see fuzz::run_param_case.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_runs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::param_case c;
    fuzz::run_param_case(c, data, size);
    if (const char* problem = fuzz::param_case_problem(c, size)) {
        std::fprintf(stderr, "broken property: %s (status %d)\n", problem, c.result.status);
        __builtin_trap();
    }
    return 0;
}
