/*
 * Builds module libraries byte by byte from plain descriptions, so that tests can have well-formed
 * entries as well as deliberately damaged ones. Each entry is a descriptor, two object date and
 * time words, the code and, except in an image, the externals; library_bytes() joins the entries
 * and adds what follows them. Optional fields override derived values in the written words, while
 * the amount of data behind them mostly still follows the real contents. That is how a count or
 * length can contradict its data.
 */
#include "library_builder.hpp"

#include <cstddef>
#include <fstream>
#include <stdexcept>

namespace fixture {

namespace {

constexpr std::size_t name_width = 12;
// Five leading words (10 bytes), the name (12), eight words (16), four single bytes and the
// parameter count (2) add up to 44.
constexpr std::size_t fixed_descriptor_length = 44;
constexpr std::size_t sum_descriptor_length = 10;
constexpr std::uint16_t default_pagesize = 512;

// A name field: the first 12 bytes of text, filled up with pad.
void put_name(std::vector<std::uint8_t>& out, const std::string& text, char pad) {
    // "MAIN" padded with # becomes MAIN########; a name of 12 or more bytes has no padding.
    for (std::size_t i = 0; i < name_width; ++i) {
        out.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : pad));
    }
}

void put_zeros(std::vector<std::uint8_t>& out, std::size_t count) {
    out.insert(out.end(), count, std::uint8_t{0});
}

// Without work only the five leading words are written; otherwise each parameter adds two words,
// so two parameters give 44 + 8 = 52.
std::size_t natural_descriptor_length(const module_entry& e) {
    return e.work == 0 ? sum_descriptor_length : fixed_descriptor_length + 4 * e.params.size();
}

void put_descriptor(std::vector<std::uint8_t>& out, const module_entry& e) {
    const std::size_t start = out.size();
    const code_geometry g = geometry(e);
    put_word(out, descriptor_length(e));
    put_word(out, g.pages);
    put_word(out, g.pagesize);
    put_word(out, g.last);
    put_word(out, e.work);
    if (e.work != 0) {
        put_name(out, e.name, e.raw_name ? '\0' : '#');
        for (std::uint16_t w : {e.entry_aux, e.entry, e.except_aux, e.except, e.appetit, e.offset,
                                e.source_date, e.source_time}) {
            put_word(out, w);
        }
        out.push_back(e.version_major);
        out.push_back(e.version_minor);
        // Three bits of compiler_id sit above five bits of release_major: 2 and 5 give 64 + 5 =
        // 69.
        out.push_back(
            static_cast<std::uint8_t>((e.compiler_id & 0x07) << 5 | (e.release_major & 0x1F)));
        out.push_back(e.release_minor);
        // An overriding count changes only this word; the pairs that follow are still those in
        // params.
        put_word(out, e.nparams.value_or(static_cast<std::uint16_t>(e.params.size())));
        for (const param_pair& p : e.params) {
            put_word(out, p.code);
            put_word(out, p.size);
        }
    }
    // A des_length above the natural length leaves room that a reader must pass over; one below
    // it still gets the whole descriptor, so the entry is damaged the way the test asks for.
    const std::size_t written = out.size() - start;
    const std::size_t wanted = descriptor_length(e);
    // The comparison also keeps the unsigned subtraction from wrapping. A wanted length of 60
    // after 44 written bytes adds 16 zeros.
    if (wanted > written) put_zeros(out, wanted - written);
}

void put_externals(std::vector<std::uint8_t>& out, const module_entry& e) {
    put_word(out, e.ext_count.value_or(static_cast<std::uint16_t>(e.externals.size())));
    for (const external& x : e.externals) {
        put_name(out, x.name, '#');
        // The written count may differ from the real one, but the zeros behind it follow the real
        // one. The same holds for uses.
        put_word(out, x.nparams_written.value_or(x.nparams));
        put_zeros(out, 4 * std::size_t{x.nparams});
        put_word(out, x.uses_written.value_or(x.uses));
        put_zeros(out, 4 * std::size_t{x.uses});
    }
    put_word(out, e.tail_count);
    put_zeros(out, 8 * std::size_t{e.tail_count});
}

} // namespace

// Seven bits of year since 1900, four of month and five of day: 1992-3-7 gives 92 * 512 + 3 * 32 +
// 7 = 47207. Years outside 1900 to 2027 wrap around.
std::uint16_t pack_date(int year, int month, int day) {
    return static_cast<std::uint16_t>(((year - 1900) & 0x7F) << 9 | (month & 0x0F) << 5 |
                                      (day & 0x1F));
}

std::uint16_t pack_time(int hour, int minute, int mark) {
    return static_cast<std::uint16_t>((mark & 0x1F) << 11 | (hour & 0x1F) << 6 | (minute & 0x3F));
}

code_geometry geometry(const module_entry& e) {
    // The 4 counts the object date and time words, which entry_bytes() puts in front of the code.
    // For 1000 code bytes the length is 1004, which makes 2 pages of 512 with 492 in the last.
    const std::int64_t length = 4 + static_cast<std::int64_t>(e.code.size());
    code_geometry g;
    g.pagesize = e.pagesize.value_or(default_pagesize);
    if (e.pages) {
        g.pages = *e.pages;
    } else if (g.pagesize == 0) {
        // A page size of 0 would divide by zero below, so one page is assumed and last takes the
        // whole length.
        g.pages = 1;
    } else {
        g.pages = static_cast<std::uint16_t>((length + g.pagesize - 1) / g.pagesize);
    }
    // Whatever pages and pagesize are, last makes up the rest of the code length; with both at
    // their default it lands in 1..pagesize.
    g.last = e.last.value_or(
        static_cast<std::uint16_t>(length - (static_cast<std::int64_t>(g.pages) - 1) * g.pagesize));
    return g;
}

std::int32_t code_length(const module_entry& e) {
    const code_geometry g = geometry(e);
    // The reverse of geometry(): 1 * 512 + 492 gives 1004 again. An overridden last makes this the
    // length the entry claims, not the one it has.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(g.pages) - 1) * g.pagesize +
                                     g.last);
}

std::uint16_t descriptor_length(const module_entry& e) {
    return e.des_length.value_or(static_cast<std::uint16_t>(natural_descriptor_length(e)));
}

void put_word(std::vector<std::uint8_t>& out, std::uint16_t value) {
    // Words are stored high byte first, whatever the byte order of the host.
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::vector<std::uint8_t> entry_bytes(const module_entry& e, bool image) {
    std::vector<std::uint8_t> out;
    put_descriptor(out, e);
    put_word(out, e.object_date);
    put_word(out, e.object_time);
    out.insert(out.end(), e.code.begin(), e.code.end());
    if (!image) put_externals(out, e);
    return out;
}

std::vector<std::uint8_t> library_bytes(const library& lib) {
    std::vector<std::uint8_t> out;
    for (const module_entry& e : lib.entries) {
        const std::vector<std::uint8_t> bytes = entry_bytes(e, lib.image);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // Without an end mark the data simply stops after the last entry, or runs on into
    // behind_end_mark.
    if (lib.end_mark) put_word(out, *lib.end_mark);
    out.insert(out.end(), lib.behind_end_mark.begin(), lib.behind_end_mark.end());
    return out;
}

std::vector<std::int64_t> entry_starts(const library& lib) {
    std::vector<std::int64_t> starts;
    std::int64_t at = 0;
    for (const module_entry& e : lib.entries) {
        starts.push_back(at);
        // Offsets come from the bytes really built, so they stay right for entries whose length
        // fields are overridden.
        at += static_cast<std::int64_t>(entry_bytes(e, lib.image).size());
    }
    return starts;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot create " + path.string());
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a write error that appears only then is still caught
    // by the test below.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

void write_library(const std::filesystem::path& path, const library& lib) {
    write_file(path, library_bytes(lib));
}

// Names run from M1 upwards, and the day goes back to 1 after 28, so any number of modules keeps a
// valid January date.
library small_library(int modules) {
    library lib;
    for (int i = 0; i < modules; ++i)
        lib.entries.push_back({.name = "M" + std::to_string(i + 1),
                               .object_date = pack_date(1990, 1, 1 + i % 28),
                               .code = {1, 2},
                               .externals = {{.name = "EXT", .uses = 1}}});
    return lib;
}

} // namespace fixture
