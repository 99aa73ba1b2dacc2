// Every place that can raise a run-time fault keeps the address it has: scripts and users compare
// fault reports across versions, so an address may only change on purpose, here.
#include <gtest/gtest.h>

#include "failure/fault_place.hpp"

namespace {

TEST(fault_place, every_place_has_its_fixed_address) {
    struct {
        fault_place place;
        error_address address;
    } cases[] = {
        {fault_place::descriptor, {0x0003, 0x0114}},
        {fault_place::param_list, {0x0003, 0x01A2}},
        {fault_place::object_stamp, {0x0003, 0x0230}},
        {fault_place::code_area, {0x0003, 0x02C6}},
        {fault_place::ext_count, {0x0003, 0x0352}},
        {fault_place::external_record, {0x0003, 0x03E8}},
        {fault_place::tail_count, {0x0003, 0x047A}},
        {fault_place::param_node, {0x0005, 0x0032}},
        {fault_place::param_file_nesting, {0x0006, 0x0051}},
        {fault_place::start_heap, {0x0001, 0x0010}},
        {fault_place::main_heap, {0x0007, 0x0050}},
        {fault_place::report_piece, {0x0002, 0x0021}},
    };
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(fault_place::count))
        << "a new place gets its row here";
    for (const auto& c : cases) {
        EXPECT_EQ(address_of(c.place), c.address) << static_cast<int>(c.place);
        EXPECT_FALSE(address_of(c.place).none());
    }
}

TEST(fault_place, no_two_places_share_an_address) {
    for (std::size_t i = 0; i < fault_addresses.size(); ++i)
        for (std::size_t j = i + 1; j < fault_addresses.size(); ++j)
            EXPECT_NE(fault_addresses[i], fault_addresses[j]) << i << " " << j;
}

} // namespace
