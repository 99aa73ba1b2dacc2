/*
 * Lets tests run the command line in their own process and check what it wrote. run_cli joins
 * in-memory streams and keys to the entry point and collects the results; schema_errors builds the
 * arguments for validator_errors, which hands a text to an outside script through temporary files;
 * csv_fields splits CSV output into cells to compare.
 */
#include "catalog_harness.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string_view>

#include "driver/cli/cli_command_line.hpp"
#include "host/break_flag.hpp"
#include "host/host_path_files.hpp"
#include "memory_files.hpp"
#include "support/test_console.hpp"

namespace catalog_fixture {

cli_run run_cli(const std::vector<std::string>& arguments, const cli_run_options& options) {
    memory_file_system standard;
    standard.set_standard_input(
        std::vector<unsigned char>(options.standard_input.begin(), options.standard_input.end()));
    host_path_files files(standard);
    fixture::string_sink out, err;
    if (options.output_is_terminal) out.filter = control_filter::posix_terminal;
    fixture::string_keys keys(options.keys);
    cli_host io{files, out, keys, err, options.input_is_terminal, false, options.outputs};
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    cli_run run;
    run.status = run_cli_command_line(views, io);
    run.out = out.text;
    run.err = err.text;
    run.key_waits = keys.waits;
    return run;
}

std::string validator_errors(const std::string& script_and_arguments, const std::string& text) {
    if (std::string_view(RIZIZAZI_PYTHON).empty()) return {};
    namespace fs = std::filesystem;
    // A random part in the name keeps tests that run at the same time from sharing files.
    std::mt19937_64 pick(std::random_device{}());
    fs::path base = fs::temp_directory_path() / ("rizizazi-schema-" + std::to_string(pick()));
    fs::path input = base.string() + ".json", report = base.string() + ".txt";
    // The stream is a temporary, so it is closed at the end of this statement, before the script
    // opens the file.
    std::ofstream(input, std::ios::binary) << text;
    std::string command = std::string(RIZIZAZI_PYTHON) + " " + RIZIZAZI_SOURCE_DIR + "/" +
                          script_and_arguments + " " + input.string() + " > " + report.string() +
                          " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(report);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    fs::remove(input, ignored);
    fs::remove(report, ignored);
    if (status == 0) return {};
    // An empty string means success, so a failed run that printed nothing needs a text of its own.
    return said.empty() ? "the validator failed to run" : said;
}

std::string schema_errors(const std::string& text, bool jsonl) {
    return validator_errors(std::string("tests/catalog/validate_catalog.py ") +
                                RIZIZAZI_SOURCE_DIR + "/docs/catalog.schema.json " +
                                (jsonl ? "jsonl" : "json"),
                            text);
}

// Goes character by character, with quoted telling whether commas and line ends are text or
// separators. The line "a,""b",c gives the two fields a,"b and c. A row is added when its CR LF is
// reached.
std::vector<std::vector<std::string>> csv_fields(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Tested before the closing quote: two quotes inside a quoted field are one quote of
            // text, and the second is skipped.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace catalog_fixture
