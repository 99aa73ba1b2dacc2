#pragma once
#include <csignal>

// Set by the interrupt handler; the one mutable global of the program. Polled wherever the program
// may run for long or waits, and turned there into the normal stop with code 255.
extern volatile std::sig_atomic_t break_requested;
