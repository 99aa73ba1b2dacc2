#include "host/host_path_files.hpp"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos_codes.hpp"
#include "host/dos_error.hpp"
#include "host/posix/posix_files.hpp"
#include "host/posix/system_calls.hpp"

namespace {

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

bool is_file_or_folder(const struct stat& info) {
    return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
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

opened_facts host_path_files::standard_input_facts() {
    struct stat info {};
    return real_system_calls().fstat(0, &info) == 0 ? facts_of(info) : opened_facts{};
}

std::unique_ptr<file_backend> host_path_files::open_host_name(std::string_view host_name,
                                                              std::uint16_t& error) {
    system_calls& calls = real_system_calls();
    std::string path(host_name);
    struct stat named {};
    if (regular_only_ && stat(path.c_str(), &named) == 0 && !is_file_or_folder(named)) {
        refusal_ = open_refusal::not_regular;
        error = dos_code::access_denied;
        return nullptr;
    }
    // Should a stream take the name's place after the test, its open does not wait either.
    int fd = calls.open(path.c_str(),
                        O_RDONLY | O_CLOEXEC | O_NOCTTY | (regular_only_ ? O_NONBLOCK : 0));
    if (fd < 0) {
        refusal_ = refusal_of(errno);
        error = dos_error_of(errno);
        return nullptr;
    }
    struct stat info {};
    if (calls.fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        bool folder = S_ISDIR(info.st_mode);
        refusal_ = folder ? open_refusal::folder : refusal_of(errno);
        error = folder ? dos_code::access_denied : dos_error_of(errno);
        calls.close(fd);
        return nullptr;
    }
    if (regular_only_ && !S_ISREG(info.st_mode)) {
        refusal_ = open_refusal::not_regular;
        error = dos_code::access_denied;
        calls.close(fd);
        return nullptr;
    }
    facts_ = facts_of(info);
    return posix_file_of(calls, fd, mapping_);
}

std::string host_path_files::absolute_path(std::string_view host_name) {
    std::string path;
    if (host_name.front() != '/') {
        path = current_directory();
        // A current directory deeper than a path can be has no name to give: the name is shown
        // as given rather than under a made-up directory.
        if (path.empty()) return std::string(host_name);
    }
    // The name goes to the system as given, so the heading folds only what the system folds the
    // same way: "." and doubled slashes, and ".." behind a real folder. Behind a symbolic link
    // the system takes ".." from where the link leads, so it stays, and so does every ".." after
    // one that stayed.
    bool dot_dot_kept = false;
    std::string_view rest = host_name;
    while (!rest.empty()) {
        std::size_t cut = rest.find('/');
        std::string_view part = rest.substr(0, cut);
        if (part == ".." && !dot_dot_kept && !path.empty()) {
            struct stat info {};
            if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                path.resize(path.rfind('/'));
            } else {
                path += "/..";
                dot_dot_kept = true;
            }
        } else if (part == ".." && path.empty() && !dot_dot_kept) {
            // ".." of the root is the root.
        } else if (!part.empty() && part != ".") {
            path += '/';
            path += part;
        }
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (path.empty()) path = "/";
    return path;
}
