#pragma once
#include <thread>

// Ends a wait of another thread in the system (an open of a FIFO with no writer, a read of a
// pipe): the call returns as interrupted, and the thread can see that it is to stop. Does nothing
// where the host cannot.
void interrupt_wait(std::thread& thread);
