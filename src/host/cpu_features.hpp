#pragma once

// Whether the CPU has AVX2 and the system keeps the 256-bit registers across task switches: the
// test before any code built for AVX2 runs. False on CPUs of other kinds. Each call asks the CPU;
// in a virtual machine every question costs a trip to the hypervisor, so a caller asks once.
bool cpu_runs_avx2();
