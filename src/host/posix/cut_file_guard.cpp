#include "host/posix/cut_file_guard.hpp"

#include <csignal>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {
void on_bus_error(int signal, siginfo_t* info, void*) {
    // BUS_ADRERR is the kernel's code for a mapped page that lies behind the end of its file.
    if (info && info->si_code == BUS_ADRERR && info->si_addr) {
        long page = sysconf(_SC_PAGESIZE);
        if (page > 0) {
            auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
            address -= address % static_cast<std::uintptr_t>(page);
            void* zeros = mmap(reinterpret_cast<void*>(address), static_cast<std::size_t>(page),
                               PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros != MAP_FAILED) return;
        }
    }
    // Anything else: the default action, taken when the faulting access is made again.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
}
} // namespace

void guard_mapped_files() {
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}
