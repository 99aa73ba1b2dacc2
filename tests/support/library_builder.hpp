#pragma once
// Writes MQ7410 object libraries and crosslinked image files from readable descriptions, so a
// test fixture shows what it holds instead of a hex blob.
//
// All words are written big-endian. One module entry is laid out as
//
//   descriptor   des_length, pages, pagesize, last, work; unless work is 0 (SUM) also name (12),
//                entry_aux, entry, except_aux, except, appetit, offset, source_date, source_time,
//                version (major high byte, minor low byte), compiler byte (compiler_id in bits
//                7-5, release_major in bits 4-0), release_minor byte, nparams, the parameter
//                pairs (code, size), then zero bytes up to des_length
//   code area    object_date, object_time, the code bytes
//   externals    (object library only) ext_count; per external its name (12), nparams word,
//                4 * nparams zero bytes, uses word, 4 * uses zero bytes; then tail_count and
//                8 * tail_count zero bytes
//
// Every count and length word has a default that matches what is written, and an override that
// changes only the word, never the bytes that follow. That is how damaged files are made:
//   - des_length below the natural descriptor length (44 + 4 * params.size(), or 10 for a SUM
//     entry) is written as given, but the whole natural descriptor still follows; a des_length
//     above it is filled up with zero bytes;
//   - pages, pagesize and last overrides go into the descriptor as given, and the code area is
//     still exactly object_date, object_time and the code bytes, whatever code length the three
//     words describe;
//   - nparams, ext_count and an external's nparams_written / uses_written replace the count word
//     only; the records written follow params, externals, nparams and uses.
// Field values are written as they are; nothing is checked, so tests can build any file.
// Every member has a default initializer, so designated initializers may leave any of them out
// without a missing-initializer warning.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

struct param_pair {
    std::uint16_t code = 0;
    std::uint16_t size = 0;
};

struct external {
    // Written as 12 bytes: the text, then '#' padding (a 12-char name has none); a longer name is
    // cut to its first 12 bytes.
    std::string name{};
    std::uint16_t nparams = 0; // nparams 4-byte zero records follow the count word
    std::uint16_t uses = 0;    // uses 4-byte zero records follow the count word
    // Replace the count word only; the records still follow nparams and uses.
    std::optional<std::uint16_t> nparams_written{}, uses_written{};
};

struct module_entry {
    std::uint16_t work = 1; // 0 SUM ... 6 DATA; a SUM entry writes only the 10-byte descriptor
    // 12 bytes on disk, '#'-padded, cut to 12; the bytes are taken as they are (control bytes and
    // '#' included).
    std::string name{};
    bool raw_name = false; // true: exactly the first 12 bytes of name, NUL-padded, no '#'
    std::uint16_t entry_aux = 0, entry = 0, except_aux = 0, except = 0, appetit = 0, offset = 0;
    std::uint16_t source_date = 0, source_time = 0;
    std::uint8_t version_major = 1, version_minor = 0;
    // compiler_id 0..7 goes into bits 7-5, release_major 0..31 into bits 4-0 of descriptor byte
    // 40; higher bits of either are dropped.
    std::uint8_t compiler_id = 0, release_major = 0, release_minor = 0;
    std::vector<param_pair> params{};
    std::optional<std::uint16_t> nparams{};    // count word; default params.size()
    std::optional<std::uint16_t> des_length{}; // default the natural descriptor length, see above
    std::uint16_t object_date = 0, object_time = 0; // first two words of the code area
    std::vector<std::uint8_t> code{};               // code bytes behind the two words
    // Default: pagesize 512, and pages and last such that (pages - 1) * pagesize + last equals
    // 4 + code.size() with last in 1..pagesize. An override of one of the three is used in the
    // computation of the others that are left at their default.
    std::optional<std::uint16_t> pages{}, pagesize{}, last{};
    std::vector<external> externals{};
    std::optional<std::uint16_t> ext_count{}; // count word; default externals.size()
    std::uint16_t tail_count = 0; // tail_count 8-byte zero records follow the count word
};

struct library {
    std::vector<module_entry> entries{};
    bool image = false; // crosslinked image: no externals section behind the code areas
    // If set, one more word after the last entry (0 or 0x8000, say).
    std::optional<std::uint16_t> end_mark{};
    // Bytes written behind the end mark, which no walk of the entries reads.
    std::vector<std::uint8_t> behind_end_mark{};
};

// The three code-area words of the descriptor as they are written, defaults resolved.
struct code_geometry {
    std::uint16_t pages = 0, pagesize = 0, last = 0;
};

// (year - 1900) << 9 | month << 5 | day, each field cut to its width (7, 4 and 5 bits).
std::uint16_t pack_date(int year, int month, int day);
// mark << 11 | hour << 6 | minute, each field cut to its width (5, 5 and 6 bits).
std::uint16_t pack_time(int hour, int minute, int mark = 10);

code_geometry geometry(const module_entry& e);
// (pages - 1) * pagesize + last of the written words, in signed 32-bit arithmetic as a reader
// computes it.
std::int32_t code_length(const module_entry& e);
// The des_length word as written.
std::uint16_t descriptor_length(const module_entry& e);

// Appends a big-endian word, for tests that add bytes of their own to a built file.
void put_word(std::vector<std::uint8_t>& out, std::uint16_t value);

std::vector<std::uint8_t> entry_bytes(const module_entry& e, bool image);
std::vector<std::uint8_t> library_bytes(const library& lib);
// The byte position at which each entry of the built file starts.
std::vector<std::int64_t> entry_starts(const library& lib);
// Writes the bytes to path, replacing the file; throws std::runtime_error when that fails.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void write_library(const std::filesystem::path& path, const library& lib);
// A library of `modules` small modules M1, M2, ..., each with one external EXT.
library small_library(int modules);

} // namespace fixture
