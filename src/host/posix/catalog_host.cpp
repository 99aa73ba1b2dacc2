#include "host/catalog_host.hpp"

#include "host/standard_streams.hpp"
#include "host/posix/posix_console.hpp"
#include "host/posix/posix_files.hpp"

struct catalog_host::parts {
    posix_file_system dos_files;
    host_path_files files{dos_files};
    posix_output output;
    posix_keys keys{dos_files};
    standard_error_sink errors;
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
    return ::standard_input_is_terminal();
}

std::vector<std::string> catalog_host::arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
