// The cross-reference and the comparison of two libraries cut from the fuzzer's bytes, in every
// format. Every run ends with a status the command allows and says a file it could not read on
// standard error; the JSON formats give one valid document (the comparison none when it could
// not read a file whole). The comparison is the same both ways
// round, and a library read whole is the same as itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "fuzz_cli_runs.hpp"

namespace {

constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

void check_json(const std::string& text) {
    if (text.empty() || text.back() != '\n') fuzz::broken("document not ended", text);
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size() - 1);
    if (doc.HasParseError()) fuzz::broken(rapidjson::GetParseError_En(doc.GetParseError()), text);
    if (!doc.IsObject()) fuzz::broken("not an object", text);
}

void check_run(const fuzz::cli_outcome& run, std::size_t input_size) {
    if (run.status < 0 || run.status > 2) fuzz::broken("exit status outside 0 to 2", run.err);
    if (run.out.size() > 100 * input_size + 64 * 1024) fuzz::broken("output out of proportion", "");
}

void check_xref(const fuzz::cli_outcome& run) {
    // 1 and 2 only for a file not read whole or not opened, which standard error says.
    if ((run.status != 0) != !run.err.empty())
        fuzz::broken("status and messages disagree", run.err);
}

void check_diff(std::size_t kind, const std::string& first, const std::string& second,
                const fuzz::cli_outcome& run) {
    // 2 only for a file not read whole; 1 says the two differ, which is no failure.
    if ((run.status == 2) != !run.err.empty())
        fuzz::broken("status and messages disagree", run.err);
    fuzz::cli_outcome back = fuzz::run_cli_case(kind, second, first, unlimited);
    if (back.status != run.status) fuzz::broken("the comparison differs backward", back.err);
    fuzz::cli_outcome self = fuzz::run_cli_case(kind, first, first, unlimited);
    if (self.status == 1) fuzz::broken("a library differs from itself", self.out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::cli_input in = fuzz::decode_cli_input({data, size}, fuzz::first_link_run, false);
    std::string first = fuzz::write_library("a.p22", in.first);
    std::string second = fuzz::write_library("b.p22", in.second);
    fuzz::cli_outcome run = fuzz::run_cli_case(in.run, first, second, unlimited);
    check_run(run, size);
    const fuzz::cli_run_kind& kind = fuzz::cli_runs[in.run];
    // A comparison that could not read a file whole gives no document at all.
    bool documentless = kind.command == fuzz::cli_command_kind::diff && run.status == 2;
    if (kind.options[1] == "--format=json" && !(documentless && run.out.empty()))
        check_json(run.out);
    if (kind.command == fuzz::cli_command_kind::diff)
        check_diff(in.run, first, second, run);
    else
        check_xref(run);
    return 0;
}
