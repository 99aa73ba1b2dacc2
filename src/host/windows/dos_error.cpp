#include "host/dos_error.hpp"

#include <windows.h>

// Windows error codes as DOS codes. The low Windows codes are the DOS codes themselves, so the
// common ones pass through unchanged; the others that can reach the report map to the codes the
// POSIX host gives for the same failure, so both hosts write the same report. Anything else gets a
// code of its own outside the table of texts.
std::uint16_t dos_error_of(int host_error) {
    switch (static_cast<DWORD>(host_error)) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return 2; // a name no file can have, as on POSIX
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_PATH_NOT_FOUND:
        return 3;
    case ERROR_TOO_MANY_OPEN_FILES:
        return 4;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return 5;
    case ERROR_INVALID_HANDLE:
        return 6;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return 8;
    case ERROR_INVALID_ACCESS:
        return 12;
    case ERROR_WRITE_PROTECT:
        return 19;
    case ERROR_NOT_READY:
        return 21;
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_GEN_FAILURE:
        return 30;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return 101;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return 153;
    case ERROR_CANT_RESOLVE_FILENAME:
        return 154;
    case ERROR_INVALID_PARAMETER:
        return 155;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
        return 156;
    case ERROR_ARITHMETIC_OVERFLOW:
        return 157;
    case ERROR_FILE_TOO_LARGE:
        return 158;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return 159;
    default:
        return 150;
    }
}
