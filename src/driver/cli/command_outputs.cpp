#include "driver/cli/command_outputs.hpp"

#include <optional>
#include <string>

#include "catalog/dataset_writer.hpp"
#include "catalog/file_digest.hpp"
#include "diff/saved_catalog.hpp"
#include "driver/cli/cli_help.hpp"
#include "driver/cli/text_report.hpp"
#include "failure/error_messages.hpp"
#include "failure/key_service.hpp"
#include "failure/stop.hpp"
#include "host/break_flag.hpp"
#include "host/dos_codes.hpp"
#include "host/raw_file.hpp"
#include "host/standard_streams.hpp"
#include "library/library_cursor.hpp"

namespace {
// Runs `read` over an open file and closes the file after it, whether it ends or a break stops
// it; a code the close leaves pending is the file's, never the next one's.
template <typename step> auto read_then_close(host_context& host, raw_file& file, step&& read) {
    try {
        auto result = read();
        file.close(host);
        host.pending.take();
        return result;
    } catch (const program_stop&) {
        file.close(host);
        host.pending.take();
        throw;
    }
}
constexpr int status_ok = 0, status_unread = 1, status_usage = 2, status_different = 1,
              status_unresolved = 3, status_answer_fails = 1, status_break = 255;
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
    case open_refusal::not_regular:
        return "is not a regular file";
    case open_refusal::none:
    case open_refusal::other:
        break;
    }
    if (code == dos_code::name_too_long) return "the name is too long";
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
    // An open can wait (a FIFO with no writer yet); a break ends that wait and the run.
    if (code != 0) poll_break();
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

// What may take an opened file before the walk does: a status where it has read the file itself,
// nothing where the walk is to read it (from its start).
class opened_file_taker {
  public:
    virtual ~opened_file_taker() = default;
    virtual std::optional<int> take(raw_file& file) = 0;
};

// What is said of a folder below an operand that could not be read, on standard error and in its
// error record alike.
std::string folder_text(const listed_file& listed) {
    std::string text = "the folder cannot be read";
    if (listed.error == dos_code::name_too_long) return text + ": the name is too long";
    if (std::string_view why = error_message(listed.error); !why.empty()) {
        text += ": ";
        text += why;
    } else {
        text += " (DOS error " + std::to_string(listed.error) + ")";
    }
    return text;
}

// A folder that could not be read is one file record with its error, and a line on standard
// error; the run goes on.
int unreadable_folder(catalog_writer* writer, const listed_file& listed, messages& say) {
    std::string reason = folder_text(listed);
    say.say(listed.path + ": " + reason);
    if (!writer) return status_unread;
    catalog_file f;
    f.path = listed.path;
    f.path_utf8 = path_text_of(listed.path);
    f.file_index = listed.index;
    catalog_error error;
    error.code = legacy_not_found_code;
    error.reason = std::move(reason);
    error.message = "*** Folder cannot be read: " + f.path_utf8.utf8;
    writer->file(f);
    writer->file_end(f, error);
    return status_unread;
}

int catalog_one_file(host_context& host, cli_host& io, catalog_writer& writer,
                     const listed_file& listed, const cli_options& options, messages& say,
                     opened_file_taker* taker = nullptr) {
    if (listed.error != 0) return unreadable_folder(&writer, listed, say);
    io.files.set_regular_only(listed.regular_only);
    std::string_view name = listed.path;
    catalog_file f;
    f.path = name;
    f.path_utf8 = path_text_of(name);
    f.file_index = listed.index;
    f.image = is_image(name, options.kind);
    raw_file file;
    if (std::uint16_t code = open_named(host, file, name, io.files, say); code != 0) {
        catalog_error error;
        error.code = legacy_not_found_code;
        error.reason = refusal_text(io.files.last_refusal(), code);
        error.message = "*** File does not exist: " + path_text_of(name).utf8;
        writer.file(f);
        writer.file_end(f, error);
        return status_usage;
    }
    const opened_facts& facts = io.files.last_opened();
    if (taker)
        if (std::optional<int> status = taker->take(file)) return *status;
    if (facts.size >= 0) f.bytes = facts.size;
    if (facts.has_time) f.modified = facts.modified;
    bool rereadable = facts.size >= 0;
    if (rereadable) f.digest_known = digest_whole_file(host, file, f.digest);
    writer.file(f);
    library_cursor cursor(host, file);
    module_forwarder forward(writer, f, host.out);
    std::optional<catalog_error> error = read_then_close(
        host, file, [&] { return walk_catalog(cursor, f.image, forward, rereadable, f.trailing); });
    // A failed write to standard output leaves its code pending, and a read after it fails on
    // that code: the failure is the output's, which the run says once at its end.
    if (host.out.first_failure() != 0) return status_usage;
    if (error && error->changed) {
        error->reason = *error->message;
    } else if (error) {
        error->reason = failure_text(cursor.failure());
        if (error->nr) error->reason += " (entry " + std::to_string(*error->nr);
        if (error->entry_start)
            error->reason += " at byte " + std::to_string(*error->entry_start) + ")";
    }
    writer.file_end(f, error);
    if (!error) return status_ok;
    say.say(shown_name(name) + ": " + error->reason);
    return status_unread;
}

int report_one_file(host_context& host, cli_host& io, const listed_file& listed,
                    const cli_options& options, messages& say) {
    if (listed.error != 0) return unreadable_folder(nullptr, listed, say);
    io.files.set_regular_only(listed.regular_only);
    std::string_view name = listed.path;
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
    // A read that a break ended is the break, not a failure of the file.
    if (outcome.status == status_break &&
        (outcome.failure.kind == failure_kind::none || break_requested.load()))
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
    // Each file's report stands alone.
    std::unique_ptr<command_output> part(console_output&, bool) const override {
        return std::make_unique<report_output>();
    }
    int file(file_run& run, const listed_file& listed) override {
        messages say(run.io.errors);
        return report_one_file(run.host, run.io, listed, run.options, say);
    }
};

// The catalog walk of each file into a writer.
template <class writer_type> class walk_output : public command_output {
  public:
    explicit walk_output(std::unique_ptr<writer_type> writer) : writer_(std::move(writer)) {}
    int begin(file_run&) override {
        writer_->begin();
        return status_ok;
    }
    int file(file_run& run, const listed_file& listed) override {
        messages say(run.io.errors);
        return catalog_one_file(run.host, run.io, *writer_, listed, run.options, say);
    }
    int end(file_run&) override {
        writer_->end();
        return status_ok;
    }

  protected:
    std::unique_ptr<writer_type> writer_;
};

// The writer of a whole run, or of one file's part of a run that reads several files at once.
struct one_part {
    bool first;
};
class catalog_output final : public walk_output<catalog_writer> {
  public:
    catalog_output(catalog_format format, console_output& out, bool csv_raw)
        : walk_output(make_catalog_writer(format, out, csv_raw)), format_(format),
          csv_raw_(csv_raw) {}
    catalog_output(one_part part, catalog_format format, console_output& out, bool csv_raw)
        : walk_output(make_catalog_part_writer(format, out, part.first, csv_raw)), format_(format),
          csv_raw_(csv_raw) {}
    std::unique_ptr<command_output> part(console_output& out, bool first) const override {
        return std::make_unique<catalog_output>(one_part{first}, format_, out, csv_raw_);
    }
    catalog_tally tally() const override { return writer_->tally(); }
    void absorb(const catalog_tally& part) override { writer_->absorb(part); }

  private:
    catalog_format format_;
    bool csv_raw_;
};

class xref_output final : public walk_output<xref_writer> {
  public:
    xref_output(std::unique_ptr<xref_writer> writer, const cli_options& options)
        : walk_output(std::move(writer)), command_(options.command),
          fail_unresolved_(options.fail_unresolved) {}
    // A folder that could not be read has no modules to cross-reference: a line on standard
    // error says it.
    int file(file_run& run, const listed_file& listed) override {
        messages say(run.io.errors);
        if (listed.error != 0) return unreadable_folder(nullptr, listed, say);
        return walk_output::file(run, listed);
    }
    int status(int read_status) const override {
        const xref_outcome& outcome = writer_->outcome();
        if (outcome.unknown) return status_usage;
        if (read_status != status_ok) return read_status;
        if (command_ != cli_command::xref)
            return outcome.answer_fails ? status_answer_fails : status_ok;
        if (fail_unresolved_ && outcome.any_unresolved) return status_unresolved;
        return status_ok;
    }
    std::optional<std::string> remark() const override {
        const xref_outcome& outcome = writer_->outcome();
        return outcome.unknown ? outcome.unknown : outcome.remark;
    }
    bool whole() const override { return !writer_->outcome().unknown; }

  private:
    cli_command command_;
    bool fail_unresolved_;
};

xref_question question_of(cli_command command) {
    switch (command) {
    case cli_command::why:
        return xref_question::why;
    case cli_command::if_removed:
        return xref_question::if_removed;
    case cli_command::catalog:
    case cli_command::xref:
    case cli_command::diff:
        break;
    }
    return xref_question::xref;
}

xref_request request_of(xref_format format, const cli_options& options) {
    xref_request request;
    request.question = question_of(options.command);
    request.format = format;
    request.roots = options.roots;
    request.why_name = options.why_name;
    request.removed = options.removed;
    request.focus = options.focus;
    if (options.depth) request.depth = *options.depth;
    return request;
}

// A dataset at the path of --output: the target is made ready before any file is read, and put in
// place once every file has been tried. A failure to make or write it is one line and status 2.
class dataset_output final : public walk_output<dataset_writer> {
  public:
    dataset_output(std::unique_ptr<dataset_writer> writer, std::string target, bool sync)
        : walk_output(std::move(writer)), target_(std::move(target)), sync_(sync) {}
    int begin(file_run& run) override {
        std::optional<dataset_failure> failure = writer_->open(target_, sync_);
        if (!failure) return status_ok;
        say(run.io.errors,
            target_ + ": " + failure->text + (failure->usage ? "; try 'rizizazi --help'" : ""));
        return status_usage;
    }
    int end(file_run& run) override {
        std::optional<std::string> failure = writer_->commit();
        if (!failure) return status_ok;
        // A break asked for before the dataset was put in place left the old one: the run ends
        // as a break.
        if (break_requested.load()) return status_break;
        say(run.io.errors, target_ + ": could not be written: " + *failure);
        return status_usage;
    }

  private:
    std::string target_;
    bool sync_;
};

// A side of --diff that is a saved catalog, read into the writer; a document that is none (or
// not one file read whole) is said in one line, and the run compares nothing.
int saved_one_file(host_context& host, diff_writer& writer, std::string_view name, raw_file& file,
                   messages& say) {
    saved_modules modules;
    std::optional<std::string> wrong =
        read_then_close(host, file, [&] { return read_saved_catalog(host, file, modules); });
    if (wrong) {
        say.say(shown_name(name) + ": not a saved catalog of one file: " + *wrong);
        writer.unusable();
        return status_usage;
    }
    writer.saved(name, std::move(modules));
    return status_ok;
}

class saved_taker final : public opened_file_taker {
  public:
    saved_taker(file_run& run, diff_writer& writer, std::string_view name, messages& say)
        : run_(run), writer_(writer), name_(name), say_(say) {}
    std::optional<int> take(raw_file& file) override {
        if (run_.io.files.last_opened().size < 0 || !looks_like_document(run_.host, file))
            return std::nullopt;
        return saved_one_file(run_.host, writer_, name_, file, say_);
    }

  private:
    file_run& run_;
    diff_writer& writer_;
    std::string_view name_;
    messages& say_;
};

class diff_output final : public walk_output<diff_writer> {
  public:
    using walk_output::walk_output;
    // A regular file whose first byte other than a blank is '{' is a saved catalog; any other
    // file is a library (or an image) and is walked.
    int file(file_run& run, const listed_file& listed) override {
        messages say(run.io.errors);
        saved_taker taker(run, *writer_, listed.path, say);
        int status = catalog_one_file(run.host, run.io, *writer_, listed, run.options, say, &taker);
        if (status == status_usage) unread_side_ = true;
        return status;
    }
    // A side that could not be opened (or is no saved catalog) was compared with nothing: the
    // comparison, which would say "the same", is no output at all.
    bool whole() const override { return !unread_side_; }
    int status(int read_status) const override {
        if (read_status == status_break) return status_break;
        if (read_status != status_ok) return status_usage;
        return writer_->differs() ? status_different : status_ok;
    }

  private:
    bool unread_side_ = false;
};
} // namespace

std::unique_ptr<command_output> make_report_output(const cli_options&, console_output&) {
    return std::make_unique<report_output>();
}

std::unique_ptr<command_output> make_catalog_output(catalog_format format, console_output& out,
                                                    bool csv_raw) {
    return std::make_unique<catalog_output>(format, out, csv_raw);
}

std::unique_ptr<command_output> make_dataset_output(dataset_kind kind, const cli_options& options) {
    std::string_view version = cli_tool_version();
    return std::make_unique<dataset_output>(
        kind == dataset_kind::sqlite ? make_sqlite_database(version) : make_table_files(version),
        options.output.value_or(""), options.sync);
}

std::unique_ptr<command_output> make_xref_output(xref_format format, const cli_options& options,
                                                 console_output& out) {
    return std::make_unique<xref_output>(make_xref_writer(request_of(format, options), out),
                                         options);
}

std::unique_ptr<command_output> make_diff_output(diff_format format, console_output& out) {
    return std::make_unique<diff_output>(make_diff_writer(format, out));
}

bool taken_as_image(std::string_view name, forced_kind kind) {
    return is_image(name, kind);
}
