// The hot paths of a listing, one at a time: field formatting, the buffered console, the cursor's
// word reads and skips over a file in memory, and a whole LOOKUP and DETAIL run in-process.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "driver/legacy/run_program.hpp"
#include "host/host_context.hpp"
#include "library/library_cursor.hpp"
#include "library/library_file.hpp"
#include "listing/dump_kernel.hpp"
#include "memory_files.hpp"
#include "text/format.hpp"

namespace {

class null_sink final : public output_sink {
  public:
    std::uint16_t write_all(const char*, std::size_t count) override {
        written += count;
        return 0;
    }
    std::size_t written = 0;
};

class no_keys final : public key_source {
  public:
    int next_key() override { return key_end_of_input; }
};

void put_word(std::vector<unsigned char>& bytes, std::uint16_t w) {
    bytes.push_back(static_cast<unsigned char>(w >> 8));
    bytes.push_back(static_cast<unsigned char>(w & 0xFF));
}

// A library of `modules` entries with 2 parameters, `code` code bytes and 3 externals each.
std::vector<unsigned char> make_library(int modules, int code) {
    std::vector<unsigned char> bytes;
    for (int m = 0; m < modules; ++m) {
        put_word(bytes, 52);                                   // des_length
        put_word(bytes, 1);                                    // pages
        put_word(bytes, 8192);                                 // pagesize
        put_word(bytes, static_cast<std::uint16_t>(4 + code)); // last
        put_word(bytes, 1 + m % 6);                            // work
        for (char c : std::string_view("MODULE######"))
            bytes.push_back(static_cast<unsigned char>(c));
        for (int w = 0; w < 8; ++w)
            put_word(bytes, static_cast<std::uint16_t>(0xB950 + w));
        put_word(bytes, 0x0102);
        put_word(bytes, 0x2403);
        put_word(bytes, 2);
        for (int p = 0; p < 4; ++p)
            put_word(bytes, 5);
        put_word(bytes, 0xB950);
        put_word(bytes, 0x5294);
        for (int c = 0; c < code; ++c)
            bytes.push_back(static_cast<unsigned char>(c * 13));
        put_word(bytes, 3);
        for (int e = 0; e < 3; ++e) {
            for (char c : std::string_view("EXTERN######"))
                bytes.push_back(static_cast<unsigned char>(c));
            put_word(bytes, 1);
            bytes.insert(bytes.end(), 4, 0);
            put_word(bytes, 2);
            bytes.insert(bytes.end(), 8, 0);
        }
        put_word(bytes, 1);
        bytes.insert(bytes.end(), 8, 0);
    }
    return bytes;
}

void format_fields(benchmark::State& state) {
    std::uint16_t w = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(int_text(w));
        benchmark::DoNotOptimize(hex_text(w));
        char field[16];
        benchmark::DoNotOptimize(put_date(field, w));
        benchmark::DoNotOptimize(put_time(field, w));
        benchmark::DoNotOptimize(field);
        w = static_cast<std::uint16_t>(w + 977);
    }
    state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(format_fields);

void console_put(benchmark::State& state) {
    pending_io_result pending;
    null_sink sink;
    auto out = std::make_unique<console_output>(pending, sink);
    for (auto _ : state) {
        out->put("  1  PROGRAM   ");
        out->put_right(int_text(1234), 7);
        out->line_end();
    }
    out->flush();
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.written));
}
BENCHMARK(console_put);

void reader_words_and_skips(benchmark::State& state) {
    memory_file_system files;
    files.add_file("lib.p22", std::vector<unsigned char>(1 << 20, 0x11));
    null_sink sink;
    no_keys keys;
    auto host = std::make_unique<host_context>(files, sink, keys);
    open_file_table table;
    raw_file file;
    open_file(*host, table, file, "lib.p22");
    library_cursor cursor(*host, file);
    for (auto _ : state) {
        cursor.set_position(0);
        for (int i = 0; i < 1000; ++i) {
            benchmark::DoNotOptimize(cursor.word(fault_place::ext_count));
            cursor.skip(30);
        }
    }
    files.log.clear();
    state.SetItemsProcessed(1000 * state.iterations());
}
BENCHMARK(reader_words_and_skips);

// The dump kernel alone on one path: runs of whole lines (the argument: 60, a page's worth, or
// 840, a full output buffer) into a buffer that stays in the cache, over 64 KiB of code; each run
// starts at another place in the 16-byte blocks of the text, as the listing's runs do.
void dump_kernel_lines(benchmark::State& state, dump_path path) {
    if (!dump_path_runs(path)) {
        state.SkipWithError("this path does not run here");
        return;
    }
    std::vector<unsigned char> code(64 * 1024);
    for (std::size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    auto lines = static_cast<std::size_t>(state.range(0));
    std::vector<char> text(lines * dump_line_width + 16);
    std::size_t at = 0;
    std::size_t shift = 0;
    std::uint32_t offset = 0x10000;
    for (auto _ : state) {
        if (at + 16 * lines > code.size()) at = 0;
        benchmark::DoNotOptimize(
            dump_lines(path, text.data() + shift, code.data() + at, lines, offset));
        benchmark::ClobberMemory();
        at += 16 * lines;
        offset += static_cast<std::uint32_t>(16 * lines);
        shift = (shift + 7) % 16;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(16 * lines * state.iterations()));
}
BENCHMARK_CAPTURE(dump_kernel_lines, vector, dump_path::vector)->Arg(60)->Arg(840);
BENCHMARK_CAPTURE(dump_kernel_lines, avx2, dump_path::avx2)->Arg(60)->Arg(840);

// A whole run in-process over a library in memory, in the mode given by the argument.
void whole_listing(benchmark::State& state, std::vector<std::string_view> arguments, int code) {
    memory_file_system files;
    files.add_file("lib.p22", make_library(2000, code));
    null_sink sink;
    no_keys keys;
    for (auto _ : state) {
        auto host = std::make_unique<host_context>(files, sink, keys);
        benchmark::DoNotOptimize(run_program(arguments, *host));
        files.log.clear();
    }
    state.SetItemsProcessed(2000 * state.iterations());
}
BENCHMARK_CAPTURE(whole_listing, lookup, {"lib.p22", "/q"}, 200);
BENCHMARK_CAPTURE(whole_listing, detail, {"lib.p22", "/d/q"}, 2000);

} // namespace

BENCHMARK_MAIN();
