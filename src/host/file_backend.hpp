#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The date and time of a file's last change, in local time.
struct file_stamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// What tells one state of a regular file from another: its size and the time of its last change,
// as finely as the host keeps it. A stream has none (size -1).
struct file_version {
    std::int64_t size = -1;
    std::int64_t modified_ns = 0;
    bool operator==(const file_version&) const = default;
};

// One open file as the operating system gives it: unbuffered reads, repositioning, size, close.
// Each operation returns 0 or the DOS error code of its failure through `error`.
class file_backend {
  public:
    virtual ~file_backend() = default;
    virtual std::size_t read_some(char* into, std::size_t count, std::uint16_t& error) = 0;
    // The size in bytes; a stream whose size cannot be known answers -1.
    virtual std::int64_t size(std::uint16_t& error) = 0;
    // Moves the next read to `position`. A stream can only move forward.
    virtual void seek(std::int64_t position, std::int64_t current, std::uint16_t& error) = 0;
    virtual file_stamp stamp(std::uint16_t& error) = 0;
    // The file's version now; a host that cannot tell answers none, and nothing is compared.
    virtual file_version version(std::uint16_t& error) {
        (void)error;
        return {};
    }
    virtual std::uint16_t close() = 0;

    // A file with a size (not a stream) whose bytes can be read in place instead of copied:
    // `length` bytes from `offset` (a multiple of map_granularity) mapped for reading, or nullptr
    // when they cannot be (and the file is read as before). Every mapping is given back with unmap
    // before the file is closed. A file that is cut while mapped shows zeros behind its new end
    // instead of ending the program; whoever reads it must check the size again before trusting the
    // bytes.
    virtual std::size_t map_granularity() const { return 0; } // 0: the file is never mapped
    virtual const unsigned char* map(std::int64_t offset, std::size_t length) {
        (void)offset;
        (void)length;
        return nullptr;
    }
    virtual void unmap(const unsigned char* bytes, std::size_t length) {
        (void)bytes;
        (void)length;
    }

  protected:
    // Moves a stream forward by reading and dropping `count` bytes; the bytes behind its end are
    // simply not there, and the next read finds the end.
    void read_forward(std::int64_t count, std::uint16_t& error);
};

// The file system behind DOS names: the one way the program reaches files.
class file_system {
  public:
    virtual ~file_system() = default;
    // Opens an existing file for reading; the empty name is standard input. A directory is refused.
    virtual std::unique_ptr<file_backend> open(std::string_view dos_name, std::uint16_t& error) = 0;
    // The full path of a DOS name as the report heading shows it.
    virtual std::string full_path(std::string_view dos_name) = 0;
};
