#include "library/reader.hpp"

#include <cstring>

#include "failure/check_io.hpp"
#include "failure/key_service.hpp"
#include "failure/stop.hpp"
#include "text/format.hpp"

namespace {
constexpr std::uint16_t read_past_end_code = 100;
constexpr std::uint16_t skip_outside_file = 100;
constexpr std::uint16_t warn_des_length_above = 32000;
} // namespace

void open_file(reader_context& io, raw_file& file, std::string_view name) {
    file.open(io.host, name);
    check_io(io.host, io.failure, file);
    io.failure.open_files[io.failure.open_files.find_slot(nullptr)] = &file;
}

void close_file(reader_context& io, raw_file& file) {
    file.close(io.host);
    check_io(io.host, io.failure, file);
    int slot = io.failure.open_files.find_slot(&file);
    if (io.failure.open_files[slot] == &file) io.failure.open_files[slot] = nullptr;
}

void read_past_end(source_place where) { raise_fault(read_past_end_code, where); }

namespace {
std::uint16_t word_at(const unsigned char* bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// The fields behind des_length, from `bytes` laid out as in the file.
void decode_descriptor(const unsigned char* b, module_descriptor& d) {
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

// Reads the descriptor field by field, as the file gives it.
void read_descriptor_fields(reader_context& io, raw_file& file, module_descriptor& d) {
    d.pages = read_word(io, file);
    d.pagesize = read_word(io, file);
    d.last = read_word(io, file);
    d.work = read_word(io, file);
    if (d.work != 0) {
        read_name(io, file, d.name);
        d.entry_aux = read_word(io, file);
        d.entry = read_word(io, file);
        d.except_aux = read_word(io, file);
        d.except = read_word(io, file);
        d.appetit = read_word(io, file);
        d.offset = read_word(io, file);
        d.source_date = read_word(io, file);
        d.source_time = read_word(io, file);
        std::uint16_t version = read_word(io, file);
        d.version_major = static_cast<std::uint8_t>(version >> 8);
        d.version_minor = static_cast<std::uint8_t>(version & 0xFF);
        std::uint16_t compiler = read_word(io, file);
        d.compiler_id = static_cast<std::uint8_t>(compiler >> 13);
        d.release_major = static_cast<std::uint8_t>((compiler >> 8) & 0x1F);
        d.release_minor = static_cast<std::uint8_t>(compiler & 0xFF);
        d.nparams = read_word(io, file);
    }
}
} // namespace

void read_descriptor(reader_context& io, raw_file& file, module_descriptor& d) {
    static constexpr module_descriptor cleared{};
    d = cleared;
    if (file.at_end(io.host)) return;
    // A whole descriptor in the buffer is taken in one step; a short one is read field by field,
    // so the read that comes up short is the field's own.
    if (const unsigned char* bytes = file.peek(io.host, fixed_descriptor_length)) {
        d.des_length = word_at(bytes, 0);
        if (d.des_length == 0 || d.des_length > 0x7FFF) {
            d.des_length = end_mark;
            file.consume(2);
            return;
        }
        decode_descriptor(bytes, d);
        file.consume(d.work == 0 ? sum_descriptor_length : fixed_descriptor_length);
    } else {
        d.des_length = read_word(io, file);
        if (d.des_length == 0 || d.des_length > 0x7FFF) d.des_length = end_mark;
        if (d.des_length == end_mark) return;
        read_descriptor_fields(io, file, d);
    }
    if (d.des_length > warn_des_length_above) {
        console_output& out = io.host.out;
        out.put("!  descriptor length : ");
        out.put(int_text(d.des_length));
        out.put("   ");
        if (d.work != 0) out.put(name_text(d.name));
        out.line_end();
        out.put("press any to continue ");
        read_key(io.host);
        out.line_end();
    }
}

void skip_bytes_checked(reader_context& io, raw_file& file, std::int64_t count) {
    std::int64_t pos = file.position(io.host);
    check_io(io.host, io.failure, file);
    std::int64_t size = file.size(io.host);
    if (size < 0 && !io.host.pending.is_set()) {
        // A stream has no size to test against: it moves forward by reading, and a skip past
        // its end is found when the bytes run out, with the same stop as for a file.
        if (count < 0 || !file.skip_forward(io.host, count)) stop_program(skip_outside_file);
        check_io(io.host, io.failure, file);
        return;
    }
    // A size the host could not give leaves its code pending for the check after the move.
    if (size >= 0 && !io.host.pending.is_set() && (count > size - pos || count < -pos))
        stop_program(skip_outside_file);
    file.seek(io.host, pos + count);
    check_io(io.host, io.failure, file);
}

std::int64_t file_position(reader_context& io, raw_file& file) {
    std::int64_t pos = file.position(io.host);
    check_io(io.host, io.failure, file);
    return pos;
}

void set_position(reader_context& io, raw_file& file, std::int64_t where) {
    file.seek(io.host, where);
    check_io(io.host, io.failure, file);
}
