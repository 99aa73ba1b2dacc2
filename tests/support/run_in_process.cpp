/*
 * Runs the program inside the test process and gives tests a scratch directory to run it in. Each
 * run builds its own host from the caller's files, output and keys, or from local defaults, and
 * gathers the results afterwards. The break flag and the current directory belong to the whole
 * process, so runs and temp_dir objects must not overlap across threads, and nested temp_dir
 * objects must end in reverse order.
 */
#include "run_in_process.hpp"

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string_view>

#include "driver/legacy/run_program.hpp"
#include "host/break_flag.hpp"
#include "host/host_context.hpp"
#include "host_files.hpp"
#include "test_console.hpp"

namespace fixture {

run_result run_in_process(const std::vector<std::string>& arguments, const run_options& options) {
    host_file_system real_files;
    file_system& files = options.files ? *options.files : real_files;
    string_sink sink;
    string_keys keys(options.keys);
    auto host = std::make_unique<host_context>(files, options.output ? *options.output : sink,
                                               options.key_input ? *options.key_input : keys);
    // The flag outlives a run, so a break left set earlier would reach this one.
    break_requested.store(false);
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    run_result result;
    result.status = run_program(views, *host);
    // Output and key waits come from the local sink and keys; with a caller's own output or
    // key_input they stay empty and 0.
    result.output = sink.text;
    result.key_waits = keys.waits;
    result.output_failure = host->out.first_failure();
    break_requested.store(false);
    return result;
}

temp_dir::temp_dir() {
    // A name nobody else holds: create_directory fails on one that exists, so no two tests meet.
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::mt19937_64 pick(std::random_device{}());
    for (int attempt = 0;; ++attempt) {
        std::filesystem::path candidate = base / ("rizizazi-test-" + std::to_string(pick()));
        if (std::filesystem::create_directory(candidate)) {
            // Resolves symbolic links, so that path_ names the real directory.
            path_ = std::filesystem::canonical(candidate);
            break;
        }
        if (attempt == 100) throw std::runtime_error("no fresh temporary directory");
    }
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

temp_dir::~temp_dir() {
    std::error_code ignored;
    // Leaves the directory first, since Windows won't remove a current directory. The error_code
    // overloads keep the destructor from throwing on file system errors.
    std::filesystem::current_path(previous_, ignored);
    // A test may have taken rights away from the directory, which would block removing its
    // contents.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void temp_dir::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void temp_dir::write(const std::string& name, const std::string& text) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << text;
}

void temp_dir::touch(const std::string& name, int year, int month, int day, int hour,
                     int minute) const {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    when.tm_isdst = -1;
    auto moment = std::chrono::system_clock::from_time_t(std::mktime(&when));
    std::filesystem::last_write_time(path_ / name, std::chrono::file_clock::from_sys(moment));
}

// "a\r\n\r\nb" gives "a", "" and "b"; "a\r\n" gives just "a", and empty output gives no lines. A
// lone CR or LF stays inside its line.
std::vector<std::string> report_lines(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = output.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(output.substr(start, end - start));
        start = end + 2;
    }
    if (start < output.size()) lines.push_back(output.substr(start));
    return lines;
}

} // namespace fixture
