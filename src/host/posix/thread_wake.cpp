#include "host/thread_wake.hpp"

#include <csignal>
#include <pthread.h>

void interrupt_wait(std::thread& thread) {
    // The break's own signal: its handler only sets the flag, which a break has set already. Where
    // nothing handles it the signal would end the process, so it is not sent.
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) != 0) return;
    if (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN) return;
    pthread_kill(thread.native_handle(), SIGINT);
}
