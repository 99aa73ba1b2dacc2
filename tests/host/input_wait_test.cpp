// The wait before a read of a stream that may block: looks at the stream with a pause between
// them, and a break request asked before every look.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/break_flag.hpp"
#include "host/windows/input_wait.hpp"

namespace {

struct wait_case {
    std::string what;
    std::vector<stream_look> looks; // what each look finds, in turn
    int break_after_pauses;         // the pause after which a break is requested; -1: none
    wait_outcome outcome;
    int looks_made;
    int pauses_made;
};

TEST(wait_for_input, looks_until_the_stream_has_input_ends_or_a_break_comes) {
    using enum stream_look;
    const wait_case cases[] = {
        {"input at once", {read_now}, -1, wait_outcome::input, 1, 0},
        {"input after three empty looks",
         {nothing_yet, nothing_yet, nothing_yet, read_now},
         -1,
         wait_outcome::input,
         4,
         3},
        {"the writer goes while it is waited for",
         {nothing_yet, ended},
         -1,
         wait_outcome::end_of_input,
         2,
         1},
        {"a break before the first look", {read_now}, 0, wait_outcome::break_requested, 0, 0},
        {"a break during the second pause ends the wait before another look",
         {nothing_yet, nothing_yet, read_now},
         2,
         wait_outcome::break_requested,
         2,
         2},
    };
    for (const wait_case& c : cases) {
        break_requested.store(c.break_after_pauses == 0);
        std::size_t looks = 0;
        int pauses = 0;
        wait_outcome outcome = wait_for_input(
            [&] {
                // Past the cases' own looks the stream never has anything.
                return looks < c.looks.size() ? c.looks[looks++] : (++looks, nothing_yet);
            },
            [&] {
                ++pauses;
                if (pauses == c.break_after_pauses) break_requested.store(true);
                if (pauses == 100) {
                    ADD_FAILURE() << c.what << ": the wait does not end";
                    break_requested.store(true);
                }
            });
        break_requested.store(false);
        EXPECT_EQ(outcome, c.outcome) << c.what;
        EXPECT_EQ(static_cast<int>(looks), c.looks_made) << c.what;
        EXPECT_EQ(pauses, c.pauses_made) << c.what;
    }
}

} // namespace
