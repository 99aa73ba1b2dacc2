#include "library/entry_reader.hpp"

#include <cstring>

#include "library/descriptor_words.hpp"

namespace {
bool ends_library(std::uint16_t des_length) {
    return des_length == 0 || des_length > 0x7FFF;
}

// The fields of a descriptor from its bytes laid out as in the file: the words a SUM entry holds
// of every entry, the name and the rest only behind a work word that is not 0.
void decode_descriptor(const unsigned char* b, module_descriptor& d) {
    if (is_sum(word_at(b, 8))) d = module_descriptor{};
    each_word_row(descriptor_words, [&](const auto& row) {
        if (row.held_by_sum) d.*row.member = row.from(b);
    });
    if (is_sum(d.work)) return;
    std::memcpy(d.name, b + descriptor_name_at, sizeof d.name);
    each_word_row(descriptor_words, [&](const auto& row) {
        if (!row.held_by_sum) d.*row.member = row.from(b);
    });
}
} // namespace

namespace {
// The end of the library, or a failure: the entry read is the cleared one, its des_length the end
// mark.
bool no_entry(module_entry& entry) {
    static constexpr module_descriptor cleared{};
    entry.d = cleared;
    return false;
}
} // namespace

bool read_entry(library_cursor& cursor, module_entry& entry) {
    entry.entry_start = cursor.position();
    // The descriptor is taken in one step when the buffer holds all 44 bytes; otherwise it is read
    // in the pieces the format is walked by, so a file that ends early fails in the right one.
    std::span<const unsigned char> ahead = cursor_bytes::ahead(cursor);
    const unsigned char* bytes = ahead.data();
    unsigned char scratch[fixed_descriptor_length];
    if (ahead.size() >= fixed_descriptor_length) {
        if (ends_library(word_at(bytes, 0))) {
            cursor_bytes::consume(cursor, 2);
            return no_entry(entry);
        }
        cursor_bytes::consume(cursor, is_sum(word_at(bytes, 8)) ? sum_descriptor_length
                                                                : fixed_descriptor_length);
    } else {
        if (cursor.at_end()) return no_entry(entry);
        bytes = scratch;
        if (!cursor.read(scratch, 2, fault_place::descriptor)) return no_entry(entry);
        if (ends_library(word_at(scratch, 0))) return no_entry(entry);
        if (!cursor.read(scratch + 2, sum_descriptor_length - 2, fault_place::descriptor))
            return no_entry(entry);
        if (!is_sum(word_at(scratch, 8)) &&
            !cursor.read(scratch + sum_descriptor_length,
                         fixed_descriptor_length - sum_descriptor_length, fault_place::descriptor))
            return no_entry(entry);
    }
    decode_descriptor(bytes, entry.d);
    return true;
}

bool entry_damaged(const module_descriptor& d, entry_walk walk) {
    if (code_length_of(d) < 4) return true;
    std::uint32_t needed = 0;
    if (walk == entry_walk::detail)
        needed = is_sum(d.work) ? sum_descriptor_length : fixed_descriptor_length;
    else if (walk == entry_walk::params && !is_sum(d.work))
        // A list of more than 30 stops the walk before the file is repositioned, whatever
        // des_length says.
        needed = d.nparams <= max_params ? fixed_descriptor_length + 4u * d.nparams : 0;
    else if (!is_sum(d.work))
        needed = fixed_descriptor_length;
    return d.des_length < needed;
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
        unsigned char scratch[4];
        const unsigned char* pair = cursor.take(4, scratch, fault_place::param_list);
        if (!pair) return;
        table.pairs[i] = {word_at(pair, 0), word_at(pair, 2)};
    }
}

std::span<const unsigned char> read_code(library_cursor& cursor, std::int64_t left) {
    constexpr std::int64_t most = 0x10000;
    return cursor.chunk(static_cast<std::size_t>(left < most ? left : most),
                        fault_place::code_area);
}

void cursor_bytes::read_external_in_pieces(library_cursor& cursor, external_record& record) {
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
