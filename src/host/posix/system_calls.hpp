#pragma once
#include <cerrno>
#include <cstddef>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

// The system calls under the POSIX host's files, standard output and keys. Each object of the
// host is given the calls it is to make when it is made; the program gives them the real calls,
// which keep no state. A test gives a table of its own that counts the calls and fails, shortens
// or interrupts any one of them, so the code it tests is the code that runs for users. Each call
// keeps the contract of its POSIX namesake: -1 with errno set on a failure.
class system_calls {
  public:
    virtual ~system_calls() = default;
    virtual int open(const char* path, int flags);
    virtual ssize_t read(int fd, void* into, std::size_t count);
    virtual ssize_t write(int fd, const void* bytes, std::size_t count);
    virtual off_t lseek(int fd, off_t offset, int whence);
    virtual int fstat(int fd, struct stat* info);
    virtual int poll(pollfd* watched, nfds_t count, int timeout_ms);
    virtual int close(int fd);
    // A new descriptor, close-on-exec, for the same open file, numbered `lowest` or above
    // (fcntl F_DUPFD_CLOEXEC).
    virtual int duplicate(int fd, int lowest);
    // `length` bytes of the file from `offset` (a multiple of the page size) mapped for reading,
    // its pages read in at once (mmap with MAP_PRIVATE and MAP_POPULATE); MAP_FAILED on a failure.
    virtual void* map(int fd, off_t offset, std::size_t length);
    virtual int unmap(void* address, std::size_t length);
};

// The real calls, shared by every object of the host that is not given others.
system_calls& real_system_calls();

// Waits until `fd`, a descriptor in non-blocking mode whose read found nothing (EAGAIN), can be
// read, as a blocking read waits: true when it can, or when a signal ended the wait (the caller
// looks at the break flag before it reads again); false, with errno set, when the wait failed.
inline bool wait_until_readable(system_calls& calls, int fd) {
    pollfd watch{fd, POLLIN, 0};
    return calls.poll(&watch, 1, -1) >= 0 || errno == EINTR;
}
