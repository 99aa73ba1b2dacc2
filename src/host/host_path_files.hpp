#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/file_backend.hpp"

// Files named as the host names them, for the long-option command line: a name goes to the system
// exactly as given (no DOS rules, no case matching, no cut), and the empty name is standard input,
// opened through the DOS file system so that key input knows the input carries data.

// A moment in UTC.
struct utc_time {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// What the last successful open learnt of the file itself.
struct opened_facts {
    std::int64_t size = -1; // -1: not a regular file (a pipe, a terminal, a device)
    bool has_time = false;  // false: no modification time of its own
    utc_time modified;
};

// Why the last open was refused, as a person would say it.
enum class open_refusal : std::uint8_t { none, not_found, folder, permission, not_regular, other };

class host_path_files final : public file_system {
  public:
    explicit host_path_files(file_system& standard_input) : standard_input_(standard_input) {}
    host_path_files(const host_path_files&) = delete;
    host_path_files& operator=(const host_path_files&) = delete;

    std::unique_ptr<file_backend> open(std::string_view host_name, std::uint16_t& error) override;
    // The absolute host path, as the report heading shows a file.
    std::string full_path(std::string_view host_name) override;

    // What "-" opens: another set of host files for the same run opens it through this too.
    file_system& standard_input() { return standard_input_; }
    const opened_facts& last_opened() const { return facts_; }
    // Whether a large regular file may be read in place, mapped (where the host maps files at
    // all). Several files mapped and unmapped at once by threads of one process wait on each
    // other in the system: a run that reads files at once reads them through copies.
    void set_mapping(bool allowed) { mapping_ = allowed; }
    open_refusal last_refusal() const { return refusal_; }
    // Whether a name must be a regular file (a link to one followed): anything else (a FIFO, a
    // socket, a device) is refused before anything is read from it, and on POSIX before it is
    // opened at all, so that no open waits for a writer that never comes. For names the run found
    // itself, in a list or below a folder, not for those given on the command line, which may be
    // streams.
    void set_regular_only(bool only) { regular_only_ = only; }

  private:
    // A stream (a FIFO, a device) closed before anything was read from it, kept open for the
    // next open of the same name: the test of a name that the report makes before it lists the
    // file then takes nothing from a writer that wrote all and went.
    std::unique_ptr<file_backend> kept_for_next_open(std::unique_ptr<file_backend> stream,
                                                     std::string_view host_name);

    // The host's own parts of an open and of a heading's name: the facts of standard input once it
    // is open, the open of a name that holds no NUL byte, and the absolute path of a name.
    opened_facts standard_input_facts();
    std::unique_ptr<file_backend> open_host_name(std::string_view host_name, std::uint16_t& error);
    static std::string absolute_path(std::string_view host_name);

    file_system& standard_input_;
    opened_facts facts_;
    open_refusal refusal_ = open_refusal::none;
    bool mapping_ = true;
    bool regular_only_ = false;
    std::unique_ptr<file_backend> parked_; // a stream closed before it was read
    std::string parked_name_;
};
