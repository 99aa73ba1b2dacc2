#pragma once
#include "host/break_flag.hpp"

// What one look at a stream that is waited for finds.
enum class stream_look {
    read_now,    // a read takes bytes at once, or the stream cannot be looked into: it is read
    nothing_yet, // nothing there yet: look again after a pause
    ended,       // nothing will ever come (the writer of a pipe has gone)
};

// How a wait for input ended.
enum class wait_outcome { input, end_of_input, break_requested };

// Waits until a read of a stream would not block past a break request. A read that blocks cannot
// be woken by Ctrl-C, which is handled on a thread of its own, so the wait is made of short looks
// at the stream with a pause between them, and the break flag is asked before each look.
template <class look_function, class pause_function>
wait_outcome wait_for_input(look_function look, pause_function pause) {
    for (;;) {
        if (break_requested.load()) return wait_outcome::break_requested;
        switch (look()) {
        case stream_look::read_now:
            return wait_outcome::input;
        case stream_look::ended:
            return wait_outcome::end_of_input;
        case stream_look::nothing_yet:
            pause();
            break;
        }
    }
}
