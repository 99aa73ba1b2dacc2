#pragma once
// The POSIX host's system calls as a test gives them: counted by kind, any one of them failed with
// a chosen error number, reads made short, and standard output collected instead of written.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/posix/system_calls.hpp"
#include "run_in_process.hpp"

namespace fixture {

enum class call_kind : std::uint8_t {
    open,
    read,
    write,
    lseek,
    fstat,
    poll,
    close,
    duplicate,
    map,
    unmap,
    count
};
inline constexpr call_kind every_call_kind[] = {
    call_kind::open, call_kind::read,  call_kind::write,     call_kind::lseek, call_kind::fstat,
    call_kind::poll, call_kind::close, call_kind::duplicate, call_kind::map,   call_kind::unmap};
std::string_view name_of(call_kind kind);

// One planned failure: the nth call of a kind (counting from 1) fails with the error number.
struct call_fault {
    call_kind kind;
    std::uint32_t nth;
    int error;
};

class injected_calls final : public system_calls {
  public:
    // A failed call is not made, except a close: the descriptor is gone after a failed close too.
    void fail(call_fault fault) { faults_.push_back(fault); }
    // Asked for every call the planned faults leave alone, with its kind and its number of that
    // kind: the error number to fail it with, or 0 to make it. For patterns of EINTR and EAGAIN.
    std::function<int(call_kind, std::uint32_t)> decide;
    // A read returns at most this many bytes; 0 leaves reads as the system makes them.
    std::size_t most_per_read = 0;

    // Every call in the order made: its kind, the descriptor it was made on (for an open, the one
    // it gave) and whether it failed.
    struct call_record {
        call_kind kind;
        int fd;
        bool failed;
    };
    std::vector<call_record> log;

    std::uint32_t count_of(call_kind kind) const { return counts_[index(kind)]; }
    // The descriptors opened or duplicated through these calls and not closed yet.
    int open_now() const { return static_cast<int>(descriptors_.size()); }
    // Everything written to descriptor 1, which never reaches the test's own standard output.
    std::string standard_output;

    int open(const char* path, int flags) override;
    ssize_t read(int fd, void* into, std::size_t count) override;
    ssize_t write(int fd, const void* bytes, std::size_t count) override;
    off_t lseek(int fd, off_t offset, int whence) override;
    int fstat(int fd, struct stat* info) override;
    int poll(pollfd* watched, nfds_t count, int timeout_ms) override;
    int close(int fd) override;
    int duplicate(int fd, int lowest) override;
    void* map(int fd, off_t offset, std::size_t length) override;
    int unmap(void* address, std::size_t length) override;

  private:
    static std::size_t index(call_kind kind) { return static_cast<std::size_t>(kind); }
    // Counts a call; the error number it must fail with (errno is set), or 0.
    int injected(call_kind kind);
    // Logs the call made last with its outcome, and returns that.
    template <typename result> result made(int fd, result outcome) {
        log.back().fd = fd;
        log.back().failed = outcome < 0;
        return outcome;
    }
    int opened(int fd);

    std::array<std::uint32_t, static_cast<std::size_t>(call_kind::count)> counts_{};
    std::vector<call_fault> faults_;
    std::vector<int> descriptors_;
};

// The whole program in-process on the POSIX host's own files and standard output, through
// `calls`; the output is what the calls collected from descriptor 1. Keys are those of
// `options.keys`, or with `host_keys` the host's own from standard input through `calls`.
run_result run_through(injected_calls& calls, const std::vector<std::string>& arguments,
                       run_options options = {}, bool host_keys = false);

// The read end of a pipe that holds `bytes` and then ends.
int pipe_holding(std::string_view bytes);
int pipe_holding(const std::vector<std::uint8_t>& bytes);

// Standard input is the descriptor `fd` (which the object takes over) for the life of the object.
class replaced_standard_input {
  public:
    explicit replaced_standard_input(int fd);
    ~replaced_standard_input();
    replaced_standard_input(const replaced_standard_input&) = delete;
    replaced_standard_input& operator=(const replaced_standard_input&) = delete;

  private:
    int saved_ = -1;
};

} // namespace fixture
