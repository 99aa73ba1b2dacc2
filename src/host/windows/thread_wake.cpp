#include "host/thread_wake.hpp"

// The console's break reaches a wait of the Windows host through its own event; a thread blocked
// in the system is not woken here.
void interrupt_wait(std::thread&) {}
