/*
 * Packs each module into one contiguous record and unpacks it on demand. add() builds the head in
 * a reused buffer, copies it and the members into the arena, and keeps the record's address, whose
 * position is the module's index. The readers all go through head_of(), so the layout must change
 * in both places together.
 */
#include "diff/saved_modules.hpp"

#include <cstring>

#include "diff/var_number.hpp"
#include "library/module_kind.hpp"

namespace {
// The record: entry start, then the name's length (0xFF for a SUM entry) and bytes, then the
// number of members and each member's place, length and packed value.
struct record_head {
    std::int64_t entry_start;
    bool sum;
    std::string_view name;
    const unsigned char* members;
};
record_head head_of(const unsigned char* at) {
    record_head head;
    std::memcpy(&head.entry_start, at, sizeof head.entry_start);
    at += sizeof head.entry_start;
    unsigned char length = *at++;
    head.sum = length == 0xFF;
    if (head.sum) length = 0;
    head.name = std::string_view(reinterpret_cast<const char*>(at), length);
    head.members = at + length;
    return head;
}
} // namespace

void saved_modules::add(const saved_module& m) {
    std::vector<unsigned char>& out = scratch_;
    out.clear();
    const auto* start = reinterpret_cast<const unsigned char*>(&m.entry_start);
    out.insert(out.end(), start, start + sizeof m.entry_start);
    // Names have at most 12 bytes, so 0xFF cannot be mistaken for a length.
    out.push_back(m.sum ? 0xFF : static_cast<unsigned char>(m.name.size()));
    if (!m.sum) out.insert(out.end(), m.name.begin(), m.name.end());
    // The record stores no total size; this count alone tells members() where to stop. A count of
    // 200 packs as 0xC8 0x01.
    put_var_number(out, m.count);
    unsigned char* at = arena_.room(out.size() + m.members.size());
    std::memcpy(at, out.data(), out.size());
    if (!m.members.empty()) std::memcpy(at + out.size(), m.members.data(), m.members.size());
    records_.push_back(at);
}

module_descriptor saved_modules::descriptor(std::size_t index) const {
    record_head head = head_of(records_[index]);
    module_descriptor d;
    d.work = head.sum ? work_sum : work_sum + 1;
    std::memcpy(d.name, head.name.data(), head.name.size());
    return d;
}

std::int64_t saved_modules::entry_start(std::size_t index) const {
    return head_of(records_[index]).entry_start;
}

void saved_modules::members(std::size_t index, packed_members& into) const {
    // Clears what an earlier module left in a reused array.
    into.fill({});
    const unsigned char* at = head_of(records_[index]).members;
    for (std::uint64_t count = take_var_number(at); count > 0; --count) {
        unsigned char place = *at++;
        auto length = static_cast<std::size_t>(take_var_number(at));
        // The span points into the record, without copying. A place of 64 or more is skipped, and
        // a repeated place keeps its last value.
        if (place < into.size()) into[place] = {at, length};
        at += length;
    }
}
