// Seeded random walks over the POSIX file layer through its system-call seam, on real files and
// pipes: reads cut short, interrupted (EINTR) and refused as would-block (EAGAIN), interrupted
// waits, and now and then a read, reposition or size that fails outright. What the buffered file
// delivers must be the plain bytes of the file whatever the calls did; a failure must be left
// pending, never turned into other bytes; and a whole run of the program through such calls must
// list what a clean run lists. A failing walk names its seed.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "host/break_flag.hpp"
#include "host/host_context.hpp"
#include "host/posix/posix_files.hpp"
#include "host/raw_file.hpp"
#include "injected_calls.hpp"
#include "library_builder.hpp"
#include "run_in_process.hpp"
#include "test_console.hpp"

namespace {

using fixture::call_kind;

// The same seed gives the same walk with every compiler and standard library: the engine is
// specified exactly, and no distribution (whose algorithm is not) is used.
class walk_random {
  public:
    explicit walk_random(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : engine_() % n; }
    std::int64_t up_to(std::int64_t most) {
        return static_cast<std::int64_t>(below(static_cast<std::uint64_t>(most) + 1));
    }
    bool one_in(std::uint64_t n) { return below(n) == 0; }

  private:
    std::mt19937_64 engine_;
};

constexpr std::int64_t b = raw_file::buffer_size;

// What the calls do in a walk. Reads are cut short, interrupted and refused as would-block, and
// waits interrupted, all of which the layer must hide; with hard faults on, about one call in
// `hard_odds` of a read, a reposition, a size or an open fails with an error the layer must report.
struct call_noise {
    walk_random& random;
    bool hard_faults = false;
    std::uint64_t hard_odds = 150;
    int hard_made = 0; // the faults that must be reported

    int decide(call_kind kind) {
        const bool hard_kind = kind == call_kind::read || kind == call_kind::lseek ||
                               kind == call_kind::fstat || kind == call_kind::open ||
                               kind == call_kind::duplicate;
        if (hard_faults && hard_kind && random.one_in(hard_odds)) {
            ++hard_made;
            // A reposition or a size does not wait, so even EINTR and EAGAIN are failures there.
            constexpr int errors[] = {EIO, EINTR, EAGAIN, EACCES};
            if (kind == call_kind::read) return EIO;
            return errors[random.below(4)];
        }
        switch (kind) {
        case call_kind::read:
            if (random.one_in(4)) return EINTR;
            if (random.one_in(4)) return EAGAIN;
            return 0;
        case call_kind::poll:
        case call_kind::write:
            return random.one_in(4) ? EINTR : 0;
        default:
            return 0;
        }
    }
    void attach(fixture::injected_calls& calls) {
        calls.decide = [this](call_kind kind, std::uint32_t) { return decide(kind); };
        // 0 leaves reads whole; otherwise now and then a few bytes, mostly some hundreds up to a
        // little more than a buffer.
        calls.most_per_read = random.one_in(4)   ? 0
                              : random.one_in(8) ? static_cast<std::size_t>(1 + random.up_to(15))
                                                 : static_cast<std::size_t>(random.up_to(b + 7));
    }
};

std::vector<std::uint8_t> random_bytes(walk_random& random, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random.below(256));
    return bytes;
}

// Sizes where the buffer's edges lie: empty, a few bytes, about one buffer, several and a bit.
std::size_t random_size(walk_random& random, std::size_t most) {
    const std::size_t sizes[] = {0, 1, static_cast<std::size_t>(random.up_to(100)),
                                 static_cast<std::size_t>(b - 1 + random.up_to(2)),
                                 static_cast<std::size_t>(random.up_to(3 * b + 500))};
    return std::min(sizes[random.below(5)], most);
}

// The file as the walk expects it: the plain bytes and the position, which may lie past the end.
struct file_model {
    const std::vector<std::uint8_t>& bytes;
    bool stream;
    std::int64_t position = 0;

    std::int64_t size() const { return static_cast<std::int64_t>(bytes.size()); }
    std::int64_t left() const { return position < size() ? size() - position : 0; }
    ::testing::AssertionResult are_bytes_here(const unsigned char* got, std::size_t count) const {
        if (count == 0) return ::testing::AssertionSuccess();
        if (position + static_cast<std::int64_t>(count) > size())
            return ::testing::AssertionFailure()
                   << count << " bytes at " << position << " run past the end at " << size();
        for (std::size_t i = 0; i < count; ++i)
            if (got[i] != bytes[static_cast<std::size_t>(position) + i])
                return ::testing::AssertionFailure() << "wrong byte at " << position + i;
        return ::testing::AssertionSuccess();
    }
};

struct walk {
    walk_random& random;
    call_noise& noise;
    host_context& host;
    raw_file& file;
    file_model model;

    // One random operation, checked against the model. False when a failure was reported: the
    // program reads no further from a file that failed, and neither does the walk.
    bool step() {
        return checked([this] { random_operation(); });
    }
    // Reads in pieces up to the end, which must then be found.
    void to_the_end() {
        while (model.left() > 0)
            if (!checked([this] { read(1 + random.up_to(2 * b)); })) return;
        checked([this] { at_end(); });
    }

    template <typename operation> bool checked(operation op) {
        const int hard_before = noise.hard_made;
        op();
        const std::uint16_t pending = host.pending.take();
        if (noise.hard_made != hard_before) {
            EXPECT_NE(pending, 0) << "a failed call was not reported";
            return false;
        }
        EXPECT_EQ(pending, 0) << "a failure reported where no call failed";
        return pending == 0 && !::testing::Test::HasFailure();
    }

    void random_operation() {
        switch (random.below(10)) {
        case 0:
            read(random.one_in(3) ? random.up_to(16) : random.up_to(3 * b));
            break;
        case 1:
            if (random.one_in(4))
                read_rest();
            else
                read_span(1 + random.up_to(b + 100));
            break;
        case 2:
            seek();
            break;
        case 3:
            skip_forward(random.up_to(random.one_in(2) ? 100 : 2 * b));
            break;
        case 4:
            skip_in_buffer(random.up_to(random.one_in(2) ? 64 : b));
            break;
        case 5:
            peek_and_consume();
            break;
        case 6:
            EXPECT_EQ(file.position(host), model.position);
            break;
        case 7:
            size();
            break;
        case 8:
            at_end();
            break;
        default:
            read(1 + random.up_to(44));
            break;
        }
    }

    void read(std::int64_t count) {
        // One byte more, so that a read of none is given a real place too.
        std::vector<char> got(static_cast<std::size_t>(count) + 1);
        const std::size_t n = file.read(host, got.data(), static_cast<std::size_t>(count));
        const auto* bytes = reinterpret_cast<const unsigned char*>(got.data());
        EXPECT_TRUE(model.are_bytes_here(bytes, n)) << "read " << count;
        if (!host.pending.is_set()) {
            EXPECT_EQ(static_cast<std::int64_t>(n), std::min(count, model.left()))
                << "a read of " << count << " at " << model.position;
        }
        model.position += static_cast<std::int64_t>(n);
    }

    void read_span(std::int64_t most) {
        std::span<const unsigned char> got = file.read_span(host, static_cast<std::size_t>(most));
        EXPECT_TRUE(model.are_bytes_here(got.data(), got.size()));
        EXPECT_LE(static_cast<std::int64_t>(got.size()), most);
        if (!host.pending.is_set()) {
            EXPECT_EQ(got.empty(), model.left() == 0) << "a span at " << model.position;
        }
        model.position += static_cast<std::int64_t>(got.size());
    }

    void read_rest() {
        std::span<const unsigned char> got = file.read_rest(host);
        EXPECT_TRUE(model.are_bytes_here(got.data(), got.size()));
        if (!host.pending.is_set()) {
            EXPECT_EQ(got.empty(), model.left() == 0) << "the rest at " << model.position;
        }
        model.position += static_cast<std::int64_t>(got.size());
    }

    void seek() {
        // A stream only moves forward; a file anywhere, past its end too.
        const std::int64_t where =
            model.stream ? model.position + random.up_to(random.one_in(2) ? 64 : 2 * b)
                         : random.up_to(model.size() + 100);
        file.seek(host, where);
        if (!host.pending.is_set()) model.position = where;
        EXPECT_EQ(file.position(host), model.position);
    }

    void skip_forward(std::int64_t count) {
        const bool whole = file.skip_forward(host, count);
        if (host.pending.is_set()) return;
        EXPECT_EQ(whole, count == 0 || model.position + count <= model.size())
            << "a skip of " << count << " at " << model.position;
        if (model.position < model.size())
            model.position = std::min(model.position + count, model.size());
        EXPECT_EQ(file.position(host), model.position);
    }

    void skip_in_buffer(std::int64_t count) {
        if (file.skip_in_buffer(host, count)) {
            EXPECT_TRUE(count == 0 || model.position + count <= model.size())
                << "skipped " << count << " at " << model.position << " past the end";
            model.position += count;
        }
        EXPECT_EQ(file.position(host), model.position);
    }

    void peek_and_consume() {
        const std::size_t count = static_cast<std::size_t>(random.up_to(50));
        if (const unsigned char* at = file.peek(host, count)) {
            EXPECT_TRUE(model.are_bytes_here(at, count)) << "peek";
        }
        std::span<const unsigned char> held = file.buffered(host);
        EXPECT_TRUE(model.are_bytes_here(held.data(), held.size())) << "the buffered bytes";
        const std::size_t used =
            static_cast<std::size_t>(random.up_to(static_cast<std::int64_t>(held.size())));
        file.consume(used);
        model.position += static_cast<std::int64_t>(used);
    }

    void size() {
        const std::int64_t got = file.size(host);
        if (!host.pending.is_set()) {
            EXPECT_EQ(got, model.stream ? -1 : model.size());
        }
    }

    void at_end() {
        const bool ended = file.at_end(host);
        if (host.pending.is_set()) {
            EXPECT_TRUE(ended) << "a failed look for the end counts as the end";
        } else {
            EXPECT_EQ(ended, model.left() == 0) << "at " << model.position;
        }
    }
};

// One walk of up to `steps` operations over a file or a pipe holding random bytes.
void walk_once(std::uint64_t seed, bool through_pipe, bool hard_faults, int steps) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed << (through_pipe ? ", a pipe" : ", a file")
                                      << (hard_faults ? ", with failing calls" : ""));
    walk_random random(seed);
    // A pipe that holds its whole content must fit the pipe's default limit.
    const std::vector<std::uint8_t> bytes =
        random_bytes(random, random_size(random, through_pipe ? 60000 : SIZE_MAX));
    fixture::temp_dir dir;
    dir.write("f.p22", bytes);
    std::unique_ptr<fixture::replaced_standard_input> input;
    if (through_pipe)
        input = std::make_unique<fixture::replaced_standard_input>(fixture::pipe_holding(bytes));

    fixture::injected_calls calls;
    call_noise noise{random, hard_faults};
    noise.attach(calls);
    posix_file_system files(calls);
    fixture::string_sink sink;
    fixture::string_keys keys;
    auto host = std::make_unique<host_context>(files, sink, keys);
    raw_file file;
    file.open(*host, through_pipe ? "" : "f.p22");
    if (host->pending.take() != 0) {
        EXPECT_NE(noise.hard_made, 0) << "an open failed where no call failed";
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(calls.open_now(), 0);
        return;
    }
    EXPECT_EQ(noise.hard_made, 0) << "a failed call of the open was not reported";
    walk w{random, noise, *host, file, {bytes, through_pipe}};
    bool going = true;
    for (int i = 0; i < steps && going; ++i)
        going = w.step();
    // Every byte that is left comes too, whatever was done before.
    if (going) w.to_the_end();
    calls.decide = nullptr;
    file.close(*host);
    EXPECT_EQ(host->pending.take(), 0);
    EXPECT_EQ(calls.open_now(), 0);
}

TEST(posix_layer_property,
     a_buffered_file_delivers_its_bytes_through_short_interrupted_and_would_block_reads) {
    for (std::uint64_t seed = 1; seed <= 60 && !HasFailure(); ++seed) {
        walk_once(seed, false, false, 150);
        walk_once(seed + 1000, true, false, 150);
    }
}

TEST(posix_layer_property,
     a_failed_read_reposition_or_size_is_reported_and_nothing_before_it_is_wrong) {
    for (std::uint64_t seed = 1; seed <= 80 && !HasFailure(); ++seed) {
        walk_once(seed + 2000, false, true, 300);
        walk_once(seed + 3000, true, true, 300);
    }
}

// The report's heading shows the file's name and date, which a stream takes from the clock: the
// heading lines are left out where a run of the clock could differ.
std::string without_headings(const std::string& output) {
    std::string out;
    for (const std::string& line : fixture::report_lines(output))
        if (line.rfind("--   RIZIZAZI ", 0) != 0) out += line + "\n";
    return out;
}

std::vector<std::uint8_t> sample_library(walk_random& random) {
    fixture::library lib;
    for (int i = 0; i < 300; ++i) {
        fixture::module_entry e{.work = static_cast<std::uint16_t>(1 + random.below(6)),
                                .name = "M" + std::to_string(i),
                                .object_time = fixture::pack_time(9, 5),
                                .code = random_bytes(random, random.below(1500)),
                                .externals = {{.name = "SUB", .nparams = 1, .uses = 2}},
                                .tail_count = static_cast<std::uint16_t>(random.below(3))};
        if (random.one_in(3)) e.params = {{5, 4}, {106, 2}};
        lib.entries.push_back(e);
    }
    return fixture::library_bytes(lib);
}

TEST(posix_layer_property,
     a_whole_run_lists_the_same_through_short_interrupted_and_would_block_reads) {
    walk_random random(14);
    const std::vector<std::uint8_t> library = sample_library(random);
    fixture::temp_dir dir;
    dir.write("big.p22", library);
    dir.write("job.txt", std::string("big\r\n/a/q\r\n"));
    struct run_case {
        std::vector<std::string> arguments;
        bool library_on_input = false;
    } cases[] = {{{"big"}},         {{"big", "/a"}}, {{"big", "/p"}},  {{"big", "/d"}},
                 {{"big", "/c/t"}}, {{"/a"}, true},  {{"/d/q"}, true}, {{"paramin-job.txt"}}};
    auto run = [&](const run_case& c, call_noise* noise) {
        std::unique_ptr<fixture::replaced_standard_input> input;
        if (c.library_on_input)
            input =
                std::make_unique<fixture::replaced_standard_input>(fixture::pipe_holding(library));
        fixture::injected_calls calls;
        if (noise) noise->attach(calls);
        fixture::run_result result = fixture::run_through(calls, c.arguments);
        EXPECT_EQ(calls.open_now(), 0);
        return result;
    };
    for (const run_case& c : cases) {
        const fixture::run_result clean = run(c, nullptr);
        ASSERT_EQ(clean.status, 0) << c.arguments[0];
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(::testing::Message() << c.arguments[0] << " seed " << seed);
            walk_random noise_random(seed);
            call_noise noise{noise_random};
            const fixture::run_result noisy = run(c, &noise);
            EXPECT_EQ(noisy.status, clean.status);
            EXPECT_EQ(without_headings(noisy.output), without_headings(clean.output));
        }
    }
}

// A pipe inherited in non-blocking mode, whose writer is slower than the reader: its reads are
// refused as would-block until data comes, and the file waits for the data as a blocking read
// would, instead of failing. A break ends that wait.
// A pipe in non-blocking mode put on standard input, opened as the library.
struct non_blocking_input {
    static int read_end_of(int (&ends)[2]) {
        EXPECT_EQ(pipe(ends), 0);
        fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        return ends[0];
    }
    non_blocking_input() {
        file.open(*host, "");
        EXPECT_EQ(host->pending.take(), 0);
    }
    ~non_blocking_input() { file.close(*host); }

    int ends[2] = {-1, -1};
    fixture::replaced_standard_input input{read_end_of(ends)};
    posix_file_system files;
    fixture::string_sink sink;
    fixture::string_keys keys;
    std::unique_ptr<host_context> host = std::make_unique<host_context>(files, sink, keys);
    raw_file file;
};

TEST(posix_files, a_non_blocking_pipe_is_waited_for_until_its_writer_comes) {
    non_blocking_input in;
    std::thread writer([w = in.ends[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(::write(w, "late bytes", 10), 10);
        ::close(w);
    });
    char got[16] = {};
    const std::size_t n = in.file.read(*in.host, got, sizeof got);
    writer.join();
    EXPECT_EQ(in.host->pending.take(), 0);
    EXPECT_EQ(std::string(got, n), "late bytes");
    EXPECT_TRUE(in.file.at_end(*in.host));
}

TEST(posix_files, a_break_ends_the_wait_for_a_non_blocking_pipe) {
    non_blocking_input in;
    break_requested.store(true);
    char got[4];
    EXPECT_EQ(in.file.read(*in.host, got, sizeof got), 0u);
    break_requested.store(false);
    EXPECT_NE(in.host->pending.take(), 0) << "the read ends as failed; the caller finds the break";
    ::close(in.ends[1]);
}

} // namespace
