#include "host/dos_error.hpp"

#include <cerrno>

// Host error numbers as DOS codes. The DOS codes with their own text come first; every other host
// error gets a code of its own outside that table, so the report still tells them apart.
std::uint16_t dos_error_of(int host_error) {
    switch (host_error) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EBADF: return 6;
    case ENOSPC: return 101;
    case ENOMEM: return 8;
    case EIO: return 30;
    case ENXIO: return 21;
    case EROFS: return 19;
    case ENAMETOOLONG: return 153;
    case ELOOP: return 154;
    case EINVAL: return 155;
    case ESPIPE: return 156;
    case EOVERFLOW: return 157;
    case EFBIG: return 158;
    case EPIPE: return 159;
    default: return 150;
    }
}
