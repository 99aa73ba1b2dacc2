#include "host/catalog_host.hpp"

#include "host/posix/posix_console.hpp"
#include "host/posix/posix_files.hpp"

struct catalog_host::parts {
    posix_file_system dos_files;
    host_path_files files{dos_files};
    posix_output output;
    posix_keys keys{dos_files};
    standard_error_sink errors;
};

catalog_host::catalog_host()
    : parts_(std::make_unique_for_overwrite<parts>()), files_(parts_->files),
      output_(parts_->output), keys_(parts_->keys), errors_(parts_->errors) {}
catalog_host::~catalog_host() = default;

std::vector<std::string> catalog_host::arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
