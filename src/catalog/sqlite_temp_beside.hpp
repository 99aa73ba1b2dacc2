#pragma once
#include <list>
#include <mutex>
#include <sqlite3.h>
#include <string>

// SQLite's own temporary files (the sorts of an index build, a temporary table) made beside the
// database rather than in TMPDIR, so that they fill the disk the run writes to, and a message
// about a full disk names the right one. A VFS over the default one: a temporary file, which
// SQLite asks for without a name, gets one from `prefix` and a count, and is deleted when it is
// closed (the POSIX VFS unlinks it as soon as it is open). SQLite offers no other way that keeps
// to one database: its temp_store_directory is deprecated, and SQLITE_TMPDIR is the process's.
// Registered under a name of its own while it lives; the database must close first.
class sqlite_temp_beside {
  public:
    explicit sqlite_temp_beside(std::string prefix);
    sqlite_temp_beside(const sqlite_temp_beside&) = delete;
    sqlite_temp_beside& operator=(const sqlite_temp_beside&) = delete;
    ~sqlite_temp_beside();
    // The VFS to give sqlite3_open_v2; none when it could not be registered.
    const char* vfs_name() const { return registered_ ? name_.c_str() : nullptr; }
    // How many temporary files SQLite has asked for.
    unsigned temporaries();

    // What the VFS's calls reach through its pAppData. SQLite may open a temporary from a
    // sorter's thread; the names live as long as their files.
    struct state {
        sqlite3_vfs* base = nullptr;
        std::string prefix;
        std::mutex lock;
        std::list<std::string> names;
    };

  private:
    state state_;
    sqlite3_vfs vfs_{};
    std::string name_;
    bool registered_ = false;
};
