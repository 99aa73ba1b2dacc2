#include "host/staged_output.hpp"

#include "host/break_flag.hpp"
#include "host/dos_codes.hpp"
#include "host/dos_error.hpp"
#include "host/temporary_names.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// A descriptor closed when its scope ends, so that memory running out in a loop over a folder
// leaves nothing open behind it.
struct open_descriptor {
    int fd;
    explicit open_descriptor(int given) : fd(given) {}
    open_descriptor(const open_descriptor&) = delete;
    open_descriptor& operator=(const open_descriptor&) = delete;
    ~open_descriptor() {
        if (fd >= 0) close(fd);
    }
};

struct listing_closer {
    void operator()(DIR* listing) const { closedir(listing); }
};

std::string why(int error) {
    return std::strerror(error);
}

// The folder a path names its last part in, with its separator ("" for the current folder).
std::string folder_of(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string last_part(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A descriptor of the folder `target` is in, for the calls that work from a folder; -1 with errno.
int open_folder_of(std::string_view target) {
    std::string folder = folder_of(target);
    return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Whether the short form of the temporary name is needed beside `target`.
bool short_form_for(std::string_view target) {
    std::string folder = folder_of(target);
    long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return needs_short_form(last_part(target).size(), static_cast<std::uint64_t>(getpid()),
                            longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX);
}

// A name beside `target` that no other run picks: the process's number and a count.
std::string temporary_path(std::string_view target, unsigned attempt) {
    return folder_of(target) + ::temporary_name(last_part(target), short_form_for(target),
                                                static_cast<std::uint64_t>(getpid()), attempt);
}

// Whether the process numbered `pid` is gone: only "no such process" says so, a process of
// another user is there.
bool process_gone(std::uint64_t pid) {
    if (pid > static_cast<std::uint64_t>(INT_MAX) || pid == static_cast<std::uint64_t>(getpid()))
        return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The names in the folder open at `folder` but "." and "..".
std::vector<std::string> names_in(int folder) {
    std::vector<std::string> names;
    int copy = dup(folder);
    if (copy < 0) return names;
    std::unique_ptr<DIR, listing_closer> dir(fdopendir(copy));
    if (dir == nullptr) {
        close(copy);
        return names;
    }
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    return names;
}

// Removes the temporary `name` in the folder open at `folder`: a file, or a folder and the files
// in it. Nothing that is a link or is another user's is touched, and no link is followed.
void remove_left_temporary(int folder, const std::string& name) {
    struct stat facts {};
    if (fstatat(folder, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0 ||
        facts.st_uid != geteuid())
        return;
    if (S_ISREG(facts.st_mode)) {
        unlinkat(folder, name.c_str(), 0);
        return;
    }
    if (!S_ISDIR(facts.st_mode)) return;
    {
        open_descriptor inner(
            openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.fd < 0) return;
        for (const std::string& part : names_in(inner.fd)) {
            struct stat part_facts {};
            if (fstatat(inner.fd, part.c_str(), &part_facts, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISDIR(part_facts.st_mode))
                unlinkat(inner.fd, part.c_str(), 0);
        }
    }
    unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

// Removes the temporaries of `target` whose process is gone, in the form this host names them in.
void remove_left_temporaries(std::string_view target) {
    open_descriptor folder(open_folder_of(target));
    if (folder.fd < 0) return;
    std::string name = last_part(target);
    bool short_form = short_form_for(target);
    for (const std::string& entry : names_in(folder.fd))
        if (std::optional<std::uint64_t> owner = temporary_owner(entry, name, short_form);
            owner && process_gone(*owner))
            remove_left_temporary(folder.fd, entry);
}

// Writes what the file or folder at `path` holds to the disk; for a folder, its names and, with
// `each_file`, each file in it first. None, or why not.
std::optional<std::string> sync_path(const std::string& path, bool folder, bool each_file) {
    open_descriptor fd(open(path.empty() ? "." : path.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0)));
    if (fd.fd < 0) return why(errno);
    std::optional<std::string> failure;
    if (each_file) {
        for (const std::string& part : names_in(fd.fd)) {
            int file = openat(fd.fd, part.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (file < 0 || fsync(file) != 0) failure = why(errno);
            if (file >= 0) close(file);
            if (failure) break;
        }
    }
    // A folder's own sync is refused by some file systems (EINVAL): they keep names another way.
    if (!failure && fsync(fd.fd) != 0 && !(folder && errno == EINVAL)) failure = why(errno);
    return failure;
}

// Why `target` must not be replaced by a file, or none: a folder, or something there that is
// neither a file nor a link (a device or a FIFO, which a rename would put aside). `mode` is the
// permission bits of a regular file there.
std::optional<std::string> unfit_target(const std::string& target, std::optional<mode_t>& mode) {
    struct stat facts {};
    if (lstat(target.c_str(), &facts) != 0) return std::nullopt;
    if (S_ISDIR(facts.st_mode)) return std::string("is a folder");
    if (!S_ISREG(facts.st_mode) && !S_ISLNK(facts.st_mode))
        return std::string("is not a regular file");
    if (S_ISREG(facts.st_mode)) mode = facts.st_mode & 0777;
    return std::nullopt;
}

// Removes the file named `target` followed by `suffix`, never a folder; none when it is gone or
// was never there, else why it stays.
std::optional<std::string> remove_companion(std::string_view target, std::string_view suffix) {
    std::string path = std::string(target) + std::string(suffix);
    struct stat facts {};
    if (lstat(path.c_str(), &facts) != 0) return std::nullopt;
    if (S_ISDIR(facts.st_mode)) return std::string(last_part(path) + " is a folder");
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return last_part(path) + ": " + why(errno);
    return std::nullopt;
}

bool remove_entry(int folder, const std::string& name) {
    return unlinkat(folder, name.c_str(), 0) == 0;
}
} // namespace

std::optional<std::string> staged_output::reserve_file(std::string_view target, new_file* keep) {
    target_ = target;
    std::optional<mode_t> mode;
    if (auto unfit = unfit_target(target_, mode)) return unfit;
    remove_left_temporaries(target_);
    for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
        std::string name = temporary_path(target, attempt);
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return why(errno);
        // The file it replaces keeps its mode; given before the first byte, so the new file is
        // never more open than the old one.
        if (mode && fchmod(fd, *mode) != 0) {
            int error = errno;
            close(fd);
            unlink(name.c_str());
            return why(error);
        }
        if (keep)
            keep->handle_ = fd;
        else
            close(fd);
        // Moved, not copied: nothing may fail once the name is made, or it would stay.
        temporary_ = std::move(name);
        folder_ = false;
        return std::nullopt;
    }
    return why(EEXIST);
}

std::optional<std::string> staged_output::reserve_folder(std::string_view target,
                                                         bool& unsuitable) {
    unsuitable = false;
    target_ = target;
    struct stat facts {};
    std::optional<mode_t> mode;
    if (lstat(target_.c_str(), &facts) == 0) {
        int folder = S_ISDIR(facts.st_mode)
                         ? open(target_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                         : -1;
        bool empty = folder >= 0 && names_in(folder).empty();
        if (folder >= 0) close(folder);
        if (!empty) {
            unsuitable = true;
            return std::string("is not an empty folder");
        }
        mode = facts.st_mode & 07777;
    } else if (errno != ENOENT) {
        return why(errno);
    }
    remove_left_temporaries(target_);
    for (unsigned attempt = 0; attempt < temporary_attempts; ++attempt) {
        std::string name = temporary_path(target_, attempt);
        if (mkdir(name.c_str(), 0777) != 0) {
            if (errno == EEXIST) continue;
            return why(errno);
        }
        // Moved, not copied: nothing may fail once the name is made, or it would stay.
        temporary_ = std::move(name);
        folder_ = true;
        if (mode && chmod(temporary_.c_str(), *mode) != 0) {
            std::string failure = why(errno);
            discard();
            return failure;
        }
        return std::nullopt;
    }
    return why(EEXIST);
}

std::optional<std::string>
staged_output::commit(std::initializer_list<std::string_view> companions) {
    if (temporary_.empty()) return std::string("nothing was written");
    if (sync_) {
        if (std::optional<std::string> failure = sync_path(temporary_, folder_, folder_)) {
            discard();
            return failure;
        }
    }
    // A break asked for by now leaves the old file; one that comes later waits for the rename and
    // finds the run done.
    break_hold hold;
    if (hold.broken()) {
        discard();
        return std::string(staged_output::broken);
    }
    // rename(2) replaces a file, or an empty folder with a folder, in one step; a link at the
    // target is replaced, not followed.
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        std::string failure = why(errno);
        discard();
        return failure;
    }
    temporary_.clear();
    std::optional<std::string> failure;
    for (std::string_view suffix : companions)
        if (auto stays = remove_companion(target_, suffix); stays && !failure) failure = stays;
    // The rename is on the disk once the folder is.
    if (sync_ && !failure) failure = sync_path(folder_of(target_), true, false);
    return failure;
}

std::string staged_output::scratch_prefix() const {
    return folder_of(target_) + scratch_name_start(static_cast<std::uint64_t>(getpid()));
}

void staged_output::discard() {
    if (temporary_.empty()) return;
    if (folder_) {
        int folder = open(temporary_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            for (const std::string& name : names_in(folder))
                remove_entry(folder, name);
            close(folder);
        }
        rmdir(temporary_.c_str());
    } else {
        unlink(temporary_.c_str());
    }
    temporary_.clear();
}

bool renames_open_files() {
    return true;
}

bool companion_present(std::string_view target, std::string_view suffix) {
    struct stat facts {};
    return lstat((std::string(target) + std::string(suffix)).c_str(), &facts) == 0;
}

// Only releases the descriptor; flushing and the report of a late error belong to close.
new_file::~new_file() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

void new_file::fail(unsigned long host_error) {
    int error = static_cast<int>(host_error);
    failure_ = why(error);
    failure_code_ = dos_error_of(error);
    // A recorded failure must never carry code 0, which would read as success.
    if (failure_code_ == 0) failure_code_ = dos_code::other_failure;
}

std::optional<std::string> new_file::create(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail(static_cast<unsigned long>(errno));
        return failure_;
    }
    handle_ = fd;
    return std::nullopt;
}

void new_file::write_out(std::string_view rest) {
    // A short write leaves the remainder for the next round: 4 of 10 bytes taken leaves 6. After a
    // failure nothing more is written, so no later text can follow a gap.
    while (!rest.empty() && !failure_) {
        ssize_t put = ::write(static_cast<int>(handle_), rest.data(), rest.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            fail(static_cast<unsigned long>(put < 0 ? errno : EIO));
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(put));
    }
}

std::optional<std::string> new_file::close() {
    // A repeated close gives the earlier failure again, or "not open" when there was none.
    if (handle_ < 0) return failure_ ? failure_ : std::string("not open");
    flush();
    // The descriptor is closed even after a failed write, but an error from close is recorded only
    // if nothing failed before, so the first cause is the one reported.
    if (::close(static_cast<int>(handle_)) != 0 && !failure_)
        fail(static_cast<unsigned long>(errno));
    handle_ = -1;
    return failure_;
}
