/*
 * Runs the commands whose answer depends on the whole reading, through one of two writers: a
 * diff_writer for diff, an xref_writer for the others. The constructor makes exactly one of them,
 * and its presence is what the other methods branch on. writer() gives it to the caller; status
 * and remark draw on its result and so belong after the reading.
 */
#include "driver/cli/xref_diff_command.hpp"

#include "diff/diff_writer.hpp"
#include "xref/xref_writer.hpp"

namespace {
constexpr int status_ok = 0, status_different = 1, status_trouble = 2, status_unresolved = 3,
              status_break = 255;

xref_request xref_request_of(const cli_options& options);

xref_format xref_format_of(output_format format) {
    switch (format) {
    case output_format::json:
        return xref_format::json;
    case output_format::dot:
        return xref_format::dot;
    case output_format::html:
        return xref_format::html;
    // A format without an xref counterpart falls back to text.
    default:
        return xref_format::text;
    }
}
xref_request xref_request_of(const cli_options& options) {
    xref_request request;
    request.question = options.command == cli_command::why          ? xref_question::why
                       : options.command == cli_command::if_removed ? xref_question::if_removed
                                                                    : xref_question::xref;
    request.format = xref_format_of(options.format);
    request.roots = options.roots;
    request.why_name = options.why_name;
    request.removed = options.removed;
    request.focus = options.focus;
    // Without a depth option the request keeps its own default.
    if (options.depth) request.depth = *options.depth;
    return request;
}
} // namespace

// Defined only here, which is why the destructor is also defined in this file: deleting the
// writers needs the complete type.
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
        writers_->xref = make_xref_writer(xref_request_of(options), out);
}

xref_diff_command::~xref_diff_command() = default;

catalog_writer& xref_diff_command::writer() {
    if (writers_->diff) return *writers_->diff;
    return *writers_->xref;
}

int xref_diff_command::status(int read_status) const {
    // A break outranks every answer, as the reading was cut short.
    if (read_status == status_break) return status_break;
    if (writers_->diff) {
        // Any failed reading becomes 2, even a read status of 1, so that 1 from a diff always
        // means a difference.
        if (read_status != status_ok) return status_trouble;
        return writers_->diff->differs() ? status_different : status_ok;
    }
    const xref_outcome& outcome = writers_->xref->outcome();
    // Tested before the read status, so an unknown name gives 2 even when the reading failed with
    // another code.
    if (outcome.unknown) return status_trouble;
    if (read_status != status_ok) return read_status;
    // These two questions report their answer as 0 or 1 and leave fail_unresolved_ out of account;
    // only the plain xref can end with 3.
    if (command_ == cli_command::why || command_ == cli_command::if_removed)
        return outcome.answer_fails ? status_different : status_ok;
    if (fail_unresolved_ && outcome.any_unresolved) return status_unresolved;
    return status_ok;
}

std::optional<std::string> xref_diff_command::remark() const {
    if (!writers_->xref) return std::nullopt;
    const xref_outcome& outcome = writers_->xref->outcome();
    // The text about an unknown name takes the place of the ordinary remark; the two are not
    // joined.
    return outcome.unknown ? outcome.unknown : outcome.remark;
}
