#pragma once
// Runs the whole program on a library built in a fresh directory and splits its report into the
// title and the body, so each test states only the lines it is about.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "library_builder.hpp"

namespace listing_test {

inline constexpr std::string_view lookup_heading =
    " nr  kind      name          source date       object date      version  bytes";
inline constexpr std::string_view compiler_heading =
    " nr  kind      name         compiler release   object date      version  bytes";
inline constexpr std::string_view detail_heading =
    " nr  name          pages  psize  lastp     entry    except   appetit offset ";
inline constexpr std::string_view dump_heading =
    "    addr    code                              code";
// A dump's own page break: the form feed and the alternate heading on one line.
inline constexpr std::string_view dump_break =
    "\f     addr    code                                code";

struct listing_run {
    int status = 0;
    std::string output; // every byte written
    std::string title;  // the "--   RIZIZAZI" line
    std::string body;   // everything behind the title and its empty line
    int key_waits = 0;
};

// Lists `bytes` as lib.p22 with the option argument `options` (the banner is switched off),
// keys taken from `keys`.
listing_run run_listing(const std::vector<std::uint8_t>& bytes, std::string_view options,
                        std::string keys = {});
listing_run run_listing(const fixture::library& lib, std::string_view options,
                        std::string keys = {});

// Each line followed by CR LF.
std::string crlf(std::initializer_list<std::string_view> lines);
std::string crlf(const std::vector<std::string>& lines);

// The top of the first page: the column heading and the empty line.
std::string first_page(std::string_view heading = lookup_heading);
// The top of every later page: the form feed line, the column heading and the empty line.
std::string next_page(std::string_view heading = lookup_heading);

// A named module of the given kind whose columns are easy to read: source 1992-10-16 14:30,
// object 1992-10-17 09:05, version 1.0, no code bytes behind the two date words.
fixture::module_entry module(std::string name, std::uint16_t work = 1);
// A SUM entry: object 1992-10-17 09:05, no code bytes.
fixture::module_entry sum_entry();

// The module line of module(name, work) listed as number nr in LOOKUP mode, with its size.
std::string module_line(int nr, std::string_view kind, std::string_view name, int size);
// `n` right-aligned in `width`.
std::string right(long long n, std::size_t width);

} // namespace listing_test
