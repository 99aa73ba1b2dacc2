#pragma once
#include <thread>

// Ends a wait of another thread in the system (an open of a FIFO with no writer, a read of a
// pipe), as a break ends the same wait of the main thread: the wait returns and the thread sees
// the break flag. Does nothing where no break handler is installed, or where the host cannot.
void interrupt_wait(std::thread& thread);
