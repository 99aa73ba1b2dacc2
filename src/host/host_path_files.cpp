/*
 * Sorts names before they reach the system: the empty one goes to the file system given for
 * standard input, one with a NUL byte is refused, and the rest go to open_host_name. Each open
 * first resets facts_ and refusal_, so neither carries over from an earlier file.
 */
#include "host/host_path_files.hpp"

#include "host/ascii_case.hpp"
#include "host/dos_codes.hpp"

std::unique_ptr<file_backend> host_path_files::open(std::string_view host_name,
                                                    std::uint16_t& error) {
    facts_ = {};
    refusal_ = open_refusal::none;
    if (host_name.empty()) {
        std::unique_ptr<file_backend> input = standard_input_.open(host_name, error);
        if (input)
            facts_ = standard_input_facts();
        else
            refusal_ = open_refusal::other;
        return input;
    }
    // A name holding a NUL byte cannot reach the system whole.
    if (host_name.find('\0') != std::string_view::npos) {
        refusal_ = open_refusal::not_found;
        error = dos_code::file_not_found;
        return nullptr;
    }
    return open_host_name(host_name, error);
}

std::string host_path_files::full_path(std::string_view host_name) {
    if (host_name.empty()) return standard_input_.full_path(host_name);
    // The posix absolute_path looks at the name's first character, so the empty name must be
    // handled before this call.
    std::string path = absolute_path(host_name);
    // The report heading has always shown names in capitals.
    for (char& c : path)
        c = upper_ascii(c);
    return path;
}
