#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/entry_reader.hpp"

// One module as the catalog walk has read it, whole: every byte through its externals tail.
struct catalog_module {
    std::uint64_t nr = 0; // 1, 2, ... never wrapping
    module_entry entry;
    object_stamp stamp;
    bool params_read = false; // the parameter list where the PARAMS report would reach it
    param_table params;
    bool library = true; // false in an image file: no externals section
    std::vector<external_record> externals;
    std::uint16_t tail_count = 0;
    unsigned char code_digest[16] = {}; // XXH3-128 of the code bytes, canonical (big-endian)
    std::vector<std::string> warnings;
};

// Why a file could not be read whole, as the legacy program would end on it.
struct catalog_error {
    std::uint16_t code = 0;             // the exit status of the legacy program
    std::optional<std::string> message; // its text as UTF-8, none for the silent stop after a skip
    std::optional<std::int64_t> position;
    std::optional<std::int64_t> entry_start;
    std::optional<std::uint64_t> nr;
    bool changed = false; // the file changed while it was read: nothing read from it holds
};

class catalog_module_sink {
  public:
    // Takes one module; false when nothing more can be taken (its output has failed), which
    // ends the walk at once.
    virtual bool module(const catalog_module& m) = 0;

  protected:
    ~catalog_module_sink() = default;
};

// Walks an open file from its start: a library as the ALL report walks it (externals and all), an
// image file as the IMAGE report does, handing each whole module to `sink` as soon as it is read.
// Returns the failure that ended the walk early, none when the file was read to its end or the
// sink took no more. A file that changed while it was walked (another size or time of change at
// the end, or bytes cut away under a read) has that error, whatever else the walk met. Never
// writes and never waits; a break request stops it as it stops the report.
std::optional<catalog_error> walk_catalog(library_cursor& cursor, bool image,
                                          catalog_module_sink& sink);

// The legacy program's code and text for a reader failure in the entry `d`.
catalog_error error_of(const read_failure& failure, const module_descriptor& d);
