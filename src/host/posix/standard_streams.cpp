/*
 * Writes text to descriptors 1 and 2 through the real system calls, and tells from isatty and
 * fstat what they are connected to.
 */
#include "host/standard_streams.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/system_calls.hpp"

namespace {
control_filter filter_of(int fd) {
    return isatty(fd) == 1 ? control_filter::posix_terminal : control_filter::exact;
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t done = real_system_calls().write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR) continue;
        // A write of 0 bytes ends the loop too, since repeating it might never finish; callers get
        // no result.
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
control_filter standard_output_filter() {
    return filter_of(1);
}
control_filter standard_error_filter() {
    return filter_of(2);
}
bool standard_input_is_terminal() {
    return isatty(0) == 1;
}

bool standard_error_is_own_terminal() {
    if (isatty(2) != 1) return false;
    if (isatty(1) != 1) return true;
    struct stat output {
    }, errors{};
    if (fstat(1, &output) != 0 || fstat(2, &errors) != 0) return false;
    // st_rdev identifies the terminal itself; st_dev would be equal for two terminals whose nodes
    // lie in one file system.
    return output.st_rdev != errors.st_rdev;
}

bool standard_streams_share_file() {
    struct stat output {
    }, errors{};
    if (fstat(1, &output) != 0 || fstat(2, &errors) != 0) return false;
    // Inode numbers are unique only within a device, so both must match.
    return output.st_dev == errors.st_dev && output.st_ino == errors.st_ino;
}
