// Every format and command of the second command line over two libraries, with standard output
// that fails after the number of bytes the input names. Once it has failed the run must end at
// once: status 2, no write tried after the failed one, and one line on standard error that
// blames the output, the last the run says; a failed output is never a file's read failure.
// A run whose output took all it wrote ends as the command's statuses allow.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_cli_runs.hpp"

namespace {

void check_failed_run(const fuzz::cli_outcome& run) {
    if (run.status != 2) fuzz::broken("failed output without status 2", run.err);
    if (run.calls_after_failure != 0) fuzz::broken("written after the output failed", run.err);
    std::vector<std::string_view> lines = fuzz::lines_of(run.err);
    std::size_t blamed = 0;
    for (std::string_view line : lines) {
        if (line.find("standard output") != std::string_view::npos) ++blamed;
        if (line.find("read failed") != std::string_view::npos)
            fuzz::broken("a failed output blamed on a file", run.err);
    }
    if (blamed != 1) fuzz::broken("not one line for the failed output", run.err);
    if (lines.back().find("standard output") == std::string_view::npos)
        fuzz::broken("said something after the failed output", run.err);
}

void check_whole_run(const fuzz::cli_outcome& run) {
    // The catalog and the cross-reference: 0, 1 a file not read whole, 2 one not opened; the
    // comparison: 0 the same, 1 different, 2 a file not read whole.
    if (run.status < 0 || run.status > 2) fuzz::broken("exit status outside 0 to 2", run.err);
    if (run.err.find("standard output") != std::string::npos)
        fuzz::broken("an output that did not fail blamed", run.err);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::cli_input in = fuzz::decode_cli_input({data, size}, 0, true);
    std::string first = fuzz::write_library("a.p22", in.first);
    std::string second = fuzz::write_library("b.p22", in.second);
    fuzz::cli_outcome run = fuzz::run_cli_case(in.run, first, second, in.output_room);
    if (run.out.size() > in.output_room) fuzz::broken("wrote past the failure point", run.out);
    if (run.output_failed)
        check_failed_run(run);
    else
        check_whole_run(run);
    return 0;
}
