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
//                                    read_tail_count and skip_tail; or the same from the buffer
//                                    in one step each (take_buffered_*), or the whole section at
//                                    once (quiet_externals_length)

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
// An external record's head: its 12-byte name and its parameter count.
inline constexpr std::size_t external_head_length = 14;
// Where the use count of the external record at the front of `bytes` lies, behind its head and its
// parameter records; 0 when its head is not all there.
inline std::size_t external_uses_at(std::span<const unsigned char> bytes) {
    if (bytes.size() < external_head_length) return 0;
    return external_head_length + 4 * std::size_t{word_at(bytes.data(), 12)};
}
// Where the use count of the external record at the front of `ahead` lies when the record up to
// and with its use count lies whole there; 0 otherwise.
inline std::size_t buffered_uses_at(std::span<const unsigned char> ahead) {
    std::size_t uses_at = external_uses_at(ahead);
    return uses_at != 0 && ahead.size() >= uses_at + 2 ? uses_at : 0;
}
// The fields of an external record from its head (name and parameter count) and its use count.
// They are stored in the caller's record one by one: a record built aside and copied whole would
// be read back as one wide load of narrower stores, which the processor cannot forward.
inline void decode_external(external_record& record, const unsigned char* head,
                            const unsigned char* uses) {
    std::memcpy(record.ext_name, head, sizeof record.ext_name);
    record.ext_nparams = word_at(head, 12);
    record.ext_uses = word_at(uses, 0);
}
// The record's name, its parameter count, then (its parameter records passed over) its use count,
// into `record` (where the caller keeps it, so it is never copied whole right after its fields
// were stored). A record whose head, parameter records and use count are all in the buffer is
// taken in one step; otherwise piece by piece.
inline void read_external(library_cursor& cursor, external_record& record) {
    std::span<const unsigned char> ahead = cursor.buffered();
    if (std::size_t uses_at = buffered_uses_at(ahead)) {
        cursor.consume(uses_at + 2);
        decode_external(record, ahead.data(), ahead.data() + uses_at);
        return;
    }
    unsigned char head_scratch[external_head_length];
    const unsigned char* head =
        cursor.take(external_head_length, head_scratch, fault_place::external_record);
    if (!head) {
        record = {};
        return;
    }
    if (head != head_scratch) {
        std::memcpy(head_scratch, head, external_head_length);
        head = head_scratch;
    }
    cursor.skip(4 * std::int64_t{word_at(head, 12)});
    unsigned char uses_scratch[2] = {0, 0};
    const unsigned char* uses = cursor.take(2, uses_scratch, fault_place::external_record);
    decode_external(record, head, uses ? uses : uses_scratch);
}
// The steps below read straight from `ahead`, what the buffer holds from the position on (see
// library_cursor::buffered), and move it behind what they read; the caller consumes as many
// bytes from the cursor. A step whose bytes do not lie whole in `ahead` moves nothing and returns
// 0, and the caller takes the cursor's step instead, so a file that ends early fails in the step
// it would fail in.

// A count word (read_ext_count, read_tail_count): 2, or 0 when not both bytes are there.
inline std::size_t take_buffered_word(std::span<const unsigned char>& ahead, std::uint16_t& value) {
    if (ahead.size() < 2) return 0;
    value = word_at(ahead.data(), 0);
    ahead = ahead.subspan(2);
    return 2;
}
// Passes over `count` bytes (skip_calls, skip_tail) when they lie whole in `ahead`.
inline std::size_t take_buffered_skip(std::span<const unsigned char>& ahead, std::size_t count) {
    if (count == 0 || ahead.size() < count) return 0;
    ahead = ahead.subspan(count);
    return count;
}
// The length of the record at the front of `ahead` with its call records when it lies whole
// there, 0 otherwise; `uses_at` is where its use count lies.
inline std::size_t buffered_external_length(std::span<const unsigned char> ahead,
                                            std::size_t& uses_at) {
    uses_at = buffered_uses_at(ahead);
    if (uses_at == 0) return 0;
    std::size_t end = uses_at + 2 + 4 * std::size_t{word_at(ahead.data(), uses_at)};
    return ahead.size() < end ? 0 : end;
}
// The next record and its call records (read_external and skip_calls), decoded as read_external
// decodes them.
inline std::size_t take_buffered_external(std::span<const unsigned char>& ahead,
                                          external_record& record) {
    std::size_t uses_at = 0;
    std::size_t end = buffered_external_length(ahead, uses_at);
    if (end == 0) return 0;
    decode_external(record, ahead.data(), ahead.data() + uses_at);
    ahead = ahead.subspan(end);
    return end;
}
// The length of the whole externals section at the front of `ahead` (the record count, every
// record with its calls, the tail count and the tail) when it lies whole there and no count in it
// is above its limit, so passing over it shows nothing; 0 otherwise, and the caller walks it step
// by step.
inline std::size_t quiet_externals_length(std::span<const unsigned char> ahead) {
    std::span<const unsigned char> rest = ahead;
    std::uint16_t count = 0;
    if (!take_buffered_word(rest, count) || count > most_externals) return 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::size_t uses_at = 0;
        std::size_t length = buffered_external_length(rest, uses_at);
        if (length == 0 || word_at(rest.data(), uses_at) > most_uses) return 0;
        rest = rest.subspan(length);
    }
    std::uint16_t tail_count = 0;
    if (!take_buffered_word(rest, tail_count) || tail_count > most_externals ||
        rest.size() < 8 * std::size_t{tail_count})
        return 0;
    return ahead.size() - rest.size() + 8 * std::size_t{tail_count};
}
// Passes over the record's call records.
inline void skip_calls(library_cursor& cursor, const external_record& record) {
    cursor.skip(4 * std::int64_t{record.ext_uses});
}
// The next record and its call records (read_external, then skip_calls): a record that lies whole
// in the buffer in one step, by a length worked out from its bytes rather than from the use count
// just stored in `record` and read back.
inline void read_external_and_calls(library_cursor& cursor, external_record& record) {
    std::span<const unsigned char> ahead = cursor.buffered();
    if (std::size_t taken = take_buffered_external(ahead, record)) {
        cursor.consume(taken);
        return;
    }
    read_external(cursor, record);
    skip_calls(cursor, record);
}
inline std::uint16_t read_tail_count(library_cursor& cursor) {
    return cursor.word(fault_place::tail_count);
}
inline void skip_tail(library_cursor& cursor, std::uint16_t tail_count) {
    cursor.skip(8 * std::int64_t{tail_count});
}
