#include "host/dos_error.hpp"

#include <windows.h>

#include "host/dos_codes.hpp"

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
        return dos_code::file_not_found; // a name no file can have, as on POSIX
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_PATH_NOT_FOUND:
        return dos_code::path_not_found;
    case ERROR_TOO_MANY_OPEN_FILES:
        return dos_code::too_many_open_files;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return dos_code::access_denied;
    case ERROR_INVALID_HANDLE:
        return dos_code::invalid_handle;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return dos_code::not_enough_memory;
    case ERROR_INVALID_ACCESS:
        return dos_code::invalid_access;
    case ERROR_WRITE_PROTECT:
        return dos_code::write_protected;
    case ERROR_NOT_READY:
        return dos_code::not_ready;
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_GEN_FAILURE:
        return dos_code::read_fault;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return dos_code::disk_full;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return dos_code::name_too_long;
    case ERROR_CANT_RESOLVE_FILENAME:
        return dos_code::too_many_links;
    case ERROR_INVALID_PARAMETER:
        return dos_code::invalid_argument;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_SEEK_ON_DEVICE:
        return dos_code::not_seekable;
    case ERROR_ARITHMETIC_OVERFLOW:
        return dos_code::value_overflow;
    case ERROR_FILE_TOO_LARGE:
        return dos_code::file_too_large;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return dos_code::broken_pipe;
    default:
        return dos_code::other_failure;
    }
}
