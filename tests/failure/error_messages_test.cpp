// The words of a failed write: the report's text where the code has one, the cause in words for
// the codes the hosts add, and the number only where nothing better is known.
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "failure/error_messages.hpp"
#include "host/dos_codes.hpp"

TEST(write_failure_words, text_then_cause_then_number) {
    struct {
        std::uint16_t code;
        std::string_view words;
    } cases[] = {
        {dos_code::disk_full, "Disk full"},
        {dos_code::access_denied, "File access denied"},
        {dos_code::file_too_large, "File too large"},
        {dos_code::name_too_long, "File name too long"},
        {dos_code::broken_pipe, "Broken pipe"},
        {dos_code::other_failure, "write failed (code 150)"},
    };
    for (auto [code, words] : cases)
        EXPECT_EQ(write_failure_words(code), words) << code;
}

TEST(write_failure_words, the_report_table_is_unchanged) {
    // The legacy report prints error_message's texts as they are: the hosts' codes add none there.
    for (std::uint16_t code :
         {dos_code::file_too_large, dos_code::name_too_long, dos_code::broken_pipe})
        EXPECT_TRUE(error_message(code).empty()) << code;
}
