/*
 * Stands between the POSIX host code and the real system calls so that a test can make a chosen
 * call fail and look at the log afterwards. Each override first asks injected(), which counts and
 * logs the call and decides its fate; the outcome is then entered in that newest log entry. The
 * lower half runs the program through such an object and prepares pipes and a replaced descriptor
 * 0 as input.
 */
#include "injected_calls.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

#include "host/posix/posix_console.hpp"
#include "host/posix/posix_files.hpp"

namespace fixture {

// The names stand in the order of the enumerators, so a new kind needs its name at the same
// position. The closing enumerator count has no name and must not be passed.
std::string_view name_of(call_kind kind) {
    constexpr std::string_view names[] = {"open", "read",  "write",     "lseek", "fstat",
                                          "poll", "close", "duplicate", "map",   "unmap"};
    return names[static_cast<std::size_t>(kind)];
}

int injected_calls::injected(call_kind kind) {
    // Counting comes before the comparison, so the first call of a kind is number 1, and failed
    // calls use up numbers too.
    const std::uint32_t nth = ++counts_[index(kind)];
    log.push_back({kind, -1, false});
    int error = 0;
    // If several planned faults match the same call, the last one added wins.
    for (const call_fault& fault : faults_)
        if (fault.kind == kind && fault.nth == nth) error = fault.error;
    if (error == 0 && decide) error = decide(kind, nth);
    if (error != 0) {
        log.back().failed = true;
        errno = error;
    }
    return error;
}

int injected_calls::opened(int fd) {
    if (fd >= 0) descriptors_.push_back(fd);
    return made(fd, fd);
}

int injected_calls::open(const char* path, int flags) {
    if (injected(call_kind::open)) return -1;
    return opened(system_calls::open(path, flags));
}

ssize_t injected_calls::read(int fd, void* into, std::size_t count) {
    if (injected(call_kind::read)) return made(fd, -1);
    // With a limit of 1, a request for 512 bytes gives at most one, so the caller has to loop.
    if (most_per_read != 0) count = std::min(count, most_per_read);
    return made(fd, system_calls::read(fd, into, count));
}

ssize_t injected_calls::write(int fd, const void* bytes, std::size_t count) {
    if (injected(call_kind::write)) return made(fd, -1);
    // Only descriptor 1 is collected, and it reports the full count, so a short write never shows
    // up there.
    if (fd != 1) return made(fd, system_calls::write(fd, bytes, count));
    standard_output.append(static_cast<const char*>(bytes), count);
    return made(fd, static_cast<ssize_t>(count));
}

off_t injected_calls::lseek(int fd, off_t offset, int whence) {
    if (injected(call_kind::lseek)) return made(fd, off_t{-1});
    return made(fd, system_calls::lseek(fd, offset, whence));
}

int injected_calls::fstat(int fd, struct stat* info) {
    if (injected(call_kind::fstat)) return made(fd, -1);
    return made(fd, system_calls::fstat(fd, info));
}

// A poll has a whole set of descriptors, so its log entry keeps the -1 from injected().
int injected_calls::poll(pollfd* watched, nfds_t count, int timeout_ms) {
    if (injected(call_kind::poll)) return -1;
    return system_calls::poll(watched, count, timeout_ms);
}

int injected_calls::close(int fd) {
    const int error = injected(call_kind::close);
    std::erase(descriptors_, fd);
    const int result = system_calls::close(fd);
    if (error == 0) return made(fd, result);
    // The real close may have changed errno, so the planned error is set again after it.
    errno = error;
    return made(fd, -1);
}

int injected_calls::duplicate(int fd, int lowest) {
    if (injected(call_kind::duplicate)) return -1;
    return opened(system_calls::duplicate(fd, lowest));
}

void* injected_calls::map(int fd, off_t offset, std::size_t length) {
    const int error = injected(call_kind::map);
    log.back().fd = fd;
    if (error != 0) return MAP_FAILED;
    void* address = system_calls::map(fd, offset, length);
    // The result is a pointer and failure is MAP_FAILED, not a negative number, so made() cannot
    // fill in this entry.
    log.back().failed = address == MAP_FAILED;
    return address;
}

int injected_calls::unmap(void* address, std::size_t length) {
    if (injected(call_kind::unmap)) return made(-1, -1);
    return made(-1, system_calls::unmap(address, length));
}

run_result run_through(injected_calls& calls, const std::vector<std::string>& arguments,
                       run_options options, bool host_keys) {
    posix_file_system files(calls);
    posix_output output(calls);
    posix_keys keys(files, calls);
    options.files = &files;
    options.output = &output;
    if (host_keys) options.key_input = &keys;
    run_result result = run_in_process(arguments, options);
    // The collected text is only ever appended to, so a second run through the same object would
    // also show the output of the first.
    result.output = calls.standard_output;
    return result;
}

int pipe_holding(std::string_view bytes) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
#ifdef F_SETPIPE_SZ
    if (bytes.size() > 65536) fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes.size()));
#endif
    // A pipe nobody reads yet takes only so much: the write end does not wait, so bytes that do
    // not fit end the test instead of hanging it.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    // A write that fails with -1 or takes only part of the bytes counts as not written.
    const bool written =
        ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(ends[1]);
    if (!written) {
        ::close(ends[0]);
        throw std::runtime_error("the bytes do not fit into a pipe");
    }
    // The caller owns this descriptor; with the write end closed, its reader meets the end after
    // the last byte.
    return ends[0];
}

int pipe_holding(const std::vector<std::uint8_t>& bytes) {
    return pipe_holding(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

replaced_standard_input::replaced_standard_input(int fd) {
    if (fd < 0) throw std::runtime_error("no descriptor for standard input");
    saved_ = dup(0);
    dup2(fd, 0);
    ::close(fd);
}

replaced_standard_input::~replaced_standard_input() {
    // saved_ is -1 if descriptor 0 was not open before; it is then closed again instead of
    // restored.
    if (saved_ >= 0) {
        dup2(saved_, 0);
        ::close(saved_);
    } else {
        ::close(0);
    }
}

} // namespace fixture
