#include "driver/cli/xref_diff_command.hpp"

#include "diff/diff_writer.hpp"
#include "xref/xref_writer.hpp"

namespace {
constexpr int status_ok = 0, status_different = 1, status_trouble = 2, status_unresolved = 3,
              status_break = 255;

xref_format xref_format_of(output_format format) {
    switch (format) {
    case output_format::json:
        return xref_format::json;
    case output_format::dot:
        return xref_format::dot;
    case output_format::html:
        return xref_format::html;
    default:
        return xref_format::text;
    }
}
} // namespace

struct xref_diff_command::writers {
    std::unique_ptr<xref_writer> xref;
    std::unique_ptr<diff_writer> diff;
};

xref_diff_command::xref_diff_command(const cli_options& options, console_output& out)
    : writers_(std::make_unique<writers>()), command_(options.command),
      fail_unresolved_(options.fail_unresolved) {
    if (command_ == cli_command::diff)
        writers_->diff = make_diff_writer(
            options.format == output_format::json ? diff_format::json : diff_format::text, out);
    else
        writers_->xref = make_xref_writer(xref_format_of(options.format), out);
}

xref_diff_command::~xref_diff_command() = default;

catalog_writer& xref_diff_command::writer() {
    if (writers_->diff) return *writers_->diff;
    return *writers_->xref;
}

int xref_diff_command::status(int read_status) const {
    if (read_status == status_break) return status_break;
    if (writers_->diff) {
        if (read_status != status_ok) return status_trouble;
        return writers_->diff->differs() ? status_different : status_ok;
    }
    if (read_status == status_ok && fail_unresolved_ && writers_->xref->any_unresolved())
        return status_unresolved;
    return read_status;
}
