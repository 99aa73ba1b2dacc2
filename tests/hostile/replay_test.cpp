// Replays the fuzz targets' seed corpus and every past fuzz finding through the code the targets
// run, with the same properties; under the sanitizer build this is where a fixed finding would
// come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_runs.hpp"

namespace {

// The macro has to come from the build's compile definitions; both tests join their corpus and
// findings directories to it.
const std::filesystem::path source_dir = RIZIZAZI_SOURCE_DIR;

// A directory that does not exist gives an empty list instead of an exception, so a target may
// have no findings directory. Subdirectories are not entered. The sort is needed because
// directory_iterator promises no order, and failures should appear in the same order on each run.
std::vector<std::filesystem::path> inputs_in(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Binary mode keeps line-end bytes as they are stored.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(hostile_replay, library_corpus_and_findings_keep_every_property) {
    std::vector<std::filesystem::path> files = inputs_in(source_dir / "fuzz/corpus/library");
    // Only the corpus must hold files. Without this stop a wrong source directory would leave the
    // loop with nothing to run, and the test would pass.
    ASSERT_FALSE(files.empty());
    for (const auto& path : inputs_in(source_dir / "tests/hostile/findings/library"))
        files.push_back(path);
    for (const auto& path : files) {
        const std::vector<std::uint8_t> bytes = read_bytes(path);
        fuzz::library_case c;
        fuzz::run_library_case(c, bytes.data(), bytes.size());
        const char* problem = fuzz::library_case_problem(c, bytes.size());
        // A null problem means that each property held. EXPECT lets the remaining files run after
        // one has failed.
        EXPECT_EQ(problem, nullptr) << path << ": " << problem << "\n" << c.result.output;
    }
}

TEST(hostile_replay, param_file_corpus_and_findings_keep_every_property) {
    std::vector<std::filesystem::path> files = inputs_in(source_dir / "fuzz/corpus/param_file");
    ASSERT_FALSE(files.empty());
    for (const auto& path : inputs_in(source_dir / "tests/hostile/findings/param_file"))
        files.push_back(path);
    for (const auto& path : files) {
        const std::vector<std::uint8_t> bytes = read_bytes(path);
        fuzz::param_case c;
        fuzz::run_param_case(c, bytes.data(), bytes.size());
        const char* problem = fuzz::param_case_problem(c, bytes.size());
        EXPECT_EQ(problem, nullptr) << path << ": " << problem << "\n" << c.result.output;
    }
}

} // namespace
