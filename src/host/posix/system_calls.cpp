/*
 * Forwards each virtual call to the system function behind it, leaving results and errno
 * untouched, so retries after EINTR and short transfers are left to the callers.
 */
#include "host/posix/system_calls.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

int system_calls::open(const char* path, int flags) {
    return ::open(path, flags);
}

ssize_t system_calls::read(int fd, void* into, std::size_t count) {
    return ::read(fd, into, count);
}

ssize_t system_calls::write(int fd, const void* bytes, std::size_t count) {
    return ::write(fd, bytes, count);
}

off_t system_calls::lseek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}

int system_calls::fstat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}

int system_calls::poll(pollfd* watched, nfds_t count, int timeout_ms) {
    return ::poll(watched, count, timeout_ms);
}

int system_calls::close(int fd) {
    return ::close(fd);
}

int system_calls::duplicate(int fd, int lowest) {
    // Takes the lowest free number from lowest up: with 3, the copy never lands on 0, 1 or 2, even
    // if one of those is closed.
    return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
}

void* system_calls::map(int fd, off_t offset, std::size_t length) {
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    // Where the flag does not exist, pages are read in as they are first touched.
    flags |= MAP_POPULATE;
#endif
    return ::mmap(nullptr, length, PROT_READ, flags, fd, offset);
}

int system_calls::unmap(void* address, std::size_t length) {
    return ::munmap(address, length);
}

system_calls& real_system_calls() {
    // The real calls hold no state, so one object serves every user.
    static system_calls calls;
    return calls;
}
