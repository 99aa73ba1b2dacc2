#include "host/staged_output.hpp"

#include "host/break_flag.hpp"
#include "host/dos_codes.hpp"
#include "host/dos_error.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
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

// A name beside `target` that no other run picks: the process's number and a count.
std::string temporary_name(std::string_view target, unsigned attempt) {
    return folder_of(target) + "." + last_part(target) + ".tmp-" + std::to_string(getpid()) + "-" +
           std::to_string(attempt);
}

// The names in a folder but "." and "..", or an error number.
int each_entry(const std::string& folder, bool (*take)(const std::string& path, void* context),
               void* context) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return errno;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!take(folder + "/" + name, context)) break;
    }
    closedir(dir);
    return 0;
}

// Why `target` must not be replaced by a file, or none: a folder, or something there that is
// neither a file nor a link (a device or a FIFO, which a rename would put aside).
std::optional<std::string> unfit_target(const std::string& target) {
    struct stat facts {};
    if (lstat(target.c_str(), &facts) != 0) return std::nullopt;
    if (S_ISDIR(facts.st_mode)) return std::string("is a folder");
    if (!S_ISREG(facts.st_mode) && !S_ISLNK(facts.st_mode))
        return std::string("is not a regular file");
    return std::nullopt;
}

bool note_entry(const std::string&, void* context) {
    *static_cast<bool*>(context) = true;
    return false;
}

bool remove_entry(const std::string& path, void*) {
    unlink(path.c_str());
    return true;
}
} // namespace

std::optional<std::string> staged_output::reserve_file(std::string_view target, new_file* keep) {
    target_ = target;
    if (auto unfit = unfit_target(target_)) return unfit;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporary_name(target, attempt);
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (keep)
                keep->handle_ = fd;
            else
                close(fd);
            // Moved, not copied: nothing may fail once the name is made, or it would stay.
            temporary_ = std::move(name);
            folder_ = false;
            return std::nullopt;
        }
        if (errno != EEXIST) return why(errno);
    }
    return why(EEXIST);
}

std::optional<std::string> staged_output::reserve_folder(std::string_view target,
                                                         bool& unsuitable) {
    unsuitable = false;
    target_ = target;
    struct stat facts {};
    if (lstat(target_.c_str(), &facts) == 0) {
        bool full = false;
        if (!S_ISDIR(facts.st_mode) || each_entry(target_, note_entry, &full) != 0 || full) {
            unsuitable = true;
            return std::string("is not an empty folder");
        }
    } else if (errno != ENOENT) {
        return why(errno);
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporary_name(target_, attempt);
        if (mkdir(name.c_str(), 0777) == 0) {
            // Moved, not copied: nothing may fail once the name is made, or it would stay.
            temporary_ = std::move(name);
            folder_ = true;
            return std::nullopt;
        }
        if (errno != EEXIST) return why(errno);
    }
    return why(EEXIST);
}

std::optional<std::string> staged_output::commit() {
    if (temporary_.empty()) return std::string("nothing was written");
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
    return std::nullopt;
}

void staged_output::discard() {
    if (temporary_.empty()) return;
    if (folder_) {
        each_entry(temporary_, remove_entry, nullptr);
        rmdir(temporary_.c_str());
    } else {
        unlink(temporary_.c_str());
    }
    temporary_.clear();
}

new_file::~new_file() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

void new_file::fail(unsigned long host_error) {
    int error = static_cast<int>(host_error);
    failure_ = why(error);
    failure_code_ = dos_error_of(error);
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
    if (handle_ < 0) return failure_ ? failure_ : std::string("not open");
    flush();
    if (::close(static_cast<int>(handle_)) != 0 && !failure_)
        fail(static_cast<unsigned long>(errno));
    handle_ = -1;
    return failure_;
}
