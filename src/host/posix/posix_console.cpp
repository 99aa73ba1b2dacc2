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
        return key_end_of_input;
    }
}

namespace {
// The second character of a two-character key for the final byte of an escape sequence.
int key_code_of(int final_byte, int number) {
    switch (final_byte) {
    case 'A': return 72; // cursor up
    case 'B': return 80; // cursor down
    case 'C': return 77; // cursor right
    case 'D': return 75; // cursor left
    case 'H': return 71; // home
    case 'F': return 79; // end
    case 'P': return 59; // F1
    case 'Q': return 60;
    case 'R': return 61;
    case 'S': return 62;
    case '~':
        switch (number) {
        case 2: return 82;  // insert
        case 3: return 83;  // delete
        case 5: return 73;  // page up
        case 6: return 81;  // page down
        case 15: return 63; // F5
        default: return number & 0xFF;
        }
    default: return final_byte;
    }
}
} // namespace

bool posix_keys::byte_follows(int fd) {
    pollfd watch{fd, POLLIN, 0};
    return calls_.poll(&watch, 1, 30) == 1;
}

int posix_keys::read_terminal_key(int fd) {
    termios saved{};
    tcgetattr(fd, &saved);
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    int key = read_byte(fd);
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
    tcsetattr(fd, TCSANOW, &saved);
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
extern "C" void on_interrupt(int) { break_requested.store(true); }
} // namespace

void install_break_handler() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read returns so the break is seen at once
    sigaction(SIGINT, &action, nullptr);
}
