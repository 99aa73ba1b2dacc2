#include "host/dos_error.hpp"

#include <cerrno>

#include "host/dos_codes.hpp"

// Host error numbers as DOS codes. The DOS codes with their own text come first; every other host
// error gets a code of its own outside that table, so the report still tells them apart.
std::uint16_t dos_error_of(int host_error) {
    switch (host_error) {
    case 0:
        return 0;
    case ENOENT:
        return dos_code::file_not_found;
    case ENOTDIR:
        return dos_code::path_not_found;
    case EMFILE:
    case ENFILE:
        return dos_code::too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
        return dos_code::access_denied;
    case EBADF:
        return dos_code::invalid_handle;
    case ENOSPC:
        return dos_code::disk_full;
    case ENOMEM:
        return dos_code::not_enough_memory;
    case EIO:
        return dos_code::read_fault;
    case ENXIO:
        return dos_code::not_ready;
    case EROFS:
        return dos_code::write_protected;
    case ENAMETOOLONG:
        return dos_code::name_too_long;
    case ELOOP:
        return dos_code::too_many_links;
    case EINVAL:
        return dos_code::invalid_argument;
    case ESPIPE:
        return dos_code::not_seekable;
    case EOVERFLOW:
        return dos_code::value_overflow;
    case EFBIG:
        return dos_code::file_too_large;
    case EPIPE:
        return dos_code::broken_pipe;
    default:
        return dos_code::other_failure;
    }
}
