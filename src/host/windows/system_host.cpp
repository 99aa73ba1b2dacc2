#include "host/system_host.hpp"

#include <windows.h>

#include "host/windows/windows_console.hpp"
#include "host/windows/windows_files.hpp"

struct system_host::parts {
    windows_file_system files;
    windows_output output;
    windows_keys keys{files};
    host_context context{files, output, keys};
};

system_host::system_host() : parts_(std::make_unique<parts>()) {}
system_host::~system_host() = default;

host_context& system_host::context() {
    return parts_->context;
}

void system_host::report_on_standard_error(std::string_view line) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    while (!line.empty()) {
        DWORD done = 0;
        if (!WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &done, nullptr) ||
            done == 0)
            return;
        line.remove_prefix(done);
    }
}

void system_host::prepare_process() {
    ::install_break_handler();
}
