#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "library/library_cursor.hpp"
#include "library/module_descriptor.hpp"

// The walk through one library or image file, in small ordered steps. Each step reads what it
// names and returns it decoded; a failure is kept in the cursor (see library_cursor), and the
// caller decides what the failure means. The steps never write and never wait, so the legacy
// listing can interleave them with its lines exactly as its report needs, and the catalog can read
// the same steps into its records.
//
// One entry, in the order the steps are taken:
//   read_entry                       the descriptor (false at the end of the library)
//   check_entry                      the damage rule for the walk
//   read_params                      PARAMS only: the parameter pairs behind the fixed part
//   go_to_code_area                  every entry but SUM, and every entry in DETAIL
//   read_object_stamp                the two date words that open the code area
//   skip_code or read_code           the code bytes behind them
//   externals (libraries only)       read_ext_count, then per record read_external and
//                                    skip_calls (both: read_external_and_calls), then
//                                    read_tail_count and skip_tail; or the whole section in one
//                                    step (pass_quiet_externals) when nothing in it is shown
//
// Where the bytes of a step lie whole in the file's buffer, the step takes them from there in one
// piece; otherwise it reads them piece by piece, so a file that ends early fails in the step and
// at the place it would fail in.

// One entry as the walk has read it so far.
struct module_entry {
    std::int64_t entry_start = 0;
    module_descriptor d;
};

// Which parts of an entry a walk reads, for the damage rule: DETAIL reads every descriptor whole
// and repositions to its code area, PARAMS reads the parameter pairs, the others the fixed part.
enum class entry_walk : std::uint8_t { fields, params, detail };

// Limits above which a count is implausible: the walk goes on, the listing warns.
inline constexpr std::uint16_t warn_des_length_above = 32000;
inline constexpr std::uint16_t most_externals = 12000;
inline constexpr std::uint16_t most_uses = 4000;

// Reads the next descriptor. False at the end of the library (no byte left, or an end mark) and
// on a failure; `entry.d.des_length` is then end_mark.
bool read_entry(library_cursor& cursor, module_entry& entry);
// True when des_length is implausibly long (32001 to 32767): the entry is read like any other.
inline bool des_length_implausible(const module_descriptor& d) {
    return d.des_length > warn_des_length_above;
}
// An entry whose code area is shorter than its two date words, or whose descriptor is shorter
// than the fields the walk reads from it, would move the walk backward: it is damaged.
bool entry_damaged(const module_descriptor& d, entry_walk walk);
// Keeps a damaged failure at the entry's start when the entry is damaged for the walk.
inline void check_entry(library_cursor& cursor, const module_entry& entry, entry_walk walk) {
    if (entry_damaged(entry.d, walk))
        cursor.fail({failure_kind::damaged, damaged_entry_code, entry.entry_start,
                     fault_place::descriptor});
}

// Reads the parameter pairs into `table`; a list of more than 30 is a too_many_params failure,
// read no further.
void read_params(library_cursor& cursor, const module_descriptor& d, param_table& table);
// Moves to the code area at entry_start + des_length.
inline void go_to_code_area(library_cursor& cursor, const module_entry& entry) {
    cursor.set_position(entry.entry_start + entry.d.des_length);
}

// A big-endian word from its two bytes, in one load: the walk of a module's externals is a chain
// of such loads, each record's place depending on the counts of the one before.
inline std::uint16_t word_at(const unsigned char* bytes, std::size_t at) {
    std::uint16_t word = 0;
    std::memcpy(&word, bytes + at, 2);
    if constexpr (std::endian::native == std::endian::little)
        word = static_cast<std::uint16_t>(word << 8 | word >> 8);
    return word;
}

struct object_stamp {
    std::uint16_t object_date = 0;
    std::uint16_t object_time = 0;
};
// The code area's first two words.
inline object_stamp read_object_stamp(library_cursor& cursor) {
    unsigned char scratch[4];
    const unsigned char* bytes = cursor.take(4, scratch, fault_place::object_stamp);
    if (!bytes) return {};
    return {word_at(bytes, 0), word_at(bytes, 2)};
}
// Passes over the code bytes behind the object stamp.
inline void skip_code(library_cursor& cursor, const module_descriptor& d) {
    cursor.skip(code_length_of(d) - 4);
}
// Up to `left` of the code bytes (at most 64 KiB at a time) straight from the file's buffer;
// a code area that the file cuts short is a read past its end.
std::span<const unsigned char> read_code(library_cursor& cursor, std::int64_t left);

struct external_record {
    char ext_name[12] = {};
    std::uint16_t ext_nparams = 0;
    std::uint16_t ext_uses = 0;
};
inline std::uint16_t read_ext_count(library_cursor& cursor) {
    return cursor.word(fault_place::ext_count);
}
// The record's name, its parameter count, then (its parameter records passed over) its use count,
// into `record` (where the caller keeps it, so it is never copied whole right after its fields
// were stored).
inline void read_external(library_cursor& cursor, external_record& record);
// Passes over the record's call records.
inline void skip_calls(library_cursor& cursor, const external_record& record) {
    cursor.skip(4 * std::int64_t{record.ext_uses});
}
// The next record and its call records (read_external, then skip_calls).
inline void read_external_and_calls(library_cursor& cursor, external_record& record);
// Passes over the whole externals section (the record count, every record with its calls, the
// tail count and the tail) when it lies whole in the file's buffer and no count in it is above
// its limit, so that passing over it has nothing to warn of; false otherwise, with nothing
// moved, and the caller walks the section step by step.
inline bool pass_quiet_externals(library_cursor& cursor);

// The cursor's buffer as the reader's steps see it, and the records they take whole from it;
// every member is private to those steps. The record steps are inline: a module's externals are
// walked as a chain of them, each record's place depending on the counts of the one before.
class cursor_bytes {
    friend bool read_entry(library_cursor& cursor, module_entry& entry);
    friend void read_external(library_cursor& cursor, external_record& record);
    friend void read_external_and_calls(library_cursor& cursor, external_record& record);
    friend bool pass_quiet_externals(library_cursor& cursor);

    // What the buffer holds from the position on (see library_cursor::buffered).
    static std::span<const unsigned char> ahead(const library_cursor& cursor) {
        return cursor.buffered();
    }
    static void consume(library_cursor& cursor, std::size_t count) { cursor.consume(count); }

    // An external record's head: its 12-byte name and its parameter count.
    static constexpr std::size_t external_head_length = 14;
    // Where the use count of the external record at the front of `ahead` lies when the record up
    // to and with its use count lies whole there; 0 otherwise.
    static std::size_t uses_at(std::span<const unsigned char> ahead) {
        if (ahead.size() < external_head_length) return 0;
        std::size_t at = external_head_length + 4 * std::size_t{word_at(ahead.data(), 12)};
        return ahead.size() >= at + 2 ? at : 0;
    }
    // The length of the record at the front of `ahead` with its call records when it lies whole
    // there, 0 otherwise; `uses` is where its use count lies.
    static std::size_t external_length(std::span<const unsigned char> ahead, std::size_t& uses) {
        uses = uses_at(ahead);
        if (uses == 0) return 0;
        std::size_t end = uses + 2 + 4 * std::size_t{word_at(ahead.data(), uses)};
        return ahead.size() < end ? 0 : end;
    }
    // The fields of an external record from its head (name and parameter count) and its use
    // count. They are stored in the caller's record one by one: a record built aside and copied
    // whole would be read back as one wide load of narrower stores, which the processor cannot
    // forward.
    static void decode_external(external_record& record, const unsigned char* head,
                                const unsigned char* uses) {
        std::memcpy(record.ext_name, head, sizeof record.ext_name);
        record.ext_nparams = word_at(head, 12);
        record.ext_uses = word_at(uses, 0);
    }
    // The record read in pieces, where the buffer does not hold it whole.
    static void read_external_in_pieces(library_cursor& cursor, external_record& record);
    // A count word at the front of `ahead`, moving `ahead` behind it; false when not both bytes
    // are there.
    static bool take_word(std::span<const unsigned char>& ahead, std::uint16_t& value) {
        if (ahead.size() < 2) return false;
        value = word_at(ahead.data(), 0);
        ahead = ahead.subspan(2);
        return true;
    }
    // The length of the whole externals section at the front of `ahead` when it lies whole there
    // and no count in it is above its limit; 0 otherwise.
    static std::size_t quiet_externals_length(std::span<const unsigned char> ahead) {
        std::span<const unsigned char> rest = ahead;
        std::uint16_t count = 0;
        if (!take_word(rest, count) || count > most_externals) return 0;
        for (std::uint16_t i = 0; i < count; ++i) {
            std::size_t uses = 0;
            std::size_t length = external_length(rest, uses);
            if (length == 0 || word_at(rest.data(), uses) > most_uses) return 0;
            rest = rest.subspan(length);
        }
        std::uint16_t tail_count = 0;
        if (!take_word(rest, tail_count) || tail_count > most_externals ||
            rest.size() < 8 * std::size_t{tail_count})
            return 0;
        return ahead.size() - rest.size() + 8 * std::size_t{tail_count};
    }
};

inline void read_external(library_cursor& cursor, external_record& record) {
    std::span<const unsigned char> ahead = cursor_bytes::ahead(cursor);
    if (std::size_t uses = cursor_bytes::uses_at(ahead)) {
        cursor_bytes::consume(cursor, uses + 2);
        cursor_bytes::decode_external(record, ahead.data(), ahead.data() + uses);
        return;
    }
    cursor_bytes::read_external_in_pieces(cursor, record);
}
// A record that lies whole in the buffer is taken in one step, by a length worked out from its
// bytes rather than from the use count just stored in `record` and read back.
inline void read_external_and_calls(library_cursor& cursor, external_record& record) {
    std::span<const unsigned char> ahead = cursor_bytes::ahead(cursor);
    std::size_t uses = 0;
    if (std::size_t length = cursor_bytes::external_length(ahead, uses)) {
        cursor_bytes::decode_external(record, ahead.data(), ahead.data() + uses);
        cursor_bytes::consume(cursor, length);
        return;
    }
    read_external(cursor, record);
    skip_calls(cursor, record);
}
inline bool pass_quiet_externals(library_cursor& cursor) {
    std::size_t length = cursor_bytes::quiet_externals_length(cursor_bytes::ahead(cursor));
    if (length != 0) cursor_bytes::consume(cursor, length);
    return length != 0;
}
inline std::uint16_t read_tail_count(library_cursor& cursor) {
    return cursor.word(fault_place::tail_count);
}
inline void skip_tail(library_cursor& cursor, std::uint16_t tail_count) {
    cursor.skip(8 * std::int64_t{tail_count});
}
