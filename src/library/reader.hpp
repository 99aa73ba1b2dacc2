#pragma once
#include <cstdint>
#include <string_view>

#include "failure/check_io.hpp"
#include "failure/failure_state.hpp"
#include "failure/stop.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"
#include "library/module_descriptor.hpp"

// The reader of library and image files. Every operation either succeeds or ends the program: a
// failed operation through the I/O check, a read that comes up short with run-time error 100, a
// skip out of the file with exit code 100.
struct reader_context {
    host_context& host;
    failure_state& failure;
};

// Opens an existing file for reading (the empty name is standard input) and registers it.
void open_file(reader_context& io, raw_file& file, std::string_view name);
// Closes a file and takes it out of the table.
void close_file(reader_context& io, raw_file& file);

// The run-time fault of a read that came up short, raised at the place of the read.
[[noreturn]] void read_past_end(source_place where);

// The next big-endian word. A short read is the fault of the caller's read, at its place.
inline std::uint16_t read_word(reader_context& io, raw_file& file,
                               source_place where = source_place::current()) {
    unsigned char bytes[2];
    std::size_t got = file.read(io.host, reinterpret_cast<char*>(bytes), 2);
    check_io(io.host, io.failure, file);
    if (got < 2) read_past_end(where);
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}
// The next 12 bytes, unchanged.
inline void read_name(reader_context& io, raw_file& file, char (&name)[12],
                      source_place where = source_place::current()) {
    std::size_t got = file.read(io.host, name, 12);
    check_io(io.host, io.failure, file);
    if (got < 12) read_past_end(where);
}
// One descriptor; at the end of the library des_length is end_mark. A descriptor length from 32001
// to 32767 is reported and waits for a key, then the entry is read like any other.
void read_descriptor(reader_context& io, raw_file& file, module_descriptor& descriptor);
// Moves the position by `count` bytes within the file; a move outside it stops with exit code 100.
void skip_bytes_checked(reader_context& io, raw_file& file, std::int64_t count);
inline void skip_bytes(reader_context& io, raw_file& file, std::int64_t count) {
    if (!file.skip_in_buffer(io.host, count)) skip_bytes_checked(io, file, count);
}
// The current position, checked.
std::int64_t file_position(reader_context& io, raw_file& file);
// Sets the position, checked.
void set_position(reader_context& io, raw_file& file, std::int64_t where);
