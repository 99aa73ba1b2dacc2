// A saved catalog from the fuzzer's bytes, compared with a library and with itself in both
// formats. Every run ends with 0, 1 or 2; 2 is said on standard error (a document that is no
// saved catalog in one line a side) with nothing on standard output, 0 and 1 say nothing there;
// the JSON is one valid document; the output keeps in proportion to the input; the comparison
// ends alike both ways round, and a document is never different from itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "fuzz_cli_runs.hpp"
#include "fuzz_saved_input.hpp"

namespace {

constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

const std::string& library_path() {
    static const std::string path =
        fuzz::write_library("lib.p22", fixture::library_bytes(fuzz::saved_catalog_library()));
    return path;
}

// `sides`: how many sides are the document, each of which says in one line that it is none.
void check_run(const fuzz::cli_outcome& run, std::string_view format, std::size_t sides,
               std::size_t input_size) {
    if (run.status < 0 || run.status > 2) fuzz::broken("exit status outside 0 to 2", run.err);
    if ((run.status == 2) != !run.err.empty())
        fuzz::broken("status and messages disagree", run.err);
    if (run.out.size() > 100 * input_size + 64 * 1024) fuzz::broken("output out of proportion", "");
    if (run.status == 2) {
        if (!run.out.empty()) fuzz::broken("output beside a failure", run.out);
        if (run.err.find("not a saved catalog of one file") != std::string::npos &&
            fuzz::lines_of(run.err).size() != sides)
            fuzz::broken("a document that is none said in other than a line a side", run.err);
        return;
    }
    if (format != "--format=json") return;
    if (run.out.empty() || run.out.back() != '\n') fuzz::broken("document not ended", run.out);
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(run.out.data(), run.out.size() - 1);
    if (doc.HasParseError())
        fuzz::broken(rapidjson::GetParseError_En(doc.GetParseError()), run.out);
    if (!doc.IsObject()) fuzz::broken("not an object", run.out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string saved = fuzz::write_library("saved.json", {data, size});
    const std::string& library = library_path();
    int statuses[fuzz::saved_runs.size()] = {};
    for (std::size_t i = 0; i < fuzz::saved_runs.size(); ++i) {
        const fuzz::saved_run& r = fuzz::saved_runs[i];
        bool saved_first = r.sides != fuzz::saved_run_sides::library_saved;
        bool saved_second = r.sides != fuzz::saved_run_sides::saved_library;
        std::vector<std::string_view> arguments = {"--diff", r.format, "-j1",
                                                   saved_first ? saved : library,
                                                   saved_second ? saved : library};
        fuzz::cli_outcome run = fuzz::run_cli_arguments(arguments, unlimited);
        check_run(run, r.format, saved_first && saved_second ? 2 : 1, size);
        statuses[i] = run.status;
        if (r.sides == fuzz::saved_run_sides::saved_saved && run.status == 1)
            fuzz::broken("a document differs from itself", run.out);
    }
    for (std::size_t i = 0; i < fuzz::saved_runs.size(); i += 3)
        if (statuses[i] != statuses[i + 1])
            fuzz::broken("the comparison ends otherwise backward", "");
    if (statuses[0] != statuses[3]) fuzz::broken("the formats end otherwise", "");
    return 0;
}
