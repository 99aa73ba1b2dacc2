#pragma once
#include <cstdint>
#include <string_view>

// A param_code packs the parameter's kind and type class: up to 100 the kind is code mod 4 (0 to
// 3) and the class code div 4; above it the kind is code mod 4 + 4 (4 to 7) and the class
// (code - 100) div 4. Valid classes are 1 to 11.
struct decoded_param {
    unsigned kind = 0;
    unsigned param_class = 0;
};

// The two halves are told apart without a branch: the codes of a list mix them at random. 100 is
// a multiple of 4, so the kind's low bits are the code's own in both.
inline decoded_param decode_param(std::uint16_t code) {
    constexpr unsigned kind_split = 100;
    unsigned high = code > kind_split ? 1u : 0u;
    return {code % 4u + 4u * high, (code - kind_split * high) / 4u};
}

// The names of the eight kinds and the eleven classes, each padded to the width of its column.
inline constexpr std::string_view param_kind_text[] = {"*      ", "var    ", "value  ", "result ",
                                                       "**     ", "shared ", "inspect", "***    "};
inline constexpr std::string_view param_class_text[] = {
    "pointer  ", "mailbox  ", "reference", "process  ", "pool     ", "sys rec. ",
    "sys array", "simple   ", "class_9  ", "chain    ", "class_11 "};
// A class outside the table is named by this and its number.
inline constexpr std::string_view param_class_prefix = "class_";
