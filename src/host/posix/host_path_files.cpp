#include "host/host_path_files.hpp"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    int fd = calls.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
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
    facts_ = facts_of(info);
    return posix_file_of(calls, fd);
}

std::string host_path_files::absolute_path(std::string_view host_name) {
    std::string joined;
    if (host_name.front() != '/') {
        joined = current_directory();
        joined += '/';
    }
    joined += host_name;
    // "." and ".." and doubled slashes folded, as the heading has always shown a name.
    std::vector<std::string_view> parts;
    std::string_view rest = joined;
    while (!rest.empty()) {
        std::size_t cut = rest.find('/');
        std::string_view part = rest.substr(0, cut);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    std::string path;
    for (std::string_view part : parts) {
        path += '/';
        path += part;
    }
    if (path.empty()) path = "/";
    return path;
}
