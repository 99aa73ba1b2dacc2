#include "failure/error_messages.hpp"

#include "host/dos_codes.hpp"

namespace {
struct error_row {
    int code;
    std::string_view text;
};

// The first row with a matching code wins, so a code should appear once; different codes may share
// a text, as 205 to 207 do.
constexpr error_row error_messages[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {100, "Read past end of file"},
    {101, "Disk full"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File opened in bad mode"},
    {105, "File opened in bad mode"},
    {106, "Invalid numeric format"},
    {200, "Division by zero"},
    {201, "Out of range"},
    {202, "Stack overflow"},
    {203, "Heap overflow"},
    {204, "Invalid pointer operation"},
    {205, "Floating point error"},
    {206, "Floating point error"},
    {207, "Floating point error"},
    {250, "Break by operator."},
};
} // namespace

std::string_view error_message(int code) {
    for (const error_row& row : error_messages)
        if (row.code == code) return row.text;
    return {};
}

namespace {
// The codes the hosts add beyond DOS's have no text in the report's table; a failed write still
// says its cause in words where one is known.
std::string_view host_failure_message(std::uint16_t code) {
    switch (code) {
    case dos_code::file_too_large:
        return "File too large";
    case dos_code::name_too_long:
        return "File name too long";
    case dos_code::broken_pipe:
        return "Broken pipe";
    default:
        return {};
    }
}
} // namespace

std::string write_failure_words(std::uint16_t code) {
    std::string_view why = error_message(code);
    if (why.empty()) why = host_failure_message(code);
    return why.empty() ? "write failed (code " + std::to_string(code) + ")" : std::string(why);
}
