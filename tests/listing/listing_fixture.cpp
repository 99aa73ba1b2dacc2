/*
 * Runs the program in process on a library written to a temporary directory and cuts the captured
 * report behind its title line, so that tests compare the body alone. Both run_listing overloads
 * end in the one that takes bytes. The other functions build entries with fixed dates and the text
 * expected for them, so the dates in module() and in module_line() have to change together.
 */
#include "listing_fixture.hpp"

#include <gtest/gtest.h>

#include "run_in_process.hpp"

namespace listing_test {

listing_run run_listing(const std::vector<std::uint8_t>& bytes, std::string_view options,
                        std::string keys) {
    fixture::temp_dir dir;
    dir.write("lib.p22", bytes);
    fixture::run_options run;
    run.keys = std::move(keys);
    auto result = fixture::run_in_process({"lib.p22", std::string(options) + "/q"}, run);
    listing_run out;
    out.status = result.status;
    out.output = result.output;
    out.key_waits = result.key_waits;
    // Without the banner the report opens with two empty lines, the title and one empty line.
    constexpr std::string_view opening = "\r\n\r\n";
    // These checks record a failure without stopping the test. The caller then gets status, output
    // and key waits, but an empty title or body.
    if (out.output.compare(0, opening.size(), opening) != 0) {
        ADD_FAILURE() << "the report does not open with two empty lines: " << out.output;
        return out;
    }
    std::size_t title_end = out.output.find("\r\n", opening.size());
    // The four characters are the title's own line end and the empty line. Output cut short there
    // compares unequal and is reported too.
    if (title_end == std::string::npos || out.output.compare(title_end, 4, "\r\n\r\n") != 0) {
        ADD_FAILURE() << "no title line followed by an empty line: " << out.output;
        return out;
    }
    out.title = out.output.substr(opening.size(), title_end - opening.size());
    out.body = out.output.substr(title_end + 4);
    return out;
}

listing_run run_listing(const fixture::library& lib, std::string_view options, std::string keys) {
    return run_listing(fixture::library_bytes(lib), options, std::move(keys));
}

std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string first_page(std::string_view heading) {
    return crlf({heading, ""});
}

std::string next_page(std::string_view heading) {
    // An empty heading leaves the form feed line and one empty line.
    return heading.empty() ? crlf({"\f", ""}) : crlf({"\f", heading, ""});
}

fixture::module_entry module(std::string name, std::uint16_t work) {
    fixture::module_entry e;
    e.work = work;
    e.name = std::move(name);
    e.source_date = fixture::pack_date(1992, 10, 16);
    e.source_time = fixture::pack_time(14, 30);
    e.object_date = fixture::pack_date(1992, 10, 17);
    e.object_time = fixture::pack_time(9, 5);
    return e;
}

fixture::module_entry sum_entry() {
    fixture::module_entry e;
    e.work = 0;
    e.object_date = fixture::pack_date(1992, 10, 17);
    e.object_time = fixture::pack_time(9, 5);
    return e;
}

std::string right(long long n, std::size_t width) {
    std::string digits = std::to_string(n);
    // A number wider than the column comes back whole, never cut: right(1072, 3) is "1072".
    return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

// Fits only entries that keep the dates and version module() gives them. The name is not padded,
// so a shorter name moves the later columns left.
std::string module_line(int nr, std::string_view kind, std::string_view name, int size) {
    return right(nr, 3) + "  " + std::string(kind) + std::string(name) +
           "  1992.10.16:14.30  1992.10.17:09.05   1.0  " + right(size, 7);
}

} // namespace listing_test
