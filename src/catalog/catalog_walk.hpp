#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/entry_reader.hpp"
#include "library/module_kind.hpp"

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
    // XXH3-128 of the entry's bytes from entry_start to its end, where the file can be read
    // again (not a pipe).
    bool entry_digest_known = false;
    unsigned char entry_digest[16] = {};
    std::vector<std::string> warnings;
};

// The words of a module's object stamp: a DATA module's are its entry words, every other entry's
// (a SUM entry's too) the first words of its code area.
struct stamp_words {
    std::uint16_t date = 0, time = 0;
};
inline stamp_words object_words(const catalog_module& m) {
    if (m.entry.d.work == work_data) return {m.entry.d.entry_aux, m.entry.d.entry};
    return {m.stamp.object_date, m.stamp.object_time};
}
// Whether the object time carries the valid time mark; a DATA module's entry words have none to
// carry, and count as marked.
inline bool time_mark_valid(const catalog_module& m) {
    return m.entry.d.work == work_data || time_mark_of(m.stamp.object_time) == valid_time_mark;
}

// Why a file could not be read whole, as the legacy program would end on it.
struct catalog_error {
    std::uint16_t code = 0;             // the exit status of the legacy program
    std::optional<std::string> message; // its text as UTF-8, none for the silent stop after a skip
    // What happened, in plain words, as the line on standard error says it without the names of
    // the program and the file: set by whoever says that line.
    std::string reason;
    std::optional<std::int64_t> position;
    std::optional<std::int64_t> entry_start;
    std::optional<std::uint64_t> nr;
    bool changed = false; // the file changed while it was read: nothing read from it holds
};

// The bytes of a file behind its end mark, which no walk of its entries reads: those after the
// mark's word (the word itself is the walk's), none where the file ends right behind its last
// entry or behind the mark. Known only where the walk reached the end and the file could be read
// on to its own end (not a pipe).
struct catalog_trailing {
    bool known = false;
    std::int64_t bytes = 0;
    unsigned char digest[16] = {}; // XXH3-128 of them, canonical (big-endian)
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
// writes and never waits; a break request stops it as it stops the report. Where the file can be
// read again (`rereadable`: not a pipe) each entry's bytes are read once more for its
// entry_digest; they mostly still lie in the buffer, and the bytes behind the end are read into
// `trailing`. A read that fails there is the file's error, as one among its entries would be.
std::optional<catalog_error> walk_catalog(library_cursor& cursor, bool image,
                                          catalog_module_sink& sink, bool rereadable,
                                          catalog_trailing& trailing);

// The legacy program's code and text for a reader failure in the entry `d`.
catalog_error error_of(const read_failure& failure, const module_descriptor& d);
