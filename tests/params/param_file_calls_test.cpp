// A parameter file whose system calls fail, on the POSIX host: a failed read ends the file where
// it stands, and a failed close changes nothing.
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "injected_calls.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"

namespace {

TEST(params_read_param_file, a_failed_read_ends_the_file_and_a_failed_close_is_ignored) {
    fixture::temp_dir dir;
    fixture::write_library(dir.path() / "mylib.p22", {{{.name = "MAIN"}}});
    // Each read gives one byte; the 4th, behind "/a" and its line end, fails. The parameter file
    // is the first file opened, and so the first closed.
    dir.write("list", "/a\n/q");
    struct {
        std::optional<fixture::call_fault> fault;
        bool banner;
    } cases[] = {
        {std::nullopt, false},
        {fixture::call_fault{fixture::call_kind::read, 4, EACCES}, true},
        {fixture::call_fault{fixture::call_kind::close, 1, EBADF}, false},
    };
    for (const auto& c : cases) {
        fixture::injected_calls calls;
        calls.most_per_read = 1;
        if (c.fault) calls.fail(*c.fault);
        auto result = fixture::run_through(calls, {"paramin-list", "mylib"});
        EXPECT_EQ(result.status, 0) << result.output;
        // "/a" and "/q" as two options leave LOOKUP without banner; "/a" alone is ALL.
        std::string_view heading = c.banner ? "--   RIZIZAZI ALL  of file: " : "--   RIZIZAZI  of";
        EXPECT_NE(result.output.find(heading), std::string::npos) << result.output;
        EXPECT_EQ(result.output.starts_with("       RAREroruro,"), c.banner) << result.output;
        EXPECT_EQ(calls.open_now(), 0);
    }
}

} // namespace
