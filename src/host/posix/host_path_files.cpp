#include "host/host_path_files.hpp"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos_error.hpp"

namespace {

// One file opened by its host name: unbuffered reads, repositioning, size and close.
class host_path_file final : public file_backend {
  public:
    explicit host_path_file(int fd) : fd_(fd) {}
    ~host_path_file() override {
        if (fd_ >= 0) ::close(fd_);
    }

    std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) override {
        for (;;) {
            ssize_t got = ::read(fd_, into, count);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno == EINTR) continue;
            error = dos_error_of(errno);
            return 0;
        }
    }
    std::int64_t size(std::uint16_t& error) override {
        struct stat info {};
        if (fstat(fd_, &info) != 0) {
            error = dos_error_of(errno);
            return -1;
        }
        return S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : -1;
    }
    void seek(std::int64_t position, std::int64_t current, std::uint16_t& error) override {
        if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) >= 0) return;
        if (errno != ESPIPE || position < current) {
            error = dos_error_of(errno);
            return;
        }
        read_forward(position - current, error);
    }
    file_stamp stamp(std::uint16_t& error) override {
        struct stat info {};
        if (fstat(fd_, &info) != 0) {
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
        return ::close(fd) == 0 ? 0 : dos_error_of(errno);
    }

  private:
    int fd_;
};

open_refusal refusal_of(int host_error) {
    switch (host_error) {
    case ENOENT:
    case ENOTDIR:
        return open_refusal::not_found;
    case EACCES:
    case EPERM:
        return open_refusal::permission;
    case EISDIR:
        return open_refusal::folder;
    default:
        return open_refusal::other;
    }
}

opened_facts facts_of(const struct stat& info) {
    opened_facts facts;
    if (!S_ISREG(info.st_mode)) return facts;
    facts.size = static_cast<std::int64_t>(info.st_size);
    std::tm universal{};
    time_t when = info.st_mtime;
    if (gmtime_r(&when, &universal)) {
        facts.has_time = true;
        facts.modified = {universal.tm_year + 1900, universal.tm_mon + 1, universal.tm_mday,
                          universal.tm_hour,        universal.tm_min,     universal.tm_sec};
    }
    return facts;
}

} // namespace

std::unique_ptr<file_backend> host_path_files::open(std::string_view host_name,
                                                    std::uint16_t& error) {
    facts_ = {};
    refusal_ = open_refusal::none;
    if (host_name.empty()) {
        std::unique_ptr<file_backend> input = standard_input_.open(host_name, error);
        struct stat info {};
        if (input && fstat(0, &info) == 0) facts_ = facts_of(info);
        if (!input) refusal_ = open_refusal::other;
        return input;
    }
    // A name holding a NUL byte cannot reach the system whole.
    if (host_name.find('\0') != std::string_view::npos) {
        refusal_ = open_refusal::not_found;
        error = 2;
        return nullptr;
    }
    std::string path(host_name);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refusal_ = refusal_of(errno);
        error = dos_error_of(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        bool folder = S_ISDIR(info.st_mode);
        refusal_ = folder ? open_refusal::folder : refusal_of(errno);
        error = folder ? 5 : dos_error_of(errno);
        ::close(fd);
        return nullptr;
    }
    facts_ = facts_of(info);
    return std::make_unique<host_path_file>(fd);
}

std::string host_path_files::full_path(std::string_view host_name) {
    if (host_name.empty()) return standard_input_.full_path(host_name);
    std::string path;
    if (host_name.front() != '/') {
        char here[PATH_MAX];
        path = getcwd(here, sizeof here) ? here : "";
        if (path.empty() || path.back() != '/') path += '/';
    }
    path += host_name;
    // The report heading has always shown names in capitals.
    for (char& c : path)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return path;
}
