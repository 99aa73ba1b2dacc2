// Standard output: one buffer, text dropped while an I/O code is pending, a failed write left
// pending, and a run whose output was lost never ending with status 0.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/legacy/run_program.hpp"
#include "host/host_context.hpp"
#include "host_files.hpp"
#include "library_builder.hpp"
#include "listing/shown_name.hpp"
#include "memory_files.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace {

// The members stand in the order they need: host is built from files, sink and keys, and out
// refers into *host, so neither may move above what it uses.
struct console_fixture {
    memory_file_system files;
    fixture::string_sink sink;
    fixture::string_keys keys;
    std::unique_ptr<host_context> host = std::make_unique<host_context>(files, sink, keys);
    console_output& out = host->out;
};

TEST(console_output, text_is_dropped_while_a_code_is_pending) {
    console_fixture c;
    c.out.line("one");
    // The code is set by hand, with no write behind it. "one" is already in the buffer and
    // survives; the calls from here to take() add nothing to it.
    c.host->pending.set(5);
    c.out.put("lost");
    c.out.blanks(3);
    c.out.put_right("7", 4);
    c.out.line("lost");
    // Code that fills the buffer itself has to expect null here, since nothing is handed out while
    // a code is pending.
    EXPECT_EQ(c.out.reserve(4), nullptr);
    EXPECT_EQ(c.host->pending.take(), 5);
    EXPECT_EQ(c.host->pending.take(), 0) << "taking the code resets it";
    c.out.line("two");
    c.out.flush();
    EXPECT_EQ(c.sink.text, "one\r\ntwo\r\n");
    // Only a failed write counts as a failure of the output, so the 5 set above leaves this at 0.
    EXPECT_EQ(c.out.first_failure(), 0);
}

TEST(console_output, file_text_shows_control_bytes_as_marks_only_on_a_terminal) {
    std::string every_byte;
    // The counter is an int because an 8-bit one would wrap before reaching 256 and never end the
    // loop.
    for (int c = 0; c < 256; ++c)
        every_byte += static_cast<char>(c);
    // The name in a report line: ESC ] CSI DEL B, then its end mark.
    const char name[12] = {'A', '\x1b', ']', '\x9b', '\x7f', 'B', '#', '\x07', 0, 0, 0, 0};
    struct {
        control_filter filter;
        // Takes the byte as an int from 0 to 255, so the comparisons from 127 up do not depend on
        // whether char is signed.
        bool (*marked)(int c);
        // Six bytes stand before the '#'. The POSIX terminal marks 1B, 9B and 7F; the Windows
        // console keeps 9B, as it marks nothing from 128 up.
        std::string_view name_shown;
    } cases[] = {
        {control_filter::exact, [](int) { return false; }, std::string_view(name, 6)},
        {control_filter::posix_terminal, [](int c) { return c < 32 || (c >= 127 && c < 160); },
         "A?]??B"},
        {control_filter::windows_console, [](int c) { return c < 32 || c == 127; }, "A?]\x9b?B"},
    };
    for (const auto& k : cases) {
        memory_file_system files;
        fixture::string_sink sink(k.filter);
        fixture::string_keys keys;
        auto host = std::make_unique<host_context>(files, sink, keys);
        host->out.put_file_text(every_byte);
        host->out.put("\r\n\f"); // the report's own control bytes are never touched
        host->out.flush();
        // 256 file bytes and the 3 of the report: a mark replaces its byte one for one, so
        // position c below still belongs to byte c.
        ASSERT_EQ(sink.text.size(), 259u);
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(sink.text[c], k.marked(c) ? '?' : static_cast<char>(c))
                << c << " filter " << static_cast<int>(k.filter);
        EXPECT_EQ(sink.text.substr(256), "\r\n\f");

        // A name put into a report line passes the same filter, up to its '#'.
        char line[12];
        char* end = put_shown_name(line, name, host->out.file_text_filter());
        EXPECT_EQ(std::string_view(line, static_cast<std::size_t>(end - line)), k.name_shown)
            << static_cast<int>(k.filter);
    }
}

TEST(console_output, a_failed_write_drops_its_bytes_and_leaves_its_code_pending) {
    console_fixture c;
    c.sink.fail_with = 101;
    c.out.line("lost");
    // The line has only been buffered so far; the sink refuses it here.
    c.out.flush();
    EXPECT_EQ(c.sink.text, "");
    EXPECT_EQ(c.host->pending.code, 101);
    EXPECT_EQ(c.out.first_failure(), 101);

    // The sink works again, but the pending 101 still drops text until take() clears it.
    c.sink.fail_with = 0;
    c.out.line("dropped while 101 is pending");
    c.host->pending.take();
    c.out.line("after");
    c.out.flush();
    EXPECT_EQ(c.sink.text, "after\r\n");

    // A second failure with another code tells the two records apart: pending holds the new 5,
    // first_failure() the old 101.
    c.sink.fail_with = 5;
    c.out.line("x");
    c.out.flush();
    EXPECT_EQ(c.host->pending.code, 5);
    EXPECT_EQ(c.out.first_failure(), 101) << "the first failure of the run is kept";
}

TEST(console_output, text_longer_than_the_buffer_goes_out_whole_and_in_order) {
    std::string text;
    for (std::size_t i = 0; i < 2 * console_output::capacity + 17; ++i)
        text += static_cast<char>('a' + i % 23);
    const std::string whole = "head" + text + "tail";

    console_fixture c;
    c.out.put("head");
    c.out.put(text);
    c.out.put("tail");
    c.out.flush();
    EXPECT_EQ(c.sink.text, whole);
    // The whole is 2 * capacity + 25 bytes (4 + 17 + 4 beyond the two buffers), so two full
    // buffers go out and the flush writes the last 25.
    EXPECT_EQ(c.sink.writes, 3);

    console_fixture failing;
    failing.sink.fail_with = 101;
    // Only the second write is refused. The third piece is lost because the code of the second is
    // still pending, not because the sink fails again.
    failing.sink.fail_nth = 2;
    failing.out.put("head");
    failing.out.put(text);
    failing.out.put("tail");
    failing.out.flush();
    EXPECT_EQ(failing.sink.text, whole.substr(0, console_output::capacity))
        << "the failed piece and everything behind it are dropped";
    EXPECT_EQ(failing.host->pending.code, 101);
}

TEST(console_output, the_direct_write_goes_out_behind_the_buffer_despite_a_pending_code) {
    console_fixture c;
    c.out.line("buffered");
    c.host->pending.set(101);
    // The buffered line must go out first, or the two would appear in the wrong order.
    c.out.write_direct("last line\r\n");
    EXPECT_EQ(c.sink.text, "buffered\r\nlast line\r\n");
}

// A run on a real one-entry library whose standard output fails with `code` on every write.
int run_with_failing_output(const std::vector<std::string_view>& arguments, std::uint16_t code) {
    host_file_system files;
    fixture::string_sink sink;
    sink.fail_with = code;
    fixture::string_keys keys;
    auto host = std::make_unique<host_context>(files, sink, keys);
    return run_program(arguments, *host);
}

TEST(run_program, lost_output_turns_status_0_into_the_failure_code) {
    fixture::temp_dir dir;
    fixture::library lib;
    lib.entries.push_back({.name = "ONE"});
    fixture::write_library(dir.path() / "demo.p22", lib);

    // With code 0 the sink accepts everything, which shows that the run itself ends with 0 and the
    // statuses below come from the lost output.
    EXPECT_EQ(run_with_failing_output({"demo.p22"}, 0), 0);
    EXPECT_EQ(run_with_failing_output({"demo.p22"}, 101), 101);
    EXPECT_EQ(run_with_failing_output({"demo.p22"}, 159), 159);
    EXPECT_EQ(run_with_failing_output({"missing.p22"}, 101), 2)
        << "a failed run keeps its own code";
}

} // namespace
