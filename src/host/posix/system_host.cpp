#include "host/system_host.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "host/posix/cut_file_guard.hpp"
#include "host/posix/posix_console.hpp"

namespace {
// A standard descriptor that the process was started without is filled with /dev/null opened the
// other way round, so it fails as the closed descriptor would (EBADF) and no file the program
// opens later can take its number: the library never becomes "standard input" for key waits, and
// the report never goes into a file that was opened for reading.
void fill_closed_standard_descriptors() {
    constexpr int stand_in_mode[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = ::open("/dev/null", stand_in_mode[fd] | O_NOCTTY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            ::close(opened);
        }
    }
}
} // namespace

void system_host::prepare_process() {
    fill_closed_standard_descriptors();
    ::install_break_handler();
    guard_mapped_files();
}

#if defined(__SANITIZE_ADDRESS__)
#define RIZIZAZI_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define RIZIZAZI_CHECKS_LEAKS 1
#endif
#endif

void system_host::end_process(int status) {
#if defined(RIZIZAZI_CHECKS_LEAKS)
    std::exit(status);
#else
    _exit(status);
#endif
}
