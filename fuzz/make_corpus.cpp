// Writes the seed corpus of the fuzz targets into the directory named by the first argument:
// library/ for fuzz_library (each seed a run header and a small library, see fuzz_input.hpp),
// param_file/ for fuzz_param_file, failed_output/ and xref_diff/ for the second command line's
// targets (see fuzz_cli_input.hpp), and saved_catalog/ for fuzz_saved_catalog: catalogs the tool
// writes, of small libraries and of the example libraries (in the folder the second argument
// names, examples/ by default). Every seed is a small real-shaped file that reaches one
// path of the listing, so the fuzzer starts from the walk and not from random bytes.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "catalog/catalog_fields.hpp"
#include "fuzz_cli_input.hpp"
#include "fuzz_cli_runs.hpp"
#include "fuzz_input.hpp"
#include "fuzz_saved_input.hpp"
#include "library_builder.hpp"

namespace {

using fixture::external;
using fixture::library;
using fixture::module_entry;
using fixture::pack_date;
using fixture::pack_time;

std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

module_entry program(const std::string& name) {
    return {.work = 1,
            .name = name,
            .source_date = pack_date(1991, 3, 14),
            .source_time = pack_time(10, 22),
            .version_major = 2,
            .version_minor = 1,
            .compiler_id = 1,
            .release_major = 3,
            .release_minor = 2,
            .params = {{5, 4}, {34, 2}},
            .object_date = pack_date(1991, 3, 15),
            .object_time = pack_time(8, 5),
            .code = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60},
            .externals = {{.name = "POSTITEM", .nparams = 2, .uses = 3},
                          {.name = "ROUNDCT", .nparams = 0, .uses = 1}},
            .tail_count = 2};
}

module_entry sum_entry() {
    return {.work = 0, .object_time = pack_time(9, 0), .tail_count = 1};
}

// Three entries of the usual kinds: a program, a DATA module and a SUM entry.
library small_library() {
    module_entry data = program("RATETAB");
    data.work = 6;
    data.entry_aux = pack_date(1993, 2, 11);
    data.entry = pack_time(16, 40);
    data.externals.clear();
    return {.entries = {program("LEDGER"), data, sum_entry()}};
}

class corpus_writer {
  public:
    explicit corpus_writer(std::filesystem::path dir) : dir_(std::move(dir)) {
        std::filesystem::create_directories(dir_);
    }
    void add(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::string number = std::to_string(++count_);
        if (number.size() < 2) number.insert(0, "0");
        fixture::write_file(dir_ / (number + "-" + name), bytes);
    }

  private:
    std::filesystem::path dir_;
    int count_ = 0;
};

void write_library_seeds(corpus_writer& out) {
    auto add = [&](const std::string& name, fuzz::library_run run, const library& lib) {
        out.add(name, fuzz::encode_library_run(run, fixture::library_bytes(lib)));
    };
    const library small = small_library();
    const char* mode_names[] = {"lookup", "all", "image", "params", "compiler", "detail"};
    for (unsigned mode = 0; mode < 6; ++mode) {
        library lib = small;
        lib.image = mode == 2;
        add(std::string(mode_names[mode]), {.mode = mode}, lib);
    }
    add("empty", {}, {});
    add("end-mark-8000-then-bytes", {.mode = 1}, {.entries = {program("A")}, .end_mark = 0x8000});
    add("pause-keys", {.mode = 1, .pause = true, .keys = "ab"}, small);
    add("pause-break-key", {.mode = 0, .pause = true, .keys = "\x03"}, small);
    add("quiet-options-on-name", {.mode = 3, .quiet = true, .options_on_name = true}, small);
    add("stream-input", {.mode = 1, .from_input = true}, small);
    add("seekable-input-detail", {.mode = 5, .from_input = true, .seekable_input = true}, small);

    module_entry thirty = program("THIRTY");
    thirty.params.assign(30, {106, 2});
    module_entry too_many = program("TOOMANY");
    too_many.params.assign(31, {47, 8});
    add("params-30-then-31", {.mode = 3}, {.entries = {thirty, too_many}});

    module_entry classes = program("CLASSES");
    classes.params = {{0, 1}, {3, 2}, {48, 3}, {100, 4}, {101, 5}, {147, 6}, {65535, 7}};
    add("param-classes-outside", {.mode = 3}, {.entries = {classes}});

    // The warning comes before the move to the code area, so the zero filling behind the
    // descriptor is cut off: the seed stays small and still reaches the key wait.
    module_entry long_descriptor = program("LONGDES");
    long_descriptor.des_length = 32001;
    std::vector<std::uint8_t> long_bytes = fixture::library_bytes({.entries = {long_descriptor}});
    long_bytes.resize(64);
    out.add("des-length-warning", fuzz::encode_library_run({.mode = 0, .keys = "x"}, long_bytes));

    module_entry claims = program("CLAIMS");
    claims.ext_count = 65535;
    claims.externals.clear();
    add("claims-65535-externals", {.mode = 1}, {.entries = {claims}});

    module_entry huge_code = program("HUGE");
    huge_code.pages = 65535;
    huge_code.pagesize = 65535;
    add("code-65535-pages", {.mode = 5}, {.entries = {huge_code}});

    module_entry short_code = program("SHORT");
    short_code.pages = 1;
    short_code.last = 3;
    add("damaged-code-length", {.mode = 0}, {.entries = {short_code}});

    module_entry dump = program("DUMP");
    for (int i = 0; i < 44; ++i)
        dump.code.push_back(static_cast<std::uint8_t>(i * 37));
    add("detail-dump", {.mode = 5, .pause = true}, {.entries = {dump, sum_entry()}});

    module_entry odd_name = program(std::string("\x01\x7f#\x1b\xff", 5));
    odd_name.work = 9;
    odd_name.compiler_id = 7;
    odd_name.object_time = pack_time(8, 5, 3);
    add("odd-name-and-kind", {.mode = 4}, {.entries = {odd_name}});

    library page;
    module_entry bare_sum = sum_entry();
    bare_sum.tail_count = 0;
    for (int i = 0; i < 61; ++i)
        page.entries.push_back(bare_sum);
    add("61-sum-entries", {.mode = 0}, page);

    std::vector<std::uint8_t> cut = fixture::library_bytes(small);
    cut.resize(cut.size() / 2);
    out.add("truncated", fuzz::encode_library_run({.mode = 1}, cut));
}

void write_param_file_seeds(corpus_writer& out) {
    const char* seeds[][2] = {
        {"library-and-option", "demo /a"},
        {"lines", "demo.p22\r\n/p\r\n"},
        {"source-path", "sourcepath-. lib-demo /d/q"},
        {"self-nesting", "demo paramin-p.txt /a"},
        {"standard-input", "paramin-"},
        {"options-on-name", "=ignored demo/i/t"},
        {"pause-and-extension", "/t demo.p22 /c"},
        {"missing-library", "nosuch"},
        {"missing-param-file", "paramin-nosuch.txt"},
        {"list-itself", "p.txt /d"},
        {"many-file-params", "a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 "
                             "8 9 aa bb cc dd ee ff gg hh ii jj kk ll mm nn"},
    };
    for (auto& [name, text] : seeds)
        out.add(name, bytes_of(text));
    out.add("nul-separated", bytes_of(std::string("demo\0/a\0\0", 9)));
    out.add("ctrl-z", bytes_of("demo /p\x1a/a ignored"));
    out.add("long-token", bytes_of(std::string(120, 'd') + " demo"));
}

// Two libraries that share a module and call each other's, and one that differs from the first
// in a use count, a name and a cut.
struct library_pair {
    std::string name;
    std::vector<std::uint8_t> first, second;
};

std::vector<library_pair> library_pairs() {
    library first = small_library();
    library second = small_library();
    second.entries[0].externals[0].uses = 4;
    second.entries[1].name = "RATETAB2";
    module_entry caller = program("POSTITEM");
    caller.externals = {{.name = "LEDGER", .nparams = 1, .uses = 1}};
    second.entries.insert(second.entries.begin(), caller);
    std::vector<std::uint8_t> cut = fixture::library_bytes(first);
    cut.resize(cut.size() * 2 / 3);
    return {{"same", fixture::library_bytes(first), fixture::library_bytes(first)},
            {"changed", fixture::library_bytes(first), fixture::library_bytes(second)},
            {"cut", fixture::library_bytes(second), cut},
            {"empty-and-one", {}, fixture::library_bytes(first)}};
}

// Each run of the second command line over each pair, standard output failing at its first byte,
// inside the first record and far behind the end.
void write_failed_output_seeds(corpus_writer& out) {
    const std::vector<library_pair> pairs = library_pairs();
    const std::size_t rooms[] = {0, 100, 60000};
    for (std::size_t run = 0; run < fuzz::cli_run_count; ++run)
        for (std::size_t room : rooms) {
            const library_pair& pair = pairs[(run + room) % pairs.size()];
            out.add("run" + std::to_string(run) + "-room" + std::to_string(room) + "-" + pair.name,
                    fuzz::encode_cli_input(run, room, true, pair.first, pair.second));
        }
}

// Each format of --xref and --diff over each pair.
void write_xref_diff_seeds(corpus_writer& out) {
    for (const library_pair& pair : library_pairs())
        for (std::size_t run = fuzz::first_link_run; run < fuzz::cli_run_count; ++run)
            out.add("run" + std::to_string(run) + "-" + pair.name,
                    fuzz::encode_cli_input(run - fuzz::first_link_run, 0, false, pair.first,
                                           pair.second));
}

// The catalog the tool writes of a library, in a format of its own.
std::string catalog_of(const std::vector<std::uint8_t>& library, std::string_view format) {
    std::string path = fuzz::write_library("seed.p22", library);
    fuzz::cli_outcome run =
        fuzz::run_cli_arguments({format, "-j1", path}, static_cast<std::size_t>(-1));
    if (run.status != 0) throw std::runtime_error("no catalog of a seed: " + run.err);
    // The file's name as a short one, not the name of this run's own folder.
    for (std::size_t at = run.out.find(path); at != std::string::npos; at = run.out.find(path))
        run.out.replace(at, path.size(), "lib.p22");
    return run.out;
}

// The catalog as version 1 of the layout wrote it: without the members that came later.
std::string as_version_one(const std::string& saved) {
    rapidjson::Document d;
    d.Parse(saved.data(), saved.size());
    d["version"] = 1;
    for (const catalog_field& f : catalog_fields) {
        if (f.since == 1 || !(f.outputs & (in_json | in_json_end))) continue;
        rapidjson::Value name(f.name.data(), static_cast<rapidjson::SizeType>(f.name.size()));
        if (f.record == field_record::file) {
            d["files"][0].RemoveMember(name);
            continue;
        }
        for (auto& m : d["files"][0]["modules"].GetArray())
            m.RemoveMember(name);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    d.Accept(w);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// Real saved catalogs: of the library the target compares with (as it is, as version 1, behind
// a byte order mark, as JSON Lines), of other small libraries and of the example libraries.
void write_saved_catalog_seeds(corpus_writer& out, const std::filesystem::path& examples) {
    const std::vector<std::uint8_t> compared =
        fixture::library_bytes(fuzz::saved_catalog_library());
    const std::string saved = catalog_of(compared, "--format=json");
    out.add("same.json", bytes_of(saved));
    out.add("version-1.json", bytes_of(as_version_one(saved)));
    out.add("bom.json", bytes_of("\xEF\xBB\xBF" + saved));
    out.add("json-lines.jsonl", bytes_of(catalog_of(compared, "--format=jsonl")));
    out.add("small-library.json",
            bytes_of(catalog_of(fixture::library_bytes(small_library()), "--format=json")));
    out.add(
        "four-modules.json",
        bytes_of(catalog_of(fixture::library_bytes(fixture::small_library(4)), "--format=json")));
    for (const char* name : {"demo.p22", "demo2.p22"}) {
        std::ifstream in(examples / name, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        if (!in && !in.eof()) throw std::runtime_error("no example library " + std::string(name));
        out.add(std::string("example-") + name + ".json",
                bytes_of(catalog_of(bytes, "--format=json")));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: make_corpus <corpus directory> [<examples directory>]\n";
        return 1;
    }
    try {
        std::filesystem::path dir = argv[1];
        corpus_writer libraries(dir / "library");
        write_library_seeds(libraries);
        corpus_writer param_files(dir / "param_file");
        write_param_file_seeds(param_files);
        corpus_writer failed_output(dir / "failed_output");
        write_failed_output_seeds(failed_output);
        corpus_writer xref_diff(dir / "xref_diff");
        write_xref_diff_seeds(xref_diff);
        corpus_writer saved_catalog(dir / "saved_catalog");
        write_saved_catalog_seeds(saved_catalog, argc == 3 ? argv[2] : "examples");
    } catch (const std::exception& e) {
        std::cerr << "make_corpus: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
