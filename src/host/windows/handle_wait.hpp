#pragma once
#include <windows.h>

#include "host/windows/input_wait.hpp"

// Waits until a read of `handle` would not block past a break request: the console until an input
// event is there, a pipe until it holds bytes or its writer has gone. A pipe that cannot be looked
// into (wine's pipes of the Unix side) and every other handle (a disk file, a device) are read at
// once.
wait_outcome wait_until_readable(HANDLE handle);

// True when the console is the handle's: it is read by events, and Ctrl-C can end its reads.
bool is_console(HANDLE handle);

// A read of the console that Ctrl-C ended returns before the console's handler thread has set the
// break flag: true when the flag comes within a moment.
bool break_follows();
