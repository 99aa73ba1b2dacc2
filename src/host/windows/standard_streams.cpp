#include "host/standard_streams.hpp"

#include <windows.h>

namespace {
// Only a console takes control bytes as commands; a file or a pipe gets them as they are.
control_filter filter_of(DWORD which) {
    DWORD mode = 0;
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return control_filter::exact;
    return control_filter::windows_console;
}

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
control_filter standard_output_filter() {
    return filter_of(STD_OUTPUT_HANDLE);
}
control_filter standard_error_filter() {
    return filter_of(STD_ERROR_HANDLE);
}
bool standard_input_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// A process has one console: standard output on it too is the same terminal.
bool standard_error_is_own_terminal() {
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) == 0) return false;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) == 0;
}

// One console, or one disk file by its volume and index; a pipe has no index to compare, and is
// taken as the same pipe only where it is the same handle.
bool standard_streams_share_file() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    if (output == INVALID_HANDLE_VALUE || output == nullptr || errors == INVALID_HANDLE_VALUE ||
        errors == nullptr)
        return false;
    if (output == errors) return true;
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode) != 0 && GetConsoleMode(errors, &mode) != 0) return true;
    BY_HANDLE_FILE_INFORMATION one{}, other{};
    if (GetFileInformationByHandle(output, &one) == 0 ||
        GetFileInformationByHandle(errors, &other) == 0)
        return false;
    return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}
