#pragma once
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "failure/failure_state.hpp"
#include "host/host_context.hpp"
#include "host_files.hpp"
#include "params/param_store.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace fixture {

// The support unit's parameter store on the real file system of the current directory, without
// the rest of the program, so a test can look at the stored list itself.
class params_harness {
  public:
    params_harness() : host(std::make_unique<host_context>(files, sink, keys)) {}

    // Files each text as collect_params files a command-line argument.
    void file(const std::vector<std::string>& texts) {
        param_context ctx{*host, failure, store};
        for (const std::string& text : texts)
            classify_param(ctx, text);
    }

    // The stored file parameters, numbers 1 to count.
    std::vector<std::string> stored() {
        std::vector<std::string> texts;
        for (std::uint16_t n = 1; n <= store.list.count; ++n)
            texts.emplace_back(get_param(store.list, n));
        return texts;
    }

    host_file_system files;
    string_sink sink;
    string_keys keys;
    std::unique_ptr<host_context> host;
    failure_state failure;
    param_store store;
};

// The report of a fault raised while the support unit collects: its caller line, the fault line
// with its address, the end line; no main-program caller line and no "Runtime error " line follow.
inline void expect_support_report(const run_result& result, int code, std::string_view text) {
    EXPECT_EQ(result.status, code);
    std::regex report("!  error  in tormunit. \r\n"
                      "\\*\\*\\* Runtime error \\( " +
                      std::to_string(code) + "\\): " + std::string(text) +
                      ",  called from [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                      " Program terminated\\.\r\n");
    EXPECT_TRUE(std::regex_match(result.output, report)) << result.output;
}

} // namespace fixture
