#include "host/posix/posix_files.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/ascii_case.hpp"
#include "host/dos_error.hpp"
#include "host/dos_names.hpp"

namespace {

// The entry of `dir` that matches `part` without regard to case, first in byte order.
std::string case_match(const std::string& dir, const std::string& part) {
    DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
    if (!listing) return part;
    std::string best;
    bool found = false;
    while (dirent* entry = readdir(listing)) {
        std::string_view candidate = entry->d_name;
        if (!same_ignoring_case(candidate, part)) continue;
        if (!found || candidate < best) best.assign(candidate);
        found = true;
    }
    closedir(listing);
    return found ? best : part;
}

class posix_file final : public file_backend {
  public:
    posix_file(system_calls& calls, int fd) : calls_(calls), fd_(fd) {}
    ~posix_file() override {
        if (fd_ >= 0) calls_.close(fd_);
    }

    std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) override {
        for (;;) {
            ssize_t got = calls_.read(fd_, into, count);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR) continue;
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
        return calls_.close(fd) == 0 ? 0 : dos_error_of(errno);
    }

  private:
    system_calls& calls_;
    int fd_;
};

} // namespace

std::unique_ptr<file_backend> posix_file_of(system_calls& calls, int fd) {
    return std::make_unique<posix_file>(calls, fd);
}

std::string host_path_of(std::string_view dos_name) {
    if (dos_name.find('/') != std::string_view::npos ||
        dos_name.find('\0') != std::string_view::npos)
        return {};
    dos_path_parts name = split_dos_name(dos_name);
    fold_dots(name);
    if (name.too_deep || name.count == 0) return {};
    std::string path = name.absolute ? "/" : "";
    for (int i = 0; i < name.count; ++i) {
        const std::string& part = name.parts[i];
        std::string exact = path + part;
        struct stat info {};
        if (part == "." || part == ".." || lstat(exact.c_str(), &info) == 0)
            path = exact;
        else
            path += case_match(path, part);
        if (i + 1 < name.count) path += '/';
    }
    return path;
}

std::unique_ptr<file_backend> posix_file_system::open(std::string_view dos_name,
                                                      std::uint16_t& error) {
    int fd;
    if (dos_name.empty()) {
        fd = calls_.duplicate(0, 3);
        if (fd < 0) {
            error = dos_error_of(errno);
            return nullptr;
        }
        standard_input_taken_ = true;
    } else {
        std::string path = host_path_of(dos_name);
        if (path.empty()) {
            error = 2;
            return nullptr;
        }
        fd = calls_.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            error = dos_error_of(errno);
            return nullptr;
        }
    }
    struct stat info {};
    if (calls_.fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? 5 : dos_error_of(errno);
        calls_.close(fd);
        return nullptr;
    }
    return posix_file_of(calls_, fd);
}

std::string posix_file_system::full_path(std::string_view dos_name) {
    // A current directory that was deleted, or is deeper than a path can be, has no name to
    // give: the name is then shown as it stands rather than under a made-up directory.
    char here[PATH_MAX];
    return dos_full_path(dos_name, getcwd(here, sizeof here) ? here : "");
}
