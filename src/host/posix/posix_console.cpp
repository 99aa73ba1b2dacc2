#include "host/posix/posix_console.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "host/break_flag.hpp"
#include "host/dos_error.hpp"
#include "host/posix/posix_files.hpp"

// A key wait on a terminal reads the signals it holds back through a descriptor where the system
// has one (Linux's signalfd); elsewhere it looks at the pending signals every tenth of a second.
#if defined(__linux__) && !defined(RIZIZAZI_PORTABLE_SIGNAL_WAIT)
#define RIZIZAZI_SIGNAL_FD 1
#include <sys/signalfd.h>
#else
#define RIZIZAZI_SIGNAL_FD 0
#endif

std::uint16_t posix_output::write_all(const char* bytes, std::size_t count) {
    while (count > 0) {
        std::size_t piece = count;
        if (break_requested.load()) {
            // After a break the program is on its way out: what the output takes within a second
            // is written, in pieces small enough never to block; the rest is dropped, so a reader
            // that has stopped reading cannot hold the program.
            pollfd watch{1, POLLOUT, 0};
            if (calls_.poll(&watch, 1, 1000) != 1 || !(watch.revents & POLLOUT)) return 0;
            piece = count < PIPE_BUF ? count : PIPE_BUF;
        }
        ssize_t done = calls_.write(1, bytes, piece);
        if (done < 0) {
            if (errno == EINTR) continue;
            // Standard output inherited in non-blocking mode: a full pipe is waited for, as a
            // blocking write waits, so nothing is lost. A break ends the wait (EINTR).
            if (errno == EAGAIN) {
                pollfd watch{1, POLLOUT, 0};
                if (calls_.poll(&watch, 1, -1) < 0 && errno != EINTR) return dos_error_of(errno);
                continue;
            }
            return dos_error_of(errno);
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
    return 0;
}

posix_keys::~posix_keys() {
    if (tty_fd_ >= 0) calls_.close(tty_fd_);
}

int posix_keys::key_fd() {
    if (!files_.standard_input_taken()) return 0;
    if (tty_fd_ == -2) tty_fd_ = calls_.open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    return tty_fd_;
}

int posix_keys::read_byte(int fd) {
    for (;;) {
        if (break_requested.load()) return key_break;
        unsigned char byte = 0;
        ssize_t got = calls_.read(fd, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        // Standard input inherited in non-blocking mode is waited for as a blocking read waits;
        // a break ends the wait.
        if (got < 0 && errno == EAGAIN && wait_until_readable(calls_, fd)) continue;
        return key_end_of_input;
    }
}

namespace {
// The second character of a two-character key for the final byte of an escape sequence.
int key_code_of(int final_byte, int number) {
    switch (final_byte) {
    case 'A':
        return 72; // cursor up
    case 'B':
        return 80; // cursor down
    case 'C':
        return 77; // cursor right
    case 'D':
        return 75; // cursor left
    case 'H':
        return 71; // home
    case 'F':
        return 79; // end
    case 'P':
        return 59; // F1
    case 'Q':
        return 60;
    case 'R':
        return 61;
    case 'S':
        return 62;
    case '~':
        switch (number) {
        case 2:
            return 82; // insert
        case 3:
            return 83; // delete
        case 5:
            return 73; // page up
        case 6:
            return 81; // page down
        case 15:
            return 63; // F5
        default:
            return number & 0xFF;
        }
    default:
        return final_byte;
    }
}
} // namespace

// The terminal raw and without echo for one key wait. Meanwhile the signals that end or stop the
// program and can be caught (TERM, HUP, QUIT, TSTP) are blocked and taken by the wait instead, so
// each takes its usual effect only once the terminal's modes are put back; a program
// that was stopped takes the terminal raw again when it goes on. A signal the process ignores is
// not generated at all, so it stays ignored.
class raw_terminal {
  public:
    explicit raw_terminal(int fd) : fd_(fd) {
        tcgetattr(fd_, &saved_);
        sigemptyset(&signals_);
        for (int number : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
            sigaddset(&signals_, number);
        sigprocmask(SIG_BLOCK, &signals_, &old_mask_);
#if RIZIZAZI_SIGNAL_FD
        signal_fd_ = signalfd(-1, &signals_, SFD_CLOEXEC | SFD_NONBLOCK);
#endif
        go_raw();
    }
    ~raw_terminal() {
        tcsetattr(fd_, TCSANOW, &saved_);
        if (signal_fd_ >= 0) close(signal_fd_);
        // A signal still pending takes its effect here, with the terminal already put back.
        sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    raw_terminal(const raw_terminal&) = delete;
    raw_terminal& operator=(const raw_terminal&) = delete;

    // The descriptor that the held-back signals come through, -1 where there is none.
    int signal_fd() const {
        return signal_fd_;
    }
    // How long a wait may last before it looks for signals: for ever when they come through the
    // descriptor, else a tenth of a second.
    int poll_timeout() const {
        return signal_fd_ >= 0 ? -1 : 100;
    }
    // The held-back signal that came (taken from the descriptor when it is readable, per
    // `revents`), or 0.
    int signal_that_came(short revents) {
#if RIZIZAZI_SIGNAL_FD
        if (signal_fd_ >= 0) {
            if (!(revents & POLLIN)) return 0;
            signalfd_siginfo info{};
            if (read(signal_fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
            return static_cast<int>(info.ssi_signo);
        }
#endif
        (void)revents;
        sigset_t pending;
        if (sigpending(&pending) != 0) return 0;
        for (int number : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
            if (sigismember(&pending, number) == 1) return number;
        return 0;
    }

    // Lets the signal that came take its effect, with the terminal put back meanwhile.
    void take_signal(int number) {
        tcsetattr(fd_, TCSANOW, &saved_);
        sigset_t just;
        sigemptyset(&just);
        sigaddset(&just, number);
        raise(number);
        // Delivered here: the program ends, or stops and comes back once it is continued.
        sigprocmask(SIG_UNBLOCK, &just, nullptr);
        sigprocmask(SIG_BLOCK, &just, nullptr);
        go_raw();
    }

  private:
    void go_raw() {
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSANOW, &raw);
    }

    int fd_;
    termios saved_{};
    sigset_t signals_{}, old_mask_{};
    int signal_fd_ = -1;
};

// The first byte of a key on a raw terminal: waits for it, letting signals through as they come.
int posix_keys::wait_for_terminal_byte(int fd, raw_terminal& terminal) {
    for (;;) {
        if (break_requested.load()) return key_break;
        pollfd watch[2] = {{fd, POLLIN, 0}, {terminal.signal_fd(), POLLIN, 0}};
        int ready = calls_.poll(watch, 2, terminal.poll_timeout());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return key_end_of_input;
        }
        if (int number = terminal.signal_that_came(watch[1].revents)) {
            terminal.take_signal(number);
            continue;
        }
        if (watch[0].revents) return read_byte(fd);
    }
}

bool posix_keys::byte_follows(int fd) {
    pollfd watch{fd, POLLIN, 0};
    return calls_.poll(&watch, 1, 30) == 1;
}

int posix_keys::read_terminal_key(int fd) {
    raw_terminal terminal(fd);
    int key = wait_for_terminal_byte(fd, terminal);
    if (key == 27 && byte_follows(fd)) {
        int introducer = read_byte(fd);
        int number = 0;
        int final_byte = introducer;
        if (introducer == '[' || introducer == 'O') {
            final_byte = read_byte(fd);
            while (final_byte >= '0' && final_byte <= '9') {
                number = number * 10 + (final_byte - '0');
                final_byte = read_byte(fd);
            }
            while (final_byte == ';' || (final_byte >= '0' && final_byte <= '9'))
                final_byte = read_byte(fd);
        }
        if (final_byte >= 0) {
            pending_code_ = key_code_of(final_byte, number);
            key = 0;
        }
    }
    return key;
}

int posix_keys::next_key() {
    if (pending_code_ >= 0) {
        int code = pending_code_;
        pending_code_ = -1;
        return code;
    }
    int fd = key_fd();
    if (fd < 0) return key_end_of_input;
    if (isatty(fd)) return read_terminal_key(fd);
    return read_byte(fd);
}

namespace {
// The first break is kept: a signal that ends the process after the run has cleaned up (see
// ending_signals) may take its place, an interrupt never takes theirs.
extern "C" void on_interrupt(int) {
    int none = 0;
    break_requested.compare_exchange_strong(none, break_asked);
}
} // namespace

void install_break_handler() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read returns so the break is seen at once
    sigaction(SIGINT, &action, nullptr);
}
