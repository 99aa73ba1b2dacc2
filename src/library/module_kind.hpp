#pragma once
#include <cstdint>
#include <string_view>

// The kinds of module entry, by their work word. Any other value has no kind word.
inline constexpr std::uint16_t work_sum = 0;
inline constexpr std::uint16_t work_program = 1;
inline constexpr std::uint16_t work_data = 6;

// A SUM entry's descriptor holds only its first five words, up to and with the work word.
constexpr bool is_sum(std::uint16_t work) {
    return work == work_sum;
}

inline constexpr std::string_view kind_names[] = {"SUM",       "PROGRAM",  "PROCEDURE", "FUNCTION",
                                                  "PROCEDURE", "FUNCTION", "DATA"};
inline std::string_view kind_name(std::uint16_t work) {
    return work < std::size(kind_names) ? kind_names[work] : std::string_view{};
}

// The compiler or package named by the three compiler bits, by the bits' value.
inline constexpr std::string_view compiler_names[] = {"no id.", "KD0341", "KD0344", "KD0343",
                                                      "KD0351", "KD0354", "pack 6", "pack 7"};
inline unsigned compiler_bits(std::uint8_t compiler_id) {
    return compiler_id & 7u;
}
inline std::string_view compiler_name(std::uint8_t compiler_id) {
    return compiler_names[compiler_bits(compiler_id)];
}

// The time mark of a valid object time: bits 15 to 11 of the word.
inline constexpr std::uint16_t valid_time_mark = 10;
inline std::uint16_t time_mark_of(std::uint16_t object_time) {
    return object_time >> 11;
}
