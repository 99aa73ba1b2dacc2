// Names are 12 raw bytes: control bytes go out as they are, and the first '#' ends the name
// wherever it stands. Neither may shift the walk or stop the listing, in any mode.
#include <gtest/gtest.h>

#include "hostile_support.hpp"

namespace {

// Built from a range and not from a C string, so a 0x00 byte does not end the result.
std::string bytes_of(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The two uses given to the external are what the "external called   2 time(s)" line expects.
fixture::module_entry named(const std::string& name, const std::string& external_name) {
    return {.work = 1,
            .name = name,
            .raw_name = true,
            .params = {{5, 4}},
            .object_time = fixture::pack_time(8, 5),
            .code = {1, 2, 3},
            .externals = {{.name = external_name, .uses = 2}},
            .tail_count = 1};
}

fixture::module_entry after() {
    return {.work = 1, .name = "AFTER", .object_time = fixture::pack_time(9, 0)};
}

// What the module name and the external name must look like in each mode's lines.
void expect_names_shown(const fixture::library& lib, const std::string& name,
                        const std::string& external_name) {
    for (unsigned m = hostile::lookup; m <= hostile::detail; ++m) {
        SCOPED_TRACE(hostile::mode_names[m]);
        // A copy, since the image flag changes with the mode and `lib` is shared by all rounds of
        // the loop.
        fixture::library listed = lib;
        listed.image = m == hostile::image;
        const hostile::listing run = hostile::list_library(listed, m);
        EXPECT_TRUE(hostile::sound(run));
        // ASSERT leaves this function but not the test that called it; the remaining modes are
        // then not tried for this library.
        ASSERT_EQ(run.status, 0) << run.output;
        // The expected text goes straight on behind the name, so a name cut short must not be
        // padded to 12.
        if (m == hostile::detail) {
            EXPECT_TRUE(hostile::contains(run.output, "\r\n  1  " + name + "      1    512"));
            EXPECT_TRUE(hostile::contains(run.output, "\r\n  2  AFTER      1    512"));
        } else if (m == hostile::compiler) {
            EXPECT_TRUE(hostile::contains(run.output, "\r\n  1  PROGRAM   " + name + "  no id."));
        } else {
            EXPECT_TRUE(hostile::contains(run.output,
                                          "\r\n  1  PROGRAM   " + name + "  1900.00.00:00.00  "));
        }
        // Two searches, because the modes put different text between the number and the name.
        EXPECT_TRUE(hostile::contains(run.output, "\r\n  2  ") &&
                    hostile::contains(run.output, "AFTER"));
        if (m == hostile::all) {
            EXPECT_TRUE(hostile::contains(run.output, "\r\n               " + external_name +
                                                          "  external called   2 time(s)\r\n"));
        }
    }
}

TEST(hostile_names, control_bytes_are_written_as_they_are) {
    // Twelve bytes with no '#' (0x23) among them, as in the external name below, so both must come
    // out whole, line ends and NUL included.
    const std::string name =
        bytes_of({0x00, 0x01, 0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1A, 0x1B, 0x7F, 0xFF});
    const std::string external_name =
        bytes_of({0x0D, 0x0A, 0x0C, 0x00, 0x1A, 0x03, 0x1B, 0x5B, 0x32, 0x4A, 0x80, 0x9B});
    expect_names_shown({.entries = {named(name, external_name), after()}}, name, external_name);
}

TEST(hostile_names, the_first_hash_ends_the_name_in_every_position) {
    // At 0 both names are empty; at 11 the first eleven letters remain.
    for (std::size_t at = 0; at < 12; ++at) {
        SCOPED_TRACE("'#' at " + std::to_string(at));
        std::string name = "ABCDEFGHIJKL", external_name = "MNOPQRSTUVWX";
        name[at] = '#';
        external_name[at] = '#';
        // With '#' at 3 the entry holds "ABC#EFGHIJKL" and the listing must show "ABC".
        expect_names_shown({.entries = {named(name, external_name), after()}}, name.substr(0, at),
                           external_name.substr(0, at));
    }
}

TEST(hostile_names, a_control_byte_name_stands_in_the_too_many_parameters_message) {
    // The '#' stands at index 4, so four bytes are left: P, CR, LF and NUL. None of the X bytes
    // may follow them in the message.
    const std::string name =
        bytes_of({'P', 0x0D, 0x0A, 0x00, '#', 'X', 'X', 'X', 'X', 'X', 'X', 'X'});
    fixture::module_entry entry = named(name, "SUB");
    // One more than the 30 parameters PARAMS mode accepts, which brings up the message.
    entry.params.assign(31, {5, 4});
    const hostile::listing run = hostile::list_library({.entries = {entry}}, hostile::params);
    EXPECT_TRUE(hostile::sound(run));
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(
        hostile::contains(run.output, "too many parameters (31 in " + name.substr(0, 4) + "\r\n"))
        << run.output;
}

} // namespace
