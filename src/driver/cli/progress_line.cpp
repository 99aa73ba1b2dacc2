/*
 * Keeps one status line on the error stream, redrawn over itself, and passes messages through it.
 * start sets the clock and draws; file_done counts and redraws if the last drawing is old enough;
 * write_all blanks the line, passes the message on and draws again. After finish nothing is drawn
 * any more, while messages still pass. draw and blank share shown_, the width that has to be
 * covered.
 */
#include "driver/cli/progress_line.hpp"

#include <cstdio>

namespace {
constexpr auto redraw_interval = std::chrono::milliseconds(100);

std::string rate_text(double bytes_per_second) {
    const char* units[] = {"B/s", "KiB/s", "MiB/s", "GiB/s"};
    int unit = 0;
    // 1536 becomes "1.5 KiB/s"; the last unit takes whatever is larger.
    while (bytes_per_second >= 1024 && unit < 3) {
        bytes_per_second /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", bytes_per_second, units[unit]);
    return text;
}

std::string time_text(double seconds) {
    // Rounded to whole seconds before it is split, so 59.6 gives "1:00" and not "0:60"; 3725 gives
    // "1:02:05".
    auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}
} // namespace

progress_line::progress_line(output_sink& errors, std::size_t total_files, std::int64_t total_bytes)
    : errors_(errors), total_files_(total_files), total_bytes_(total_bytes) {}

std::string progress_line::text_of(std::size_t done, std::size_t total, std::int64_t bytes_done,
                                   std::int64_t total_bytes, double seconds) {
    std::string text = "rizizazi: " + std::to_string(done) + "/" + std::to_string(total) + " files";
    bool measured = seconds > 0 && bytes_done > 0;
    text += ", " + (measured ? rate_text(static_cast<double>(bytes_done) / seconds)
                             : std::string("-- B/s"));
    // The time left at the pace so far: by bytes where the sizes are known, else by files.
    double left = -1;
    // With 200 of 800 bytes done in 10 seconds, 10 * 600 / 200 leaves 30 seconds, shown as "0:30".
    if (measured && total_bytes > 0)
        left = seconds * static_cast<double>(total_bytes - bytes_done) /
               static_cast<double>(bytes_done);
    else if (seconds > 0 && done > 0)
        left = seconds * static_cast<double>(total - done) / static_cast<double>(done);
    // Negative means no estimate, or more bytes done than the total foresaw: then the time is 0 if
    // all files are done, else "--:--".
    if (left < 0) left = done == total ? 0 : -1;
    text += ", " + (left >= 0 ? time_text(left) : std::string("--:--")) + " left";
    return text;
}

void progress_line::start() {
    started_ = clock::now();
    draw();
}

void progress_line::file_done(std::int64_t bytes) {
    ++done_;
    if (bytes > 0) bytes_done_ += bytes;
    if (clock::now() - drawn_ >= redraw_interval) draw();
}

void progress_line::finish() {
    blank();
    finished_ = true;
}

std::uint16_t progress_line::write_all(const char* bytes, std::size_t count) {
    blank();
    std::uint16_t code = errors_.write_all(bytes, count);
    // The code returned is that of the message alone; failures to draw or blank the line are
    // ignored.
    if (!finished_) draw();
    return code;
}

void progress_line::draw() {
    if (finished_) return;
    drawn_ = clock::now();
    double seconds = std::chrono::duration<double>(drawn_ - started_).count();
    std::string text = text_of(done_, total_files_, bytes_done_, total_bytes_, seconds);
    std::string line = "\r" + text;
    // A shorter line than the last leaves none of it behind.
    if (text.size() < shown_) line += std::string(shown_ - text.size(), ' ');
    errors_.write_all(line.data(), line.size());
    // Keeps the greatest width since the last blanking, because the padding behind a shorter text
    // is part of what blank covers.
    shown_ = text.size() > shown_ ? text.size() : shown_;
}

void progress_line::blank() {
    if (shown_ == 0) return;
    std::string line = "\r" + std::string(shown_, ' ') + "\r";
    errors_.write_all(line.data(), line.size());
    shown_ = 0;
}
