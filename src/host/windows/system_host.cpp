#include "host/system_host.hpp"

#include <windows.h>

#include "host/standard_streams.hpp"
#include "host/windows/windows_console.hpp"
#include "host/windows/windows_files.hpp"

struct system_host::parts {
    windows_file_system files;
    windows_output output;
    windows_keys keys{files};
    standard_error_sink errors;
    host_context context{files, output, keys};
};

system_host::system_host() : parts_(std::make_unique_for_overwrite<parts>()) {
    parts_->context.errors = &parts_->errors;
    parts_->context.standard_input_is_terminal = standard_input_is_terminal();
}
system_host::~system_host() = default;

host_context& system_host::context() {
    return parts_->context;
}

void system_host::prepare_process() {
    ::install_break_handler();
}
