#include "host/thread_wake.hpp"

#include <csignal>
#include <pthread.h>

namespace {
extern "C" void on_wake(int) {}
} // namespace

void interrupt_wait(std::thread& thread) {
    // A signal of its own, which nothing else in the program uses and which is ignored unless
    // handled: its handler does nothing, and without SA_RESTART the wait returns with EINTR.
    struct sigaction action {};
    action.sa_handler = on_wake;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGURG, &action, nullptr);
    pthread_kill(thread.native_handle(), SIGURG);
}
