#include "host/system_host.hpp"

#include <unistd.h>

#include "host/posix/posix_console.hpp"
#include "host/posix/posix_files.hpp"

struct system_host::parts {
    posix_file_system files;
    posix_output output;
    posix_keys keys{files};
    host_context context{files, output, keys};
};

system_host::system_host() : parts_(std::make_unique<parts>()) {}
system_host::~system_host() = default;

host_context& system_host::context() { return parts_->context; }

void system_host::report_on_standard_error(std::string_view line) {
    while (!line.empty()) {
        ssize_t done = ::write(2, line.data(), line.size());
        if (done <= 0) return;
        line.remove_prefix(static_cast<std::size_t>(done));
    }
}

void system_host::install_break_handler() { ::install_break_handler(); }
