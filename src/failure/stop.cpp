#include "failure/stop.hpp"

#include <string_view>

namespace {
// The source units that can raise a fault, numbered from 1. A unit not listed gets the number
// behind the last one.
constexpr std::string_view units[] = {
    "failure/stop.cpp",           "failure/report_runtime_error.cpp", "library/reader.cpp",
    "listing/detail_listing.cpp", "params/param_list.cpp",            "params/param_file.cpp",
    "driver/run_program.cpp",     "listing/list_library.cpp",         "listing/module_line.cpp",
    "listing/externals.cpp",      "listing/param_listing.cpp",
};

std::uint16_t unit_number(std::string_view file) {
    for (std::uint16_t i = 0; i < std::size(units); ++i) {
        std::string_view unit = units[i];
        if (file.size() >= unit.size() && file.substr(file.size() - unit.size()) == unit)
            return static_cast<std::uint16_t>(i + 1);
    }
    return static_cast<std::uint16_t>(std::size(units) + 1);
}
} // namespace

error_address address_of(const source_place& where) {
    return {unit_number(where.file), static_cast<std::uint16_t>(where.line)};
}

void stop_program(std::uint16_t exit_code) {
    throw program_stop{static_cast<std::int16_t>(exit_code), {}};
}

void raise_fault(std::uint16_t code, source_place where) {
    throw program_stop{static_cast<std::int16_t>(code), address_of(where)};
}
