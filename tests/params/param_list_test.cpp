/*
 * Checks the numbered lookup in a parameter list directly, and the room for stored texts through
 * whole program runs. Each lookup sequence gets a fresh list and sends its requests to that one
 * list, because an answer may depend on where the request before left the cursor. The capacity
 * test fills the store from arguments first, then from a parameter file.
 */
#include <gtest/gtest.h>

#include "library_builder.hpp"
#include "params/param_list.hpp"
#include "params_harness.hpp"

namespace {

param_list list_of(std::initializer_list<std::string_view> texts) {
    param_list list;
    for (std::string_view text : texts)
        append_param(list, text);
    return list;
}

TEST(params_get_param, hands_out_texts_in_any_order_and_empty_beyond_the_count) {
    struct request {
        std::uint16_t n;
        std::string_view text;
    };
    // Number 0, in the last sequence, gives the first text just as number 1 does.
    const std::vector<std::vector<request>> sequences = {
        {{1, "one"}, {2, "two"}, {3, "three"}, {4, ""}},
        {{3, "three"}, {1, "one"}, {2, "two"}, {2, "two"}},
        // Past the end the cursor stays there; a smaller number starts again at the first node.
        {{9, ""}, {3, "three"}, {4, ""}, {2, "two"}, {65535, ""}, {1, "one"}},
        {{2, "two"}, {0, "one"}},
    };
    for (const auto& sequence : sequences) {
        param_list list = list_of({"one", "two", "three"});
        for (auto [n, text] : sequence)
            EXPECT_EQ(get_param(list, n), text) << n;
    }
    // With no first node, even number 1 must give the empty text.
    param_list empty;
    EXPECT_EQ(empty.count, 0);
    EXPECT_EQ(get_param(empty, 1), "");
    EXPECT_EQ(get_param(empty, 2), "");
}

TEST(params_store, the_49th_file_parameter_ends_the_run_with_fault_203) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "demo.p22", {{{.name = "MAIN"}}});
    // "demo" and x2 to x48 make exactly 48 stored texts, the most that still ends with status 0.
    std::vector<std::string> arguments{"demo"};
    for (int i = 2; i <= 48; ++i)
        arguments.push_back("x" + std::to_string(i));
    // Options and "=" arguments take no room in the store.
    arguments.insert(arguments.end(), {"/q", "=a", "=b"});
    auto fits = fixture::run_in_process(arguments);
    EXPECT_EQ(fits.status, 0) << fits.output;

    arguments.push_back("x49");
    auto first = fixture::run_in_process(arguments);
    fixture::expect_support_report(first, 203, "Heap overflow");
    // The address names the place in the source, the same in every run.
    EXPECT_EQ(fixture::run_in_process(arguments).output, first.output);

    // Tokens from a file meet the same limit, though the command line has only one argument.
    std::string tokens;
    for (int i = 1; i <= 49; ++i)
        tokens += "t" + std::to_string(i) + "\n";
    dir.write("many", tokens);
    fixture::expect_support_report(fixture::run_in_process({"paramin-many"}), 203, "Heap overflow");
}

} // namespace
