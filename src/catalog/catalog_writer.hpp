#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "catalog/catalog_walk.hpp"
#include "catalog/field_texts.hpp"
#include "host/console.hpp"
#include "host/host_path_files.hpp"

// One file of the catalog, as its record shows it.
struct catalog_file {
    std::string_view path; // the name as given, bytes
    path_text path_utf8;   // the name as the records show it
    bool image = false;
    std::optional<std::int64_t> bytes;
    std::optional<utc_time> modified;
    // XXH3-128 of the file's bytes, canonical (big-endian), where the file can be read again.
    bool digest_known = false;
    unsigned char digest[16] = {};
    // What lies behind the end mark: set once the walk has ended, before file_end.
    catalog_trailing trailing;
    // The file's place in the run's whole list of files, from 0, before a shard is taken: the
    // same file has the same place in every shard of one estate.
    std::uint64_t file_index = 0;
};

// A format of the catalog. The calls come in file order: `file` before the file's modules, then
// `module` per module as it is read, then `file_end` with the file's error or none. Output goes
// out as it is made; nothing is held beyond the current record.
// What a writer has counted of the files it was given, for a closing record that sums up a run.
struct catalog_tally {
    std::uint64_t files = 0, modules = 0;
    bool complete = true; // every file read whole
};

class catalog_writer {
  public:
    virtual ~catalog_writer() = default;
    virtual void begin() {}
    virtual void file(const catalog_file& f) = 0;
    virtual void module(const catalog_file& f, const catalog_module& m) = 0;
    virtual void file_end(const catalog_file& f, const std::optional<catalog_error>& error) = 0;
    virtual void end() {}
    // What this writer counted, and the count of a part written apart (a file read by another
    // job) taken into this one's, so that the run's closing record sums up every file.
    virtual catalog_tally tally() const { return {}; }
    virtual void absorb(const catalog_tally&) {}
};

enum class catalog_format : std::uint8_t { json, jsonl, csv, tsv };

// `csv_raw`: CSV cells as they are, without the guard against spreadsheet formulas.
std::unique_ptr<catalog_writer> make_catalog_writer(catalog_format format, console_output& out,
                                                    bool csv_raw = false);

// A writer of one file's records alone, for a run that makes each file's output apart and puts
// the parts together in file order between one writer's begin() and end(): the part's bytes are
// those the whole run's writer writes for that file. `first`: the part comes first.
std::unique_ptr<catalog_writer> make_catalog_part_writer(catalog_format format, console_output& out,
                                                         bool first, bool csv_raw = false);
