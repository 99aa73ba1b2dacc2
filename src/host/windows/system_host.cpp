#include "host/system_host.hpp"

#include <cstdlib>

#include <windows.h>

#include "host/windows/windows_console.hpp"

namespace {
// True when `handle` is a handle of this process. A process started with a standard handle
// closed, or given one its parent never had, holds a value that is no handle at all, and the next
// file the program opens may get that very value.
bool is_open_handle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    SetLastError(ERROR_SUCCESS);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == ERROR_SUCCESS;
}

// A standard handle that is no handle of this process is made absent, as the standard handles of
// a process started without them are, so no file the program opens can take its value: the
// library never becomes "standard input" for key waits, and the report never goes into a file
// opened for reading. An absent standard input as the library fails (invalid handle) and gives
// no keys; an absent standard output fails every write, so the run ends with a status of its own.
void clear_closed_standard_handles() {
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        if (!is_open_handle(GetStdHandle(which))) SetStdHandle(which, nullptr);
}
} // namespace

void system_host::prepare_process() {
    clear_closed_standard_handles();
    ::install_break_handler();
}

void system_host::end_process(int status) {
    std::exit(status);
}
