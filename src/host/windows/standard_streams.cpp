#include "host/standard_streams.hpp"

#include <windows.h>

namespace {
void write_all(DWORD which, std::string_view text) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    while (!text.empty()) {
        DWORD done = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) ||
            done == 0)
            return;
        text.remove_prefix(done);
    }
}
} // namespace

void write_on_standard_output(std::string_view text) {
    write_all(STD_OUTPUT_HANDLE, text);
}
void write_on_standard_error(std::string_view text) {
    write_all(STD_ERROR_HANDLE, text);
}
