// The report reshaped for a screen: the same bytes come out however the report is cut into writes.
#include <gtest/gtest.h>

#include <string>

#include "driver/cli/report_filter.hpp"
#include "support/test_console.hpp"

namespace {
// Cuts the report into writes of `piece` bytes, the last one shorter; `piece` must not be 0, or
// the loop would not end. finish() comes before the text is read, so that a final "\r" still
// waiting for its "\n" is written.
std::string filtered(const std::string& report, report_filter::choice how, std::size_t piece) {
    fixture::string_sink sink;
    report_filter filter(sink, how);
    for (std::size_t at = 0; at < report.size(); at += piece)
        filter.write_all(report.data() + at, std::min(piece, report.size() - at));
    filter.finish();
    return sink.text;
}

TEST(report_filter, page_breaks_and_line_ends_in_pieces_of_any_size) {
    // One form feed stands on a line of its own and one behind text; only the first is a page
    // break that no_pages removes. The number in a case is how many lines go with it: 2 drops the
    // heading and its blank line, 1 keeps the blank line. The lone "\r" at the end stays in every
    // case.
    const std::string report = "title\r\n\r\n heading\r\n\r\n  1  A\r\n\f\r\n heading\r\n\r\n"
                               "  2  B\f\r\n\r\nprompt \r";
    struct {
        report_filter::choice how;
        std::string want;
    } cases[] = {
        {{true, false, 2}, "title\n\n heading\n\n  1  A\n\f\n heading\n\n  2  B\f\n\nprompt \r"},
        {{false, true, 2}, "title\r\n\r\n heading\r\n\r\n  1  A\r\n  2  B\f\r\n\r\nprompt \r"},
        {{true, true, 2}, "title\n\n heading\n\n  1  A\n  2  B\f\n\nprompt \r"},
        {{true, true, 1}, "title\n\n heading\n\n  1  A\n\n  2  B\f\n\nprompt \r"},
        {{false, false, 2}, report},
    };
    for (const auto& c : cases)
        for (std::size_t piece : {1u, 2u, 3u, 7u, 1000u})
            EXPECT_EQ(filtered(report, c.how, piece), c.want)
                << c.how.lf << c.how.no_pages << " in pieces of " << piece;
}
} // namespace
