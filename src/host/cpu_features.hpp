#pragma once

// Whether the CPU has AVX2 and the system keeps the 256-bit registers across task switches: the
// test before any code built for AVX2 runs. False on CPUs of other kinds. Each call asks the CPU;
// in a virtual machine every question costs a trip to the hypervisor, so a caller asks once.
bool cpu_runs_avx2();

// Whether this build has the AVX2 copies of its vector code (the dump kernel's, the code
// digest's): on x86-64, where the compiler can make them run safely.
#if defined(RIZIZAZI_AVX2_COPIES)
inline constexpr bool avx2_copies_built = true;
#else
inline constexpr bool avx2_copies_built = false;
#endif
