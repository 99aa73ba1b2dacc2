#pragma once
#include <cstdint>

// The DOS codes the hosts give for failed operations, named once. The codes from 150 on have no
// text of their own: they tell apart host failures that DOS had no code for.
namespace dos_code {
inline constexpr std::uint16_t file_not_found = 2;
inline constexpr std::uint16_t path_not_found = 3;
inline constexpr std::uint16_t too_many_open_files = 4;
inline constexpr std::uint16_t access_denied = 5;
inline constexpr std::uint16_t invalid_handle = 6;
inline constexpr std::uint16_t not_enough_memory = 8;
inline constexpr std::uint16_t invalid_access = 12;
inline constexpr std::uint16_t write_protected = 19;
inline constexpr std::uint16_t not_ready = 21;
inline constexpr std::uint16_t read_fault = 30;
inline constexpr std::uint16_t disk_full = 101;
inline constexpr std::uint16_t file_not_open = 103;
inline constexpr std::uint16_t other_failure = 150;
inline constexpr std::uint16_t name_too_long = 153;
inline constexpr std::uint16_t too_many_links = 154;
inline constexpr std::uint16_t invalid_argument = 155;
inline constexpr std::uint16_t not_seekable = 156;
inline constexpr std::uint16_t value_overflow = 157;
inline constexpr std::uint16_t file_too_large = 158;
inline constexpr std::uint16_t broken_pipe = 159;
} // namespace dos_code
