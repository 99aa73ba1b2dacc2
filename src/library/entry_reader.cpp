#include "library/entry_reader.hpp"

#include <cstring>

namespace {
std::uint16_t word_at(const unsigned char* bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

bool ends_library(std::uint16_t des_length) { return des_length == 0 || des_length > 0x7FFF; }

// The fields of a descriptor from its bytes laid out as in the file: the first ten of every
// entry, the rest only behind a work word that is not 0.
void decode_descriptor(const unsigned char* b, module_descriptor& d) {
    d.des_length = word_at(b, 0);
    d.pages = word_at(b, 2);
    d.pagesize = word_at(b, 4);
    d.last = word_at(b, 6);
    d.work = word_at(b, 8);
    if (d.work == 0) return;
    std::memcpy(d.name, b + 10, 12);
    d.entry_aux = word_at(b, 22);
    d.entry = word_at(b, 24);
    d.except_aux = word_at(b, 26);
    d.except = word_at(b, 28);
    d.appetit = word_at(b, 30);
    d.offset = word_at(b, 32);
    d.source_date = word_at(b, 34);
    d.source_time = word_at(b, 36);
    d.version_major = b[38];
    d.version_minor = b[39];
    d.compiler_id = static_cast<std::uint8_t>(b[40] >> 5);
    d.release_major = static_cast<std::uint8_t>(b[40] & 0x1F);
    d.release_minor = b[41];
    d.nparams = word_at(b, 42);
}
} // namespace

bool read_entry(library_cursor& cursor, module_entry& entry) {
    static constexpr module_descriptor cleared{};
    entry.d = cleared;
    entry.entry_start = cursor.position();
    if (cursor.at_end()) return false;
    unsigned char bytes[fixed_descriptor_length];
    if (!cursor.read(bytes, 2, fault_place::descriptor)) return false;
    if (ends_library(word_at(bytes, 0))) return false;
    if (!cursor.read(bytes + 2, sum_descriptor_length - 2, fault_place::descriptor)) return false;
    if (word_at(bytes, 8) != 0 &&
        !cursor.read(bytes + sum_descriptor_length,
                     fixed_descriptor_length - sum_descriptor_length, fault_place::descriptor))
        return false;
    decode_descriptor(bytes, entry.d);
    return true;
}

bool entry_damaged(const module_descriptor& d, entry_walk walk) {
    if (code_length_of(d) < 4) return true;
    std::uint32_t needed = 0;
    if (walk == entry_walk::detail)
        needed = d.work == 0 ? sum_descriptor_length : fixed_descriptor_length;
    else if (walk == entry_walk::params && d.work != 0)
        // A list of more than 30 stops the walk before the file is repositioned, whatever
        // des_length says.
        needed = d.nparams <= max_params ? fixed_descriptor_length + 4u * d.nparams : 0;
    else if (d.work != 0)
        needed = fixed_descriptor_length;
    return d.des_length < needed;
}

void check_entry(library_cursor& cursor, const module_entry& entry, entry_walk walk) {
    if (entry_damaged(entry.d, walk))
        cursor.fail({failure_kind::damaged, damaged_entry_code, entry.entry_start,
                     fault_place::descriptor});
}

void read_params(library_cursor& cursor, const module_descriptor& d, param_table& table) {
    table = param_table{};
    if (d.nparams > max_params) {
        cursor.fail({failure_kind::too_many_params, too_many_params_code, cursor.position(),
                     fault_place::param_list});
        return;
    }
    table.count = d.nparams;
    for (std::uint16_t i = 0; i < d.nparams; ++i) {
        unsigned char bytes[4] = {};
        if (!cursor.read(bytes, 4, fault_place::param_list)) return;
        table.pairs[i] = {word_at(bytes, 0), word_at(bytes, 2)};
    }
}

void go_to_code_area(library_cursor& cursor, const module_entry& entry) {
    cursor.set_position(entry.entry_start + entry.d.des_length);
}

object_stamp read_object_stamp(library_cursor& cursor) {
    unsigned char bytes[4] = {};
    cursor.read(bytes, 4, fault_place::object_stamp);
    return {word_at(bytes, 0), word_at(bytes, 2)};
}

void skip_code(library_cursor& cursor, const module_descriptor& d) {
    cursor.skip(code_length_of(d) - 4);
}

std::span<const unsigned char> read_code(library_cursor& cursor, std::int64_t left) {
    constexpr std::int64_t most = 0x10000;
    return cursor.chunk(static_cast<std::size_t>(left < most ? left : most),
                        fault_place::code_area);
}

std::uint16_t read_ext_count(library_cursor& cursor) {
    return cursor.word(fault_place::ext_count);
}

external_record read_external(library_cursor& cursor) {
    external_record record;
    unsigned char head[14] = {};
    if (!cursor.read(head, 14, fault_place::external_record)) return record;
    std::memcpy(record.ext_name, head, 12);
    record.ext_nparams = word_at(head, 12);
    cursor.skip(4 * std::int64_t{record.ext_nparams});
    record.ext_uses = cursor.word(fault_place::external_record);
    return record;
}

void skip_calls(library_cursor& cursor, const external_record& record) {
    cursor.skip(4 * std::int64_t{record.ext_uses});
}

std::uint16_t read_tail_count(library_cursor& cursor) {
    return cursor.word(fault_place::tail_count);
}

void skip_tail(library_cursor& cursor, std::uint16_t tail_count) {
    cursor.skip(8 * std::int64_t{tail_count});
}
