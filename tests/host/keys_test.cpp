// Keys from standard input when it is no terminal: one byte a key, the end of input ends every
// wait at once, a byte 3 is a break request that stops the run with status 255 and no report.
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "driver/legacy/run_program.hpp"
#include "failure/key_service.hpp"
#include "failure/stop.hpp"
#include "host/host_context.hpp"
#include "host/posix/posix_console.hpp"
#include "host/posix/posix_files.hpp"
#include "injected_calls.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace {

// The view is given its length, 6, because the bytes include a zero, where a plain C string would
// end.
TEST(posix_keys, a_pipe_gives_one_byte_a_key_then_the_end_of_input) {
    fixture::replaced_standard_input input(
        fixture::pipe_holding(std::string_view("a\x1b[A\0\xff", 6)));
    posix_file_system files;
    posix_keys keys(files);
    // A zero byte is an ordinary key, and byte 255 must come back as 255: sign-extended from a
    // char it would be -1 and fail here.
    for (int expected : {int{'a'}, 27, int{'['}, int{'A'}, 0, 255})
        EXPECT_EQ(keys.next_key(), expected);
    EXPECT_EQ(keys.next_key(), key_end_of_input);
    EXPECT_EQ(keys.next_key(), key_end_of_input) << "the end stays the end";
}

// The order of the members matters: standard input is already the pipe when the rest is built, and
// the host comes last because it is built on the files, the sink and the keys.
struct piped_run {
    explicit piped_run(const std::string& keys) : input(fixture::pipe_holding(keys)) {}
    fixture::replaced_standard_input input;
    posix_file_system files;
    fixture::string_sink sink;
    posix_keys keys{files};
    std::unique_ptr<host_context> host = std::make_unique<host_context>(files, sink, keys);
};

// The pipe holds no byte, so both calls must return without a key instead of waiting or throwing.
TEST(read_key, the_end_of_input_ends_the_wait_at_once) {
    piped_run run("");
    run.host->out.put("press any to continue ");
    read_key(*run.host);
    read_key(*run.host);
    EXPECT_EQ(run.sink.text, "press any to continue ")
        << "the prompt is written out before the wait";
}

TEST(read_key, byte_3_is_a_break_request_a_normal_stop_with_code_255) {
    piped_run run("\x03");
    try {
        read_key(*run.host);
        FAIL() << "the break did not stop the program";
    } catch (const program_stop& stop) {
        EXPECT_EQ(stop.exit_code, 255);
        EXPECT_TRUE(stop.address.none()) << "a break is no fault";
    }
}

// Two entries listed with "/t": each pauses once for a key.
class paused_listing : public ::testing::Test {
  protected:
    // The library is written under the temporary directory but run() names it without a path, so
    // it is found only while that directory is the current one.
    void SetUp() override {
        fixture::library lib;
        lib.entries.push_back({.name = "ONE"});
        lib.entries.push_back({.name = "TWO"});
        fixture::write_library(dir.path() / "demo.p22", lib);
    }
    int run(piped_run& with) {
        std::vector<std::string_view> arguments = {"demo.p22", "/t"};
        return run_program(arguments, *with.host);
    }
    fixture::temp_dir dir;
};

TEST_F(paused_listing, keys_from_a_pipe_answer_the_pauses_and_its_end_answers_the_rest) {
    // One byte for two pauses: the first pause takes the "x", the second finds the end of the pipe
    // and goes on as if answered.
    piped_run first_key_only("x");
    EXPECT_EQ(run(first_key_only), 0);
    std::string output = first_key_only.sink.text;
    EXPECT_TRUE(output.ends_with("--   end of job.\r\n\r\n")) << output;
    std::size_t pauses = 0;
    // The line end is part of the text searched for, so only pauses that were answered count.
    for (std::size_t at = output.find("press any to continue \r\n"); at != std::string::npos;
         at = output.find("press any to continue \r\n", at + 1))
        ++pauses;
    EXPECT_EQ(pauses, 2u);
}

TEST_F(paused_listing, a_break_at_a_pause_ends_with_255_and_nothing_reported) {
    // The "x" answers the first pause, so byte 3 arrives at the second.
    piped_run breaking("x\x03");
    EXPECT_EQ(run(breaking), 255);
    const std::string& output = breaking.sink.text;
    // No line end follows the prompt here, since that is written only once a pause is answered.
    const std::string tail = " no of externals  0\r\npress any to continue ";
    // Without this check a shorter output would make the unsigned subtraction below wrap, and
    // substr would throw.
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail)
        << "the output up to the second pause is written out, and nothing follows it";
    EXPECT_EQ(output.find("Runtime error"), std::string::npos);
    EXPECT_EQ(output.find("Program terminated"), std::string::npos);
}

} // namespace
