#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog_writer.hpp"
#include "diff/diff_writer.hpp"
#include "driver/cli/cli_command_line.hpp"
#include "driver/cli/cli_options.hpp"
#include "driver/cli/file_list.hpp"
#include "host/host_context.hpp"
#include "xref/xref_writer.hpp"

// What one run has at hand for each of its files.
struct file_run {
    host_context& host;
    cli_host& io;
    const cli_options& options;
};

// What a run's output is made by: the legacy report of each file, or a writer fed by the catalog
// walk of every file. `file` returns the file's status (0 read whole, 1 not read whole, 2 not
// opened, 255 a break); `begin` and `end` return a status of their own (0, or 2 when the output
// cannot be made, which `begin` says and then no file is read); `status` turns the run's worst
// status into its exit status.
class command_output {
  public:
    virtual ~command_output() = default;
    virtual int begin(file_run&) { return 0; }
    virtual int file(file_run& run, const listed_file& listed) = 0;
    // For a run that reads several files at once: what writes one file's part of this output
    // alone into `out` (`first` when the part comes first), such that the parts in file order
    // between this output's begin() and end() are the whole output. None when the output cannot
    // be made apart: the cross-reference and the comparison need every file's modules at once.
    virtual std::unique_ptr<command_output> part(console_output& out, bool first) const {
        (void)out;
        (void)first;
        return nullptr;
    }
    // What a part counted, and a part's count taken into the whole run's (see catalog_tally).
    virtual catalog_tally tally() const { return {}; }
    virtual void absorb(const catalog_tally&) {}
    virtual int end(file_run&) { return 0; }
    // Whether the output, once ended, is one that may replace the file of --output: false where
    // the run found a usage error only as it went (a name no module has) or where a side of a
    // comparison could not be read at all, so that the output says nothing true.
    virtual bool whole() const { return true; }
    virtual int status(int read_status) const { return read_status; }
    // A line for standard error once the run has ended (a name no module has), or nothing.
    virtual std::optional<std::string> remark() const { return std::nullopt; }
};

std::unique_ptr<command_output> make_report_output(const cli_options& options, console_output& out);
std::unique_ptr<command_output> make_catalog_output(catalog_format format, console_output& out,
                                                    bool csv_raw = false);
// The catalog written whole to the file or folder of --output, or not at all.
enum class dataset_kind : std::uint8_t { sqlite, tables };
std::unique_ptr<command_output> make_dataset_output(dataset_kind kind, const cli_options& options);
// --xref, --why and --if-removed, as the options ask. --xref: with --fail-unresolved, status 3 in
// place of 0 when a name is unresolved. --why: 0 a chain, 1 none; --if-removed: 0 nothing breaks,
// 1 something does; for each, 2 when a name given (--roots, --focus, --why's or --if-removed's)
// is one no module has.
std::unique_ptr<command_output> make_xref_output(xref_format format, const cli_options& options,
                                                 console_output& out);
// --diff: as diff(1), 0 the same, 1 different, 2 a file missing or not read whole, 255 a break.
std::unique_ptr<command_output> make_diff_output(diff_format format, console_output& out);

// Whether a file is read as an image file: as forced, or by its name ending in .B22 in any case.
bool taken_as_image(std::string_view name, forced_kind kind);
