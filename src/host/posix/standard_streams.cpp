#include "host/standard_streams.hpp"

#include <cerrno>
#include <unistd.h>

namespace {
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
}
} // namespace

void write_on_standard_output(std::string_view text) {
    write_all(1, text);
}
void write_on_standard_error(std::string_view text) {
    write_all(2, text);
}
