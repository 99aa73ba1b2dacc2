#include "host/posix/posix_files.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/ascii_case.hpp"
#include "host/break_flag.hpp"
#include "host/dos_codes.hpp"
#include "host/dos_error.hpp"
#include "host/dos_names.hpp"
#include "host/standard_streams.hpp"

namespace {

// The entries of `dir` other than `part` itself that match it without regard to case, in byte
// order.
std::vector<std::string> case_matches(const std::string& dir, const std::string& part) {
    std::vector<std::string> matches;
    // Closed however the walk ends: memory for a match may run out on the way.
    auto close_listing = [](DIR* listing) { closedir(listing); };
    std::unique_ptr<DIR, decltype(close_listing)> listing(opendir(dir.empty() ? "." : dir.c_str()),
                                                          close_listing);
    if (!listing) return matches;
    while (dirent* entry = readdir(listing.get())) {
        std::string_view candidate = entry->d_name;
        if (candidate != part && same_ignoring_case(candidate, part))
            matches.emplace_back(candidate);
    }
    listing.reset();
    std::sort(matches.begin(), matches.end());
    return matches;
}

// The host path of a DOS name, found depth first: each part is tried as it stands, then its
// matches without regard to case in byte order. Every part but the last must be a folder; the
// last may be anything but a folder (a file, a device, a FIFO). The search ends at the first whole
// name that is exact, or at the second one found, which only tells that there were others; a
// budget of lookups keeps a tree made to defeat it from holding the program.
class host_path_search {
  public:
    explicit host_path_search(const dos_path_parts& name) : name_(name) {}

    host_path run() {
        std::string path = name_.absolute ? "/" : "";
        // The common name is exact all through. When the whole of it is there and is no folder,
        // every part before the last is a folder, and the walk would find it first and stop:
        // one lookup says so instead of one per part.
        if (std::string exact = exact_path(); exact_entry(exact)) return {exact, false};
        walk(0, path, true);
        if (found_ == 0) return {nearest(), false};
        return {first_, found_ > 1};
    }

  private:
    // No whole name was found. The path opened instead takes each part as it stands where it
    // exists, else its first match, so that the open fails with the host's own reason (not a
    // folder, a loop of links, too long, no access) and that reason gives the DOS code.
    std::string nearest() const {
        std::string path = name_.absolute ? "/" : "";
        for (int i = 0; i < part_count(); ++i) {
            const std::string& part = name_.parts[i];
            struct stat info {};
            if (part == ".." || lstat((path + part).c_str(), &info) == 0) {
                path += part;
            } else {
                std::vector<std::string> matches = case_matches(path, part);
                path += matches.empty() ? part : matches.front();
            }
            if (i + 1 < part_count()) path += '/';
        }
        return path;
    }

    std::string exact_path() const {
        std::string path = name_.absolute ? "/" : "";
        for (int i = 0; i < part_count(); ++i) {
            if (i > 0) path += '/';
            path += name_.parts[i];
        }
        return path;
    }
    static bool exact_entry(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    }

    bool done() const { return found_ > 1 || (found_ == 1 && first_exact_) || budget_ <= 0; }

    void walk(int i, std::string& path, bool exact) {
        const std::string& part = name_.parts[i];
        try_entry(i, path, part, exact);
        // A ".." left at the start of a relative name climbs from the current directory as it is.
        if (done() || part == "..") return;
        for (const std::string& match : case_matches(path, part)) {
            try_entry(i, path, match, false);
            if (done()) return;
        }
    }

    void try_entry(int i, std::string& path, const std::string& entry, bool exact) {
        --budget_;
        bool last = i + 1 == part_count();
        std::size_t mark = path.size();
        path += entry;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) != last) {
            if (!last) {
                path += '/';
                walk(i + 1, path, exact);
            } else if (found_++ == 0) {
                first_ = path;
                first_exact_ = exact;
            }
        }
        path.resize(mark);
    }

    int part_count() const { return static_cast<int>(name_.parts.size()); }

    const dos_path_parts& name_;
    std::string first_;
    bool first_exact_ = false;
    int found_ = 0;
    int budget_ = 4096;
};

class posix_file final : public file_backend {
  public:
    posix_file(system_calls& calls, int fd) : calls_(calls), fd_(fd) {}
    // A FIFO that parks its descriptor in `park` when it is closed before any read.
    posix_file(system_calls& calls, int fd, parked_fifo& park, std::string path)
        : calls_(calls), fd_(fd), park_(&park), path_(std::move(path)) {}
    ~posix_file() override {
        if (fd_ >= 0) calls_.close(fd_);
    }

    std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) override {
        park_ = nullptr;
        for (;;) {
            ssize_t got = calls_.read(fd_, into, count);
            if (got >= 0) return static_cast<std::size_t>(got);
            // A read that waits (a terminal, an idle pipe) is ended by a break: it fails, and the
            // caller finds the break before it reports the failure.
            if (errno == EINTR && !break_requested.load()) continue;
            // A descriptor inherited in non-blocking mode (standard input, say) is waited for as
            // a blocking read waits, so a slow writer loses nothing; a break ends the wait too.
            if (errno == EAGAIN && !break_requested.load() && wait_until_readable(calls_, fd_))
                continue;
            error = dos_error_of(errno);
            return 0;
        }
    }
    std::int64_t size(std::uint16_t& error) override {
        struct stat info {};
        if (calls_.fstat(fd_, &info) != 0) {
            error = dos_error_of(errno);
            return -1;
        }
        return S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : -1;
    }
    file_version version(std::uint16_t& error) override {
        struct stat info {};
        if (calls_.fstat(fd_, &info) != 0) {
            error = dos_error_of(errno);
            return {};
        }
        if (!S_ISREG(info.st_mode)) return {};
        return {static_cast<std::int64_t>(info.st_size),
                static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
    void seek(std::int64_t position, std::int64_t current, std::uint16_t& error) override {
        if (calls_.lseek(fd_, static_cast<off_t>(position), SEEK_SET) >= 0) return;
        if (errno != ESPIPE || position < current) {
            error = dos_error_of(errno);
            return;
        }
        read_forward(position - current, error);
    }
    file_stamp stamp(std::uint16_t& error) override {
        struct stat info {};
        if (calls_.fstat(fd_, &info) != 0) {
            error = dos_error_of(errno);
            return {};
        }
        std::tm local{};
        time_t when = info.st_mtime;
        localtime_r(&when, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour,        local.tm_min,     local.tm_sec};
    }
    std::uint16_t close() override {
        int fd = fd_;
        fd_ = -1;
        if (park_) {
            if (park_->fd >= 0) calls_.close(park_->fd);
            park_->fd = fd;
            park_->path = std::move(path_);
            return 0;
        }
        return calls_.close(fd) == 0 ? 0 : dos_error_of(errno);
    }

    // Mapped in pages; only a file with a size (a regular file) is ever mapped.
    std::size_t map_granularity() const override {
        long page = sysconf(_SC_PAGESIZE);
        return fd_ >= 0 && page > 0 && mappable_ ? static_cast<std::size_t>(page) : 0;
    }
    void never_map() { mappable_ = false; }
    const unsigned char* map(std::int64_t offset, std::size_t length) override {
        void* bytes = calls_.map(fd_, static_cast<off_t>(offset), length);
        return bytes == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(bytes);
    }
    void unmap(const unsigned char* bytes, std::size_t length) override {
        calls_.unmap(const_cast<unsigned char*>(bytes), length);
    }

  private:
    system_calls& calls_;
    int fd_;
    parked_fifo* park_ = nullptr;
    std::string path_;
    bool mappable_ = true;
};

} // namespace

std::unique_ptr<file_backend> posix_file_of(system_calls& calls, int fd, bool mappable) {
    auto file = std::make_unique<posix_file>(calls, fd);
    if (!mappable) file->never_map();
    return file;
}

host_path host_path_of(std::string_view dos_name) {
    if (dos_name.find('/') != std::string_view::npos ||
        dos_name.find('\0') != std::string_view::npos)
        return {};
    dos_path_parts name = split_dos_name(dos_name);
    fold_dots(name);
    if (name.too_deep || name.parts.empty()) return {};
    return host_path_search(name).run();
}

std::unique_ptr<file_backend> posix_file_system::open(std::string_view dos_name,
                                                      std::uint16_t& error) {
    int fd;
    std::string path; // empty for standard input
    if (dos_name.empty()) {
        fd = calls_.duplicate(0, 3);
        if (fd < 0) {
            error = dos_error_of(errno);
            return nullptr;
        }
        standard_input_taken_ = true;
    } else {
        host_path found = look_up(dos_name);
        path = std::move(found.path);
        if (path.empty()) {
            error = dos_code::file_not_found;
            return nullptr;
        }
        // Said once, though a name is looked up again when its existence has been tested first.
        if (found.others && path != said_others_of_) {
            say_on_standard_error(path + ": listed; other names match it when case is ignored");
            said_others_of_ = path;
        }
        if (parked_.fd >= 0 && parked_.path == path) {
            fd = parked_.fd;
            parked_.fd = -1;
        } else {
            fd = calls_.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) {
                error = dos_error_of(errno);
                found_name_.clear();
                return nullptr;
            }
        }
    }
    struct stat info {};
    if (calls_.fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? dos_code::access_denied : dos_error_of(errno);
        calls_.close(fd);
        return nullptr;
    }
    if (S_ISFIFO(info.st_mode) && !path.empty())
        return std::make_unique<posix_file>(calls_, fd, parked_, std::move(path));
    return posix_file_of(calls_, fd);
}

// The host path of a DOS name, from the last lookup when it was of the same name and found it.
host_path posix_file_system::look_up(std::string_view dos_name) {
    if (!found_name_.empty() && found_name_ == dos_name) return found_;
    found_ = host_path_of(dos_name);
    found_name_ = found_.path.empty() ? std::string() : std::string(dos_name);
    return found_;
}

posix_file_system::~posix_file_system() {
    if (parked_.fd >= 0) calls_.close(parked_.fd);
}

std::string current_directory() {
    std::string here(256, '\0');
    while (getcwd(here.data(), here.size()) == nullptr) {
        if (errno != ERANGE || here.size() >= PATH_MAX) return {};
        here.resize(std::min<std::size_t>(2 * here.size(), PATH_MAX));
    }
    here.resize(std::strlen(here.c_str()));
    return here;
}

std::string posix_file_system::full_path(std::string_view dos_name) {
    // A current directory that was deleted, or is deeper than a path can be, has no name to
    // give: the name is then shown as it stands rather than under a made-up directory.
    return dos_full_path(dos_name, current_directory());
}
