#pragma once
#include <atomic>

// Set by the interrupt handler (a signal handler on POSIX, the console's handler thread on
// Windows); the one mutable global of the program. Polled wherever the program may run for long
// or waits, and turned there into the normal stop with code 255. Lock-free, so setting it is safe
// in a signal handler and reading it from another thread is no data race.
extern std::atomic<bool> break_requested;
static_assert(std::atomic<bool>::is_always_lock_free);
