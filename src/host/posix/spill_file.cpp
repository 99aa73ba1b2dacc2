/*
 * Provides scratch storage in the temporary folder and counts the processor cores the process may
 * use. make_spill_file opens a file that has no name in any folder and hands its descriptor to the
 * returned object, whose destructor closes it; with no name left, that close also frees the disk
 * space. Writing and reading share one file position, so rewind has to come between the last write
 * and the first read.
 */
#include "host/spill_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "host/dos_error.hpp"

namespace {
class posix_spill_file final : public spill_file {
  public:
    explicit posix_spill_file(int fd) : fd_(fd) {}
    ~posix_spill_file() override { ::close(fd_); }
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        while (count > 0) {
            ssize_t wrote = ::write(fd_, bytes, count);
            if (wrote < 0 && errno == EINTR) continue;
            // A write that takes nothing is reported as a full disk, since trying again could loop
            // without end.
            if (wrote <= 0) return dos_error_of(wrote < 0 ? errno : ENOSPC);
            bytes += wrote;
            count -= static_cast<std::size_t>(wrote);
        }
        return 0;
    }
    std::uint16_t rewind() override {
        return ::lseek(fd_, 0, SEEK_SET) == 0 ? std::uint16_t{0} : dos_error_of(errno);
    }
    std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) override {
        for (;;) {
            ssize_t got = ::read(fd_, into, count);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR) continue;
            error = dos_error_of(errno);
            return 0;
        }
    }

  private:
    int fd_;
};

std::string temporary_folder() {
    const char* folder = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one both lead to /tmp.
    return folder && *folder ? folder : "/tmp";
}

// A file with no name from the start where the system has that, else one named, opened and
// unlinked at once.
int open_unnamed(const std::string& folder) {
#ifdef O_TMPFILE
    // With O_TMPFILE, O_EXCL forbids giving the file a name later.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // A file system without unnamed files says so with EOPNOTSUPP or EISDIR: a named one is made.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
#endif
    std::string name = folder + "/rizizazi-XXXXXX";
    // mkstemp replaces the X's in place, so name then holds the real path that unlink needs.
    int named = ::mkstemp(name.data());
    if (named < 0) return -1;
    ::unlink(name.c_str());
    ::fcntl(named, F_SETFD, FD_CLOEXEC);
    return named;
}
} // namespace

std::unique_ptr<spill_file> make_spill_file(std::uint16_t& error) {
    int fd = open_unnamed(temporary_folder());
    if (fd < 0) {
        error = dos_error_of(errno);
        return nullptr;
    }
    return std::make_unique<posix_spill_file>(fd);
}

unsigned available_cores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask comes first: a process confined to 2 of 16 processors gets 2 here.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; callers still get at least 1.
    return count > 0 ? count : 1;
}
