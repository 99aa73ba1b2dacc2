#pragma once
#include <memory>
#include <optional>
#include <string>

#include "catalog/catalog_writer.hpp"
#include "driver/cli/cli_options.hpp"

// --xref, --diff, --why and --if-removed: a writer that takes every module of every file named, and
// the exit status that the run ends with once it has.
class xref_diff_command {
  public:
    xref_diff_command(const cli_options& options, console_output& out);
    ~xref_diff_command();
    xref_diff_command(const xref_diff_command&) = delete;
    xref_diff_command& operator=(const xref_diff_command&) = delete;

    catalog_writer& writer();
    // The command's status from the status of reading the files (0, 1 a file not read whole,
    // 2 usage or a file not opened, 255 a break).
    //   --xref: that status; 3 in place of 0 when --fail-unresolved and a name is unresolved.
    //   --diff: as diff(1): 0 the same, 1 different, 2 a file missing or not read whole, 255.
    //   --why: 0 a chain, 1 none; --if-removed: 0 nothing breaks, 1 something does; 2 for a
    //   name given that no module has (--roots, --focus, --if-removed).
    int status(int read_status) const;
    // A line for standard error once the run has ended (a name no module has), or nothing.
    std::optional<std::string> remark() const;

  private:
    struct writers;
    std::unique_ptr<writers> writers_;
    cli_command command_;
    bool fail_unresolved_;
};
