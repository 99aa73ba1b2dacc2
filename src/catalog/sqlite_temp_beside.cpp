/*
 * Sets up an SQLite VFS that hands its calls on to the default one, except that a file opened
 * without a name is first given one from the prefix and a running number. SQLite calls the static
 * functions here with the registered VFS, and they find the object's state through pAppData. The
 * constructor fills in the function table and registers it, and the destructor takes it out again.
 */
#include "catalog/sqlite_temp_beside.hpp"

#include <cstdio>

namespace {
using beside_state = sqlite_temp_beside::state;

// The default VFS's functions must be given the default VFS itself, not the one SQLite called,
// because they may read their own data from its pAppData.
sqlite3_vfs* base_of(sqlite3_vfs* vfs) {
    return static_cast<beside_state*>(vfs->pAppData)->base;
}

int open_beside(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    beside_state& state = *static_cast<beside_state*>(vfs->pAppData);
    if (name != nullptr) return state.base->xOpen(state.base, name, file, flags, out_flags);
    // A name made exclusively; one that is taken is passed over. SQLite reads a name as a list
    // of texts that ends in an empty one, so it ends in two NUL bytes.
    flags |= SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE;
    // Starting from this value makes the loop run at least once. Success or a different error ends
    // it at once, and after 100 names that cannot be opened the caller gets SQLITE_CANTOPEN.
    int result = SQLITE_CANTOPEN;
    for (int attempt = 0; attempt < 100 && result == SQLITE_CANTOPEN; ++attempt) {
        const char* path = nullptr;
        {
            std::lock_guard<std::mutex> hold(state.lock);
            // Names are not removed, so the list's size is the next free number: with three names
            // in it, the next one ends in 3. A failed attempt uses up its number, so the retry
            // gets a new name.
            state.names.push_back(state.prefix + std::to_string(state.names.size()) +
                                  std::string(2, '\0'));
            // A list does not move its elements as it grows, so this pointer holds after the lock
            // is released, even while another thread adds a name.
            path = state.names.back().c_str();
        }
        result = state.base->xOpen(state.base, path, file, flags, out_flags);
    }
    return result;
}

// Everything but the opening of a file is the default VFS's.
int forward_delete(sqlite3_vfs* vfs, const char* name, int sync_folder) {
    return base_of(vfs)->xDelete(base_of(vfs), name, sync_folder);
}
int forward_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return base_of(vfs)->xAccess(base_of(vfs), name, flags, out);
}
int forward_full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return base_of(vfs)->xFullPathname(base_of(vfs), name, size, out);
}
void* forward_dl_open(sqlite3_vfs* vfs, const char* name) {
    return base_of(vfs)->xDlOpen(base_of(vfs), name);
}
void forward_dl_error(sqlite3_vfs* vfs, int size, char* out) {
    base_of(vfs)->xDlError(base_of(vfs), size, out);
}
void (*forward_dl_sym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return base_of(vfs)->xDlSym(base_of(vfs), handle, symbol);
}
void forward_dl_close(sqlite3_vfs* vfs, void* handle) {
    base_of(vfs)->xDlClose(base_of(vfs), handle);
}
int forward_randomness(sqlite3_vfs* vfs, int size, char* out) {
    return base_of(vfs)->xRandomness(base_of(vfs), size, out);
}
int forward_sleep(sqlite3_vfs* vfs, int microseconds) {
    return base_of(vfs)->xSleep(base_of(vfs), microseconds);
}
int forward_current_time(sqlite3_vfs* vfs, double* out) {
    return base_of(vfs)->xCurrentTime(base_of(vfs), out);
}
int forward_last_error(sqlite3_vfs* vfs, int size, char* out) {
    return base_of(vfs)->xGetLastError(base_of(vfs), size, out);
}
int forward_current_time_64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return base_of(vfs)->xCurrentTimeInt64(base_of(vfs), out);
}
} // namespace

sqlite_temp_beside::sqlite_temp_beside(std::string prefix) {
    state_.prefix = std::move(prefix);
    state_.base = sqlite3_vfs_find(nullptr);
    const sqlite3_vfs* base = state_.base;
    // Without a registered VFS, vfs_name() is null, and sqlite3_open_v2 then takes the default
    // VFS.
    if (base == nullptr) return;
    char unique[32];
    // The object's address keeps the names of objects that live at the same time apart.
    std::snprintf(unique, sizeof unique, "%p", static_cast<void*>(this));
    name_ = std::string("rizizazi-beside-") + unique;
    // Version 3 adds the system call methods, which stay null here, so no more than version 2 is
    // claimed.
    vfs_.iVersion = base->iVersion < 2 ? base->iVersion : 2;
    // SQLite allocates this many bytes for a file and the default VFS's xOpen fills them, so the
    // size must be that VFS's own.
    vfs_.szOsFile = base->szOsFile;
    vfs_.mxPathname = base->mxPathname;
    vfs_.zName = name_.c_str();
    vfs_.pAppData = &state_;
    vfs_.xOpen = open_beside;
    vfs_.xDelete = forward_delete;
    vfs_.xAccess = forward_access;
    vfs_.xFullPathname = forward_full_pathname;
    vfs_.xDlOpen = forward_dl_open;
    vfs_.xDlError = forward_dl_error;
    vfs_.xDlSym = forward_dl_sym;
    vfs_.xDlClose = forward_dl_close;
    vfs_.xRandomness = forward_randomness;
    vfs_.xSleep = forward_sleep;
    vfs_.xCurrentTime = forward_current_time;
    vfs_.xGetLastError = forward_last_error;
    vfs_.xCurrentTimeInt64 = forward_current_time_64;
    // The 0 leaves the process's default VFS as it is, so other connections are not affected.
    registered_ = sqlite3_vfs_register(&vfs_, 0) == SQLITE_OK;
}

sqlite_temp_beside::~sqlite_temp_beside() {
    if (registered_) sqlite3_vfs_unregister(&vfs_);
}

unsigned sqlite_temp_beside::temporaries() {
    std::lock_guard<std::mutex> hold(state_.lock);
    return static_cast<unsigned>(state_.names.size());
}
