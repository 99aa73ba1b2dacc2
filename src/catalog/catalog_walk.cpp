#include "catalog/catalog_walk.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "catalog/code_digest.hpp"
#include "catalog/entry_digest.hpp"
#include "catalog/field_texts.hpp"
#include "failure/error_messages.hpp"
#include "failure/key_service.hpp"
#include "failure/stop_texts.hpp"
#include "host/dos_codes.hpp"
#include "host/raw_file.hpp"
#include "library/code_bytes.hpp"
#include "text/format.hpp"

namespace {

constexpr std::string_view changed_while_read_text = "changed while it was read";

// The digest of a code area of `length` bytes. A code area that comes in one piece (the common
// case: it lies in the read buffer) is hashed in one call; one that comes in several goes through
// the streaming state, with the same result.
class digest_sink final : public code_piece_sink {
  public:
    digest_sink(std::int64_t length, digest_path path) : length_(length), path_(path) {}
    void take(std::span<const unsigned char> piece) override {
        if (!streaming_ && static_cast<std::int64_t>(piece.size()) == length_) {
            digest_halves halves = whole_digest(path_, piece.data(), piece.size());
            hash_ = {halves.low64, halves.high64};
            whole_ = true;
            return;
        }
        if (!streaming_) {
            XXH3_128bits_reset(&state_);
            streaming_ = true;
        }
        XXH3_128bits_update(&state_, piece.data(), piece.size());
    }
    void finish(unsigned char (&into)[16]) {
        XXH128_hash_t hash = whole_       ? hash_
                             : streaming_ ? XXH3_128bits_digest(&state_)
                                          : XXH3_128bits(nullptr, 0);
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, hash);
        static_assert(sizeof canonical.digest == sizeof into);
        std::memcpy(into, canonical.digest, sizeof into);
    }

  private:
    std::int64_t length_;
    digest_path path_;
    bool whole_ = false, streaming_ = false;
    XXH128_hash_t hash_{};
    XXH3_state_t state_;
};

std::string des_length_warning(const module_descriptor& d) {
    std::string text = "descriptor length ";
    text += int_text(d.des_length).view();
    text += " is above ";
    text += int_text(warn_des_length_above).view();
    return text;
}

std::string uses_warning(const external_record& record) {
    std::string text = "external ";
    text += name_text(record.ext_name);
    text += " is called ";
    text += int_text(record.ext_uses).view();
    text += " times, more than ";
    text += int_text(most_uses).view();
    return text;
}

// The parameter list is read where the PARAMS report reads it: not past 30 pairs, and only when
// des_length leaves room for it, as that report's walk would otherwise stop on the entry.
// "source date 1996.13.05 is not a calendar day", "object time 25:44 is not a time of day".
void stamp_warnings(std::vector<std::string>& warnings, std::string_view stamp, std::uint16_t date,
                    std::uint16_t time) {
    if (!calendar_day(date)) {
        char text[10];
        put_date(text, date);
        warnings.push_back(std::string(stamp) + " date " + std::string(text, 10) +
                           " is not a calendar day");
    }
    if (!time_of_day(time))
        warnings.push_back(std::string(stamp) + " time " + std::string(time_text(time).view()) +
                           " is not a time of day");
}

void date_warnings(catalog_module& m) {
    const module_descriptor& d = m.entry.d;
    if (!is_sum(d.work)) stamp_warnings(m.warnings, "source", d.source_date, d.source_time);
    stamp_words object = object_words(m);
    stamp_warnings(m.warnings, "object", object.date, object.time);
}

bool params_reachable(const module_descriptor& d) {
    return !is_sum(d.work) && d.nparams <= max_params &&
           d.des_length >= fixed_descriptor_length + 4u * d.nparams;
}

void read_module(library_cursor& cursor, catalog_module& m, digest_path path) {
    const module_descriptor& d = m.entry.d;
    if (!is_sum(d.work)) {
        m.params_read = params_reachable(d);
        if (m.params_read) read_params(cursor, d, m.params);
        go_to_code_area(cursor, m.entry);
    }
    m.stamp = read_object_stamp(cursor);
    digest_sink digest(code_length_of(d) - 4, path);
    read_code_bytes(cursor, d, digest);
    digest.finish(m.code_digest);
    if (!m.library) return;
    std::uint16_t ext_count = read_ext_count(cursor);
    for (std::uint32_t i = 0; i < ext_count && !cursor.failed(); ++i) {
        external_record& record = m.externals.emplace_back();
        read_external_and_calls(cursor, record);
        if (record.ext_uses > most_uses) m.warnings.push_back(uses_warning(record));
    }
    m.tail_count = read_tail_count(cursor);
    skip_tail(cursor, m.tail_count);
}

} // namespace

catalog_error error_of(const read_failure& failure, const module_descriptor& d) {
    catalog_error error;
    error.code = static_cast<std::uint16_t>(failure.code & 0xFF);
    error.position = failure.position;
    switch (failure.kind) {
    case failure_kind::io:
    case failure_kind::past_end:
        if (std::string_view text = error_message(failure.code); !text.empty())
            error.message = std::string(text);
        break;
    case failure_kind::damaged:
        error.message = std::string(damaged_entry_text);
        *error.message += int_text(failure.position).view();
        break;
    case failure_kind::too_many_params:
        error.message = std::string(too_many_params_text);
        *error.message += int_text(d.nparams).view();
        *error.message += " in ";
        *error.message += name_text(d.name);
        break;
    case failure_kind::skip_outside:
    case failure_kind::none:
        break;
    }
    // The legacy texts and the module name hold bytes, each shown as the code point of its number.
    if (error.message) error.message = byte_text(*error.message);
    return error;
}

namespace {
// `reached_end`: the walk ended at the end mark or at the end of the file, not on a failure nor
// because the sink took no more.
std::optional<catalog_error> walk_entries(library_cursor& cursor, bool image,
                                          catalog_module_sink& sink, bool rereadable,
                                          bool& reached_end) {
    catalog_module m;
    m.library = !image;
    digest_path path = fastest_digest_path();
    // Each entry's digest, where the file can be read again, as it would be then.
    std::optional<entry_digest_tap> entry_digest;
    if (rereadable) entry_digest.emplace(cursor, path);
    for (std::uint64_t nr = 1;; ++nr) {
        poll_break();
        m.entry = {};
        m.params.count = 0; // the pairs behind the count are never read
        m.params_read = false;
        m.externals.clear();
        m.tail_count = 0;
        m.warnings.clear();
        m.entry_digest_known = false;
        m.nr = nr;
        if (entry_digest) entry_digest->begin(cursor.position());
        bool more = read_entry(cursor, m.entry);
        if (more) {
            if (des_length_implausible(m.entry.d))
                m.warnings.push_back(des_length_warning(m.entry.d));
            check_entry(cursor, m.entry, entry_walk::fields);
            if (!cursor.failed()) read_module(cursor, m, path);
            if (!cursor.failed()) date_warnings(m);
            if (entry_digest && !cursor.failed())
                m.entry_digest_known = entry_digest->finish(m.entry_digest);
        }
        if (cursor.failed()) {
            // A read that a break ended (a terminal, an idle pipe) is the break, not a failure
            // of the file.
            poll_break();
            catalog_error error = error_of(cursor.failure(), m.entry.d);
            error.entry_start = m.entry.entry_start;
            error.nr = nr;
            return error;
        }
        if (!more) {
            reached_end = true;
            return std::nullopt;
        }
        if (!sink.module(m)) return std::nullopt;
    }
}

// True when the file's size says that it ends at the position: then nothing is behind it, found
// out without a read. A size that cannot be had says false, and leaves nothing pending.
bool ends_here(library_cursor& cursor) {
    host_context& host = cursor.host();
    std::int64_t size = cursor.file().size(host);
    bool known = !host.pending.is_set();
    host.pending.take();
    return known && size >= 0 && cursor.position() == size;
}

// Reads every byte from the position to the file's end into `trailing`: their count and digest.
// False on a failure, which the cursor keeps.
bool read_trailing(library_cursor& cursor, catalog_trailing& trailing) {
    digest_stream stream(fastest_digest_path());
    std::int64_t count = 0;
    while (!ends_here(cursor) && !cursor.at_end()) {
        std::span<const unsigned char> piece = cursor.chunk(1 << 20, fault_place::descriptor);
        stream.update(piece.data(), piece.size());
        count += static_cast<std::int64_t>(piece.size());
    }
    if (cursor.failed()) return false;
    digest_halves halves = stream.digest();
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH128_hash_t{halves.low64, halves.high64});
    static_assert(sizeof canonical.digest == sizeof trailing.digest);
    std::memcpy(trailing.digest, canonical.digest, sizeof trailing.digest);
    trailing.bytes = count;
    trailing.known = true;
    return true;
}
} // namespace

std::optional<catalog_error> walk_catalog(library_cursor& cursor, bool image,
                                          catalog_module_sink& sink, bool rereadable,
                                          catalog_trailing& trailing) {
    raw_file& file = cursor.file();
    file.note_version();
    trailing = {};
    bool reached_end = false;
    std::optional<catalog_error> error = walk_entries(cursor, image, sink, rereadable, reached_end);
    if (reached_end && rereadable && !read_trailing(cursor, trailing)) {
        poll_break();
        error = error_of(cursor.failure(), module_descriptor{});
    }
    if (!file.changed_while_read()) return error;
    catalog_error changed;
    changed.code = dos_code::read_fault;
    changed.message = std::string(changed_while_read_text);
    changed.position = file.read_up_to();
    changed.changed = true;
    return changed;
}
