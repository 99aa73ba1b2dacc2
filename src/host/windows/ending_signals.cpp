#include <csignal>

#include <windows.h>

#include "host/break_flag.hpp"

namespace {
// Closing the console, logging off and shutting down end the process once the handler returns:
// the handler asks for a break and then waits, so that the run has the time the system grants to
// remove its temporary; the process ends when the run has (or when the system will wait no more).
BOOL WINAPI on_ending_event(DWORD event) {
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT)
        return FALSE;
    break_requested.store(break_by_signal + SIGTERM);
    Sleep(INFINITE);
    return TRUE;
}
} // namespace

struct ending_signals::saved {
    bool kept = false;
};

ending_signals::ending_signals() : saved_(std::make_unique<saved>()) {
    SetConsoleCtrlHandler(on_ending_event, TRUE);
}

ending_signals::~ending_signals() {
    if (saved_->kept) return;
    SetConsoleCtrlHandler(on_ending_event, FALSE);
}

// The process ends with the run's status (255): Windows has no signal to end it by.
void ending_signals::end_by_signal() {}

void ending_signals::keep_to_the_end() {
    saved_->kept = true;
}

// A break asked for on the console's handler thread is only looked at: the rename it might follow
// is one call, after which the run takes no break as its status.
break_hold::break_hold() {}

break_hold::~break_hold() {}
