#include <csignal>
#include <cstring>
#include <iterator>
#include <signal.h>

#include "host/break_flag.hpp"

namespace {
constexpr int taken_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
// The signals a hold keeps back: those that ask for a break.
constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void on_ending_signal(int number) {
    break_requested.store(break_by_signal + number);
}

void set_action(int number, void (*handler)(int), struct sigaction* old) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read or open returns so the break is seen
    sigaction(number, &action, old);
}
} // namespace

struct ending_signals::saved {
    struct sigaction old[std::size(taken_signals)]{};
    bool taken[std::size(taken_signals)]{};
    struct sigaction old_file_size {};
    bool kept = false;
};

ending_signals::ending_signals() : saved_(std::make_unique<saved>()) {
    for (std::size_t i = 0; i < std::size(taken_signals); ++i) {
        // A signal the process was started with ignored (nohup's SIGHUP) stays ignored.
        struct sigaction now {};
        sigaction(taken_signals[i], nullptr, &now);
        if (now.sa_handler == SIG_IGN) continue;
        set_action(taken_signals[i], on_ending_signal, &saved_->old[i]);
        saved_->taken[i] = true;
    }
    set_action(SIGXFSZ, SIG_IGN, &saved_->old_file_size);
}

ending_signals::~ending_signals() {
    if (saved_->kept) return;
    for (std::size_t i = 0; i < std::size(taken_signals); ++i)
        if (saved_->taken[i]) sigaction(taken_signals[i], &saved_->old[i], nullptr);
    sigaction(SIGXFSZ, &saved_->old_file_size, nullptr);
}

void ending_signals::end_by_signal() {
    int asked = break_requested.load();
    if (asked < break_by_signal) return;
    int number = asked - break_by_signal;
    set_action(number, SIG_DFL, nullptr);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, number);
    sigprocmask(SIG_UNBLOCK, &just, nullptr);
    raise(number);
    // Each of these signals ends the process by default; should the system say otherwise, the
    // run ends with its own status.
}

void ending_signals::keep_to_the_end() {
    saved_->kept = true;
}

break_hold::break_hold() {
    static_assert(sizeof(sigset_t) <= sizeof mask_);
    sigset_t held;
    sigemptyset(&held);
    for (int number : held_signals)
        sigaddset(&held, number);
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &held, &old);
    std::memcpy(mask_, &old, sizeof old);
}

break_hold::~break_hold() {
    sigset_t old;
    std::memcpy(&old, mask_, sizeof old);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}
