#pragma once
#include <array>
#include <cstdint>

// The descriptor lengths that end the library: 0, and every value with the top bit set.
inline constexpr std::uint16_t end_mark = 0;

// The fixed part of a module entry, in file order. A SUM entry (work = 0) holds only the first five
// fields; the reader clears the record for every entry, so the others read 0 there.
struct module_descriptor {
    std::uint16_t des_length = 0;
    std::uint16_t pages = 0;
    std::uint16_t pagesize = 0;
    std::uint16_t last = 0;
    std::uint16_t work = 0;
    char name[12] = {'#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#', '#'}; // empty
    std::uint16_t entry_aux = 0;
    std::uint16_t entry = 0;
    std::uint16_t except_aux = 0;
    std::uint16_t except = 0;
    std::uint16_t appetit = 0;
    std::uint16_t offset = 0;
    std::uint16_t source_date = 0;
    std::uint16_t source_time = 0;
    std::uint8_t version_major = 0;
    std::uint8_t version_minor = 0;
    std::uint8_t compiler_id = 0;   // bits 7-5 of byte 40
    std::uint8_t release_major = 0; // bits 4-0 of byte 40
    std::uint8_t release_minor = 0;
    std::uint16_t nparams = 0;
};

inline constexpr std::uint16_t fixed_descriptor_length = 44;
inline constexpr std::uint16_t sum_descriptor_length = 10;

// The length of the code area: (pages - 1) * pagesize + last. Computed in 64 bits, where the
// 16-bit fields cannot overflow it.
inline std::int64_t code_length_of(const module_descriptor& d) {
    return (static_cast<std::int64_t>(d.pages) - 1) * d.pagesize + d.last;
}

// The parameter list of the current module: a count and up to 30 (param_code, param_size) pairs.
struct param_pair {
    std::uint16_t param_code = 0;
    std::uint16_t param_size = 0;
};
inline constexpr std::uint16_t max_params = 30;
struct param_table {
    std::uint16_t count = 0;
    std::array<param_pair, max_params> pairs{};
};
