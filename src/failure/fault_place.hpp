#pragma once
#include <array>
#include <cstdint>

#include "failure/error_address.hpp"

// Every place in the program that can raise a run-time fault. Each has a fixed code address in
// the table below, so the "SSSS:OOOO" of a fault report names the place and does not move when
// the code around it is edited. The segment part is the unit the place belongs to.
enum class fault_place : std::uint8_t {
    // the reader of library files
    descriptor,      // a descriptor's fields
    param_list,      // a module's parameter pairs
    object_stamp,    // the object date and time at the start of the code area
    code_area,       // the code bytes that DETAIL dumps
    ext_count,       // the count of external records
    external_record, // an external record's name, parameter count and use count
    tail_count,      // the count of trailing records
    // the parameter store
    param_node,         // a parameter that finds no room in the store
    param_file_nesting, // a parameter file named by one nested too deep already
    // the start of the program
    start_heap, // memory for the host or the argument list, before the main program runs
    // the main program
    main_heap, // memory the host could not give while the main program ran
    // the fault report itself
    report_piece, // a piece of the report that could not be written
    count
};

inline constexpr std::array<error_address, static_cast<std::size_t>(fault_place::count)>
    fault_addresses = {{
        {0x0003, 0x0114}, // descriptor
        {0x0003, 0x01A2}, // param_list
        {0x0003, 0x0230}, // object_stamp
        {0x0003, 0x02C6}, // code_area
        {0x0003, 0x0352}, // ext_count
        {0x0003, 0x03E8}, // external_record
        {0x0003, 0x047A}, // tail_count
        {0x0005, 0x0032}, // param_node
        {0x0006, 0x0051}, // param_file_nesting
        {0x0001, 0x0010}, // start_heap
        {0x0007, 0x0050}, // main_heap
        {0x0002, 0x0021}, // report_piece
    }};

constexpr error_address address_of(fault_place where) {
    return fault_addresses[static_cast<std::size_t>(where)];
}
