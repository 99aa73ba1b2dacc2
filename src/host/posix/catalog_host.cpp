#include "host/catalog_host.hpp"

#include <cerrno>
#include <unistd.h>

#include "host/posix/posix_console.hpp"
#include "host/posix/posix_files.hpp"

namespace {
// Standard error, written whole or given up on: a message that cannot be seen is not retried.
class error_output final : public output_sink {
  public:
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        while (count > 0) {
            ssize_t done = ::write(2, bytes, count);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) return 29;
            bytes += done;
            count -= static_cast<std::size_t>(done);
        }
        return 0;
    }
};
} // namespace

struct catalog_host::parts {
    posix_file_system dos_files;
    host_path_files files{dos_files};
    posix_output output;
    posix_keys keys{dos_files};
    error_output errors;
};

catalog_host::catalog_host() : parts_(std::make_unique<parts>()) {}
catalog_host::~catalog_host() = default;

output_sink& catalog_host::output() {
    return parts_->output;
}
key_source& catalog_host::keys() {
    return parts_->keys;
}
host_path_files& catalog_host::files() {
    return parts_->files;
}
output_sink& catalog_host::errors() {
    return parts_->errors;
}
bool catalog_host::standard_input_is_terminal() {
    return isatty(0) == 1;
}

std::vector<std::string> catalog_host::arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
