/*
 * Packs catalog modules into compact byte records and unpacks them again by index. Adding a module
 * builds the record's body in a scratch buffer, puts a head with the body's length and the entry
 * start before it, and copies both into the arena, keeping a pointer. The body opens with a flag
 * byte that says which parts follow, and carries no other markers, so reading must take the parts
 * in exactly the order in which they were written. Lists of warnings can live once in a shared
 * table, with the record holding just a number.
 */
#include "diff/diff_entries.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "diff/var_number.hpp"
#include "library/descriptor_words.hpp"
#include "text/format.hpp"

namespace {

// The first byte of a body. A module with a short descriptor, some code and its parameters read,
// and nothing else, has 2 + 4 = 6.
enum record_flag : unsigned char {
    whole_descriptor = 1, // the descriptor follows whole, not its first five words
    has_digest = 2,       // the code digest is not that of no bytes
    params_read = 4,
    library = 8,
    has_warnings = 16,
    has_entry_digest = 32, // the entry's digest is known (the file could be read again)
    shared_warnings = 64,  // the warnings are a list of the shared table, given by its number
};

// The digest of no bytes, in the canonical byte order, so that it can be compared with a module's
// by memcmp. A module that has this digest stores a cleared flag in place of the bytes, and load
// puts them back.
struct empty_digest {
    unsigned char bytes[16];
    empty_digest() {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits(nullptr, 0));
        std::memcpy(bytes, canonical.digest, sizeof bytes);
    }
};
const unsigned char* no_code_digest() {
    static const empty_digest digest;
    return digest.bytes;
}

// True when the descriptor past the words a SUM entry holds is as the reader leaves a SUM
// entry's: every other word 0, the name empty.
bool short_form(const module_descriptor& d) {
    // The name is compared with that of a fresh descriptor because reading a short record leaves
    // the name as the constructor made it. What this function accepts must be what a fresh
    // descriptor holds, or the record would not read back the same.
    bool cleared = std::memcmp(d.name, module_descriptor{}.name, sizeof d.name) == 0;
    each_word_row(descriptor_words, [&](const auto& row) {
        if (!row.held_by_sum) cleared = cleared && row.of(d) == 0;
    });
    return cleared;
}

// The low four bits hold the length, 0 to 12: a padded name of three bytes is 0x83 and those three
// bytes, four in place of twelve.
constexpr unsigned char padded_name = 0x80; // the name's bytes follow, then '#' to the 12th

void put(std::vector<unsigned char>& out, const void* bytes, std::size_t length) {
    std::size_t at = out.size();
    out.resize(at + length);
    // An empty source may have a null pointer, which memcpy must not be given even for no bytes.
    if (length != 0) std::memcpy(out.data() + at, bytes, length);
}
template <typename value> void put_value(std::vector<unsigned char>& out, const value& v) {
    static_assert(std::is_trivially_copyable_v<value>);
    put(out, &v, sizeof v);
}

// A 12-byte name: the length of its bytes before the padding and those bytes where the rest is
// '#', as it nearly always is; otherwise all twelve bytes as they are.
void put_name(std::vector<unsigned char>& out, const char (&field)[12]) {
    std::size_t length = name_length(field);
    bool padded = std::all_of(field + length, field + 12, [](char c) { return c == '#'; });
    // A head of 0 means that twelve bytes follow as they are. A name that fills the field counts
    // as padded, with no padding left to check, and has the head 0x8C.
    out.push_back(padded ? static_cast<unsigned char>(padded_name | length) : 0);
    put(out, field, padded ? length : 12);
}

// A cursor over a record's bytes. It knows no end and checks no length, so each read must mirror a
// write in add, in type and in order.
struct reader {
    const unsigned char* at;
    // The words a SUM entry holds, then, for a whole descriptor, the name and the other words.
    void descriptor(module_descriptor& d, bool whole) {
        // Reading and writing walk the same table of words, so the two stay in step when a row is
        // added to it.
        each_word_row(descriptor_words, [&](const auto& row) {
            if (row.held_by_sum) get(&(d.*row.member), sizeof(d.*row.member));
        });
        if (!whole) return;
        name(d.name);
        each_word_row(descriptor_words, [&](const auto& row) {
            if (!row.held_by_sum) get(&(d.*row.member), sizeof(d.*row.member));
        });
    }
    void name(char (&field)[12]) {
        unsigned char head = *at++;
        std::size_t length = (head & padded_name) ? head & 0x0F : 12;
        std::memcpy(field, at, length);
        // For a name stored whole the length is 12 and this fills nothing.
        std::memset(field + length, '#', 12 - length);
        at += length;
    }
    void warnings(std::vector<std::string>& into) {
        into.resize(take<std::uint32_t>());
        for (std::string& w : into) {
            w.resize(take<std::uint32_t>());
            get(w.data(), w.size());
        }
    }
    void get(void* into, std::size_t length) {
        // Fields lie packed without alignment, so they are copied out and not read through a typed
        // pointer.
        std::memcpy(into, at, length);
        at += length;
    }
    template <typename value> value take() {
        value v;
        get(&v, sizeof v);
        return v;
    }
};
// The descriptor as a record holds it: the words a SUM entry holds, then, where `whole`, the name
// and the other words, in file order.
void put_descriptor(std::vector<unsigned char>& out, const module_descriptor& d, bool whole) {
    each_word_row(descriptor_words, [&](const auto& row) {
        if (row.held_by_sum) put_value(out, d.*row.member);
    });
    if (!whole) return;
    put_name(out, d.name);
    each_word_row(descriptor_words, [&](const auto& row) {
        if (!row.held_by_sum) put_value(out, d.*row.member);
    });
}
} // namespace

void diff_entries::add(const catalog_module& m) {
    std::vector<unsigned char>& out = scratch_;
    out.clear();
    const module_descriptor& d = m.entry.d;
    // Stays at none when there are no warnings or no shared table; warnings then go into the
    // record itself.
    std::uint32_t list = warning_lists::none;
    if (!m.warnings.empty()) {
        std::vector<unsigned char>& packed = list_scratch_;
        packed.clear();
        // The count, then each text's length and bytes: a single warning of three bytes takes 4 +
        // 4 + 3 = 11. The shared table and a record hold the same form, so one reader serves both.
        put_value(packed, static_cast<std::uint32_t>(m.warnings.size()));
        for (const std::string& w : m.warnings) {
            put_value(packed, static_cast<std::uint32_t>(w.size()));
            put(packed, w.data(), w.size());
        }
        if (lists_)
            list = lists_->number_of({reinterpret_cast<const char*>(packed.data()), packed.size()});
    }
    bool whole = !short_form(d);
    bool digest = std::memcmp(m.code_digest, no_code_digest(), sizeof m.code_digest) != 0;
    // A shared list sets both warning bits, which is why load tests the shared one first.
    unsigned char flags = static_cast<unsigned char>(
        (whole ? whole_descriptor : 0) | (digest ? has_digest : 0) |
        (m.params_read ? params_read : 0) | (m.library ? library : 0) |
        (m.warnings.empty() ? 0 : has_warnings) | (m.entry_digest_known ? has_entry_digest : 0) |
        (list != warning_lists::none ? shared_warnings : 0));
    put_value(out, flags);
    put_descriptor(out, d, whole);
    put_value(out, m.stamp);
    if (digest) put(out, m.code_digest, sizeof m.code_digest);
    if (m.entry_digest_known) put(out, m.entry_digest, sizeof m.entry_digest);
    if (m.params_read) {
        // The count is stored as it is, even above max_params, but at most max_params pairs
        // follow; load applies the same limit. It also takes the count as 16 bits, so the field's
        // type must stay that wide.
        put_value(out, m.params.count);
        for (std::uint16_t i = 0; i < m.params.count && i < max_params; ++i)
            put_value(out, m.params.pairs[i]);
    }
    if (m.library) {
        put_value(out, m.tail_count);
        put_value(out, static_cast<std::uint32_t>(m.externals.size()));
        for (const external_record& e : m.externals) {
            put_name(out, e.ext_name);
            put_value(out, e.ext_nparams);
            put_value(out, e.ext_uses);
        }
    }
    if (list != warning_lists::none)
        put_var_number(out, list);
    else if (!m.warnings.empty())
        put(out, list_scratch_.data(), list_scratch_.size());
    // The head is made last because it needs the body's final length, which does not include the
    // head.
    std::vector<unsigned char>& head = head_scratch_;
    head.clear();
    put_var_number(head, out.size());
    put_var_number(head, static_cast<std::uint64_t>(m.entry.entry_start));
    // One request for both parts keeps them adjacent. The arena does not move its blocks, so the
    // pointer kept below stays good as more records are added.
    unsigned char* at = arena_.room(head.size() + out.size());
    std::memcpy(at, head.data(), head.size());
    std::memcpy(at + head.size(), out.data(), out.size());
    records_.push_back(at);
}

namespace {
// Where a record's body begins, its length and its entry start.
struct record_head {
    const unsigned char* body;
    std::size_t length;
    std::int64_t entry_start;
};
record_head head_of(const unsigned char* at) {
    record_head head{};
    // Each call moves the pointer past the number it read, so these two must stay in the order add
    // wrote them, and what is left points at the body.
    head.length = take_var_number(at);
    head.entry_start = static_cast<std::int64_t>(take_var_number(at));
    head.body = at;
    return head;
}
} // namespace

// A view into the arena, without a copy. The entry start is in the head and not in here, so
// modules that differ only in where they stand can have equal bodies. The index is not checked.
std::span<const unsigned char> diff_entries::body(std::size_t index) const {
    record_head head = head_of(records_[index]);
    return {head.body, head.length};
}

std::int64_t diff_entries::entry_start(std::size_t index) const {
    return head_of(records_[index]).entry_start;
}

// The descriptor comes straight after the flags, so this reads the front of the body and leaves
// the rest packed.
module_descriptor diff_entries::descriptor(std::size_t index) const {
    reader r{head_of(records_[index]).body};
    auto flags = r.take<unsigned char>();
    module_descriptor d;
    r.descriptor(d, (flags & whole_descriptor) != 0);
    return d;
}

// The module may be one that is reused: parts the record lacks are reset, so that nothing from an
// earlier load stays in them.
void diff_entries::load(std::size_t index, catalog_module& m) const {
    record_head head = head_of(records_[index]);
    reader r{head.body};
    // Modules are numbered from 1 in the order they were added, so index 0 gives number 1.
    m.nr = index + 1;
    m.entry = {};
    m.entry.entry_start = head.entry_start;
    auto flags = r.take<unsigned char>();
    r.descriptor(m.entry.d, (flags & whole_descriptor) != 0);
    m.stamp = r.take<object_stamp>();
    if (flags & has_digest)
        r.get(m.code_digest, sizeof m.code_digest);
    else
        std::memcpy(m.code_digest, no_code_digest(), sizeof m.code_digest);
    m.entry_digest_known = (flags & has_entry_digest) != 0;
    if (m.entry_digest_known) r.get(m.entry_digest, sizeof m.entry_digest);
    m.params_read = (flags & params_read) != 0;
    m.params.count = 0;
    if (m.params_read) {
        m.params.count = r.take<std::uint16_t>();
        for (std::uint16_t i = 0; i < m.params.count && i < max_params; ++i)
            m.params.pairs[i] = r.take<param_pair>();
    }
    m.library = (flags & library) != 0;
    m.tail_count = 0;
    m.externals.clear();
    if (m.library) {
        m.tail_count = r.take<std::uint16_t>();
        m.externals.resize(r.take<std::uint32_t>());
        for (external_record& e : m.externals) {
            r.name(e.ext_name);
            e.ext_nparams = r.take<std::uint16_t>();
            e.ext_uses = r.take<std::uint16_t>();
        }
    }
    m.warnings.clear();
    if (flags & shared_warnings) {
        // A record has this flag only if lists_ was set when it was added, and its number has
        // meaning only in that same table.
        std::string_view list = lists_->packed(static_cast<std::uint32_t>(take_var_number(r.at)));
        // The list's bytes lie in the shared table and not in this record, so they need a reader
        // of their own.
        reader{reinterpret_cast<const unsigned char*>(list.data())}.warnings(m.warnings);
    } else if (flags & has_warnings) {
        r.warnings(m.warnings);
    }
}
