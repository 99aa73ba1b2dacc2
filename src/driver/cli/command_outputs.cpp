#include "driver/cli/command_outputs.hpp"

#include <optional>
#include <string>

#include "driver/cli/text_report.hpp"
#include "failure/error_messages.hpp"
#include "failure/stop.hpp"
#include "host/raw_file.hpp"
#include "host/standard_streams.hpp"
#include "library/library_cursor.hpp"

namespace {
constexpr int status_ok = 0, status_unread = 1, status_usage = 2, status_different = 1,
              status_unresolved = 3, status_break = 255;
constexpr std::uint16_t legacy_not_found_code = 2;

class messages {
  public:
    explicit messages(output_sink& errors) : errors_(errors) {}
    void say(std::string_view text) { ::say(errors_, text); }

  private:
    output_sink& errors_;
};

std::string shown_name(std::string_view name) {
    return name == "-" ? std::string("standard input") : std::string(name);
}

bool ends_in_image_extension(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && (tail[1] == 'b' || tail[1] == 'B') && tail[2] == '2' && tail[3] == '2';
}

bool is_image(std::string_view name, forced_kind kind) {
    if (kind != forced_kind::by_name) return kind == forced_kind::image;
    return ends_in_image_extension(name);
}

std::string_view host_name_of(std::string_view name) {
    return name == "-" ? "" : name;
}

std::string refusal_text(open_refusal refusal, std::uint16_t code) {
    switch (refusal) {
    case open_refusal::not_found:
        return "no such file";
    case open_refusal::folder:
        return "is a folder, not a file";
    case open_refusal::permission:
        return "permission denied";
    case open_refusal::none:
    case open_refusal::other:
        break;
    }
    std::string text = "cannot be opened";
    if (std::string_view why = error_message(code); !why.empty()) {
        text += ": ";
        text += why;
    }
    text += " (DOS error " + std::to_string(code) + ")";
    return text;
}

std::string failure_text(const read_failure& failure) {
    switch (failure.kind) {
    case failure_kind::past_end:
    case failure_kind::skip_outside:
        return "cut short at byte " + std::to_string(failure.position);
    case failure_kind::damaged:
        return "damaged entry at byte " + std::to_string(failure.position);
    case failure_kind::too_many_params:
        return "more than 30 parameters in an entry";
    case failure_kind::io: {
        std::string text = "read failed at byte " + std::to_string(failure.position);
        if (std::string_view why = error_message(failure.code); !why.empty()) {
            text += ": ";
            text += why;
        }
        return text;
    }
    case failure_kind::none:
        break;
    }
    return "could not be read whole";
}

// Opens a file, saying why on standard error when it cannot be; the host's code is returned.
std::uint16_t open_named(host_context& host, raw_file& file, std::string_view name,
                         host_path_files& files, messages& say) {
    file.open(host, host_name_of(name));
    std::uint16_t code = host.pending.take();
    if (code != 0) say.say(shown_name(name) + ": " + refusal_text(files.last_refusal(), code));
    return code;
}

// Hands each module of the walk on to the writer, with its file, until standard output fails:
// then nothing more of the run can be written and the walk ends at once.
class module_forwarder final : public catalog_module_sink {
  public:
    module_forwarder(catalog_writer& writer, const catalog_file& file, const console_output& out)
        : writer_(writer), file_(file), out_(out) {}
    bool module(const catalog_module& m) override {
        writer_.module(file_, m);
        return out_.first_failure() == 0;
    }

  private:
    catalog_writer& writer_;
    const catalog_file& file_;
    const console_output& out_;
};

int catalog_one_file(host_context& host, cli_host& io, catalog_writer& writer,
                     std::string_view name, const cli_options& options, messages& say) {
    catalog_file f;
    f.path = name;
    f.path_utf8 = path_text_of(name);
    f.image = is_image(name, options.kind);
    raw_file file;
    if (std::uint16_t code = open_named(host, file, name, io.files, say); code != 0) {
        catalog_error error;
        error.code = legacy_not_found_code;
        error.message = "*** File does not exist: " + path_text_of(name).utf8;
        writer.file(f);
        writer.file_end(f, error);
        return status_usage;
    }
    const opened_facts& facts = io.files.last_opened();
    if (facts.size >= 0) f.bytes = facts.size;
    if (facts.has_time) f.modified = facts.modified;
    writer.file(f);
    library_cursor cursor(host, file);
    module_forwarder forward(writer, f, host.out);
    std::optional<catalog_error> error;
    try {
        error = walk_catalog(cursor, f.image, forward);
    } catch (const program_stop&) {
        file.close(host);
        host.pending.take();
        throw;
    }
    file.close(host);
    host.pending.take();
    // A failed write to standard output leaves its code pending, and a read after it fails on
    // that code: the failure is the output's, which the run says once at its end.
    if (host.out.first_failure() != 0) return status_usage;
    writer.file_end(f, error);
    if (!error) return status_ok;
    std::string text = shown_name(name) + ": " + failure_text(cursor.failure());
    if (error->nr) text += " (entry " + std::to_string(*error->nr);
    if (error->entry_start) text += " at byte " + std::to_string(*error->entry_start) + ")";
    say.say(text);
    return status_unread;
}

int report_one_file(host_context& host, cli_host& io, std::string_view name,
                    const cli_options& options, messages& say) {
    bool image = is_image(name, options.kind);
    if (name != "-") {
        // The file is tried first, so that one which cannot be opened is said on standard error
        // and gets no report at all.
        raw_file probe;
        if (open_named(host, probe, name, io.files, say) != 0) return status_usage;
        probe.close(host);
        host.pending.take();
    }
    report_choice choice{.mode = image ? listing_mode::image : options.mode,
                         .pause = options.pause,
                         .lf_line_ends = !options.printer,
                         .pages = options.printer};
    text_report_outcome outcome = list_as_report(host, host_name_of(name), choice);
    if (host.out.first_failure() != 0) return status_usage; // said once, at the end of the run
    if (outcome.status == status_ok) return status_ok;
    if (outcome.status == status_break && outcome.failure.kind == failure_kind::none)
        return status_break;
    if (!outcome.failure) {
        // Nothing was read wrong: the file could not be opened (or closed) where the report did.
        say.say(shown_name(name) + ": could not be opened for the report (status " +
                std::to_string(outcome.status) + ")");
        return status_usage;
    }
    say.say(shown_name(name) + ": " + failure_text(outcome.failure));
    return status_unread;
}

class report_output final : public command_output {
  public:
    int file(file_run& run, std::string_view name) override {
        messages say(run.io.errors);
        return report_one_file(run.host, run.io, name, run.options, say);
    }
};

// The catalog walk of each file into a writer.
template <class writer_type> class walk_output : public command_output {
  public:
    explicit walk_output(std::unique_ptr<writer_type> writer) : writer_(std::move(writer)) {}
    void begin() override { writer_->begin(); }
    int file(file_run& run, std::string_view name) override {
        messages say(run.io.errors);
        return catalog_one_file(run.host, run.io, *writer_, name, run.options, say);
    }
    void end() override { writer_->end(); }

  protected:
    std::unique_ptr<writer_type> writer_;
};

class xref_output final : public walk_output<xref_writer> {
  public:
    xref_output(std::unique_ptr<xref_writer> writer, bool fail_unresolved)
        : walk_output(std::move(writer)), fail_unresolved_(fail_unresolved) {}
    int status(int read_status) const override {
        if (read_status == status_ok && fail_unresolved_ && writer_->any_unresolved())
            return status_unresolved;
        return read_status;
    }

  private:
    bool fail_unresolved_;
};

class diff_output final : public walk_output<diff_writer> {
  public:
    using walk_output::walk_output;
    int status(int read_status) const override {
        if (read_status == status_break) return status_break;
        if (read_status != status_ok) return status_usage;
        return writer_->differs() ? status_different : status_ok;
    }
};
} // namespace

std::unique_ptr<command_output> make_report_output(const cli_options&, console_output&) {
    return std::make_unique<report_output>();
}

std::unique_ptr<command_output> make_catalog_output(catalog_format format, console_output& out,
                                                    bool csv_raw) {
    return std::make_unique<walk_output<catalog_writer>>(make_catalog_writer(format, out, csv_raw));
}

std::unique_ptr<command_output> make_xref_output(xref_format format, const cli_options& options,
                                                 console_output& out) {
    return std::make_unique<xref_output>(make_xref_writer(format, out), options.fail_unresolved);
}

std::unique_ptr<command_output> make_diff_output(diff_format format, console_output& out) {
    return std::make_unique<diff_output>(make_diff_writer(format, out));
}

bool taken_as_image(std::string_view name, forced_kind kind) {
    return is_image(name, kind);
}
