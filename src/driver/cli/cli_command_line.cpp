#include "driver/cli/cli_command_line.hpp"

#include <memory>
#include <string>

#include "catalog/catalog_writer.hpp"
#include "catalog/field_texts.hpp"
#include "driver/cli/cli_help.hpp"
#include "driver/cli/cli_options.hpp"
#include "driver/cli/report_filter.hpp"
#include "driver/cli/text_report.hpp"
#include "driver/cli/xref_diff_command.hpp"
#include "failure/error_messages.hpp"
#include "failure/stop.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"
#include "host/standard_streams.hpp"
#include "library/library_cursor.hpp"
#include "text/format.hpp"

namespace {
constexpr int status_ok = 0, status_unread = 1, status_usage = 2, status_break = 255;
constexpr std::uint16_t legacy_not_found_code = 2;

// Keys for a run without --pause: every wait of the report ends at once.
class no_keys final : public key_source {
  public:
    int next_key() override { return key_end_of_input; }
};

// The outcome of a run so far: the worst status by precedence 255, then 2, then 1.
struct run_status {
    int status = status_ok;
    void add(int next) {
        auto rank = [](int s) { return s == status_break ? 3 : s == status_usage ? 2 : s; };
        if (rank(next) > rank(status)) status = next;
    }
};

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
    text += " (DOS error " + std::string(int_text(code).view()) + ")";
    return text;
}

std::string failure_text(const read_failure& failure) {
    switch (failure.kind) {
    case failure_kind::past_end:
    case failure_kind::skip_outside:
        return "cut short at byte " + std::string(int_text(failure.position).view());
    case failure_kind::damaged:
        return "damaged entry at byte " + std::string(int_text(failure.position).view());
    case failure_kind::too_many_params:
        return "more than 30 parameters in an entry";
    case failure_kind::io: {
        std::string text = "read failed at byte " + std::string(int_text(failure.position).view());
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
    if (error->nr) text += " (entry " + std::string(unsigned_text(*error->nr).view());
    if (error->entry_start)
        text += " at byte " + std::string(int_text(*error->entry_start).view()) + ")";
    say.say(text);
    return status_unread;
}

int report_one_file(host_context& host, cli_host& io, std::string_view name,
                    const cli_options& options, report_filter& filter, messages& say) {
    bool image = is_image(name, options.kind);
    if (name != "-") {
        // The file is tried first, so that one which cannot be opened is said on standard error
        // and gets no report at all.
        raw_file probe;
        if (open_named(host, probe, name, io.files, say) != 0) return status_usage;
        probe.close(host);
        host.pending.take();
    }
    listing_mode mode = image ? listing_mode::image : options.mode;
    filter.set_choice({options.lf, options.no_pages, mode == listing_mode::detail ? 1 : 2});
    text_report_outcome outcome = list_as_report(host, host_name_of(name), mode, options.pause);
    filter.finish();
    if (host.out.first_failure() != 0) return status_usage; // said once, at the end of the run
    if (outcome.status == status_ok) return status_ok;
    if (outcome.status == status_break && outcome.failure.kind == failure_kind::none)
        return status_break;
    if (!outcome.failure) {
        // Nothing was read wrong: the file could not be opened (or closed) where the report did.
        say.say(shown_name(name) + ": could not be opened for the report (status " +
                std::string(int_text(outcome.status).view()) + ")");
        return status_usage;
    }
    say.say(shown_name(name) + ": " + failure_text(outcome.failure));
    return status_unread;
}

catalog_format catalog_format_of(output_format format) {
    switch (format) {
    case output_format::jsonl:
        return catalog_format::jsonl;
    case output_format::csv:
        return catalog_format::csv;
    default:
        return catalog_format::json;
    }
}

void say_mode_on_images(const cli_options& options, messages& say) {
    if (options.format != output_format::text || options.mode == listing_mode::lookup) return;
    for (const std::string& name : options.files) {
        if (!is_image(name, options.kind)) continue;
        say.say("--mode=" + std::string(mode_option_name(options.mode)) +
                " does not apply to image files; they get the IMAGE report");
        return;
    }
}

int run_files(cli_host& io, const cli_options& options, messages& say) {
    no_keys no_waits;
    report_filter filter(io.output, {});
    bool report = options.format == output_format::text && options.command == cli_command::catalog;
    output_sink& sink = report ? static_cast<output_sink&>(filter) : io.output;
    key_source& keys = options.pause ? io.keys : no_waits;
    auto host = std::make_unique<host_context>(io.files, sink, keys);
    run_status outcome;
    std::unique_ptr<xref_diff_command> link;
    std::unique_ptr<catalog_writer> catalog;
    if (options.command != cli_command::catalog)
        link = std::make_unique<xref_diff_command>(options, host->out);
    else if (!report)
        catalog = make_catalog_writer(catalog_format_of(options.format), host->out);
    catalog_writer* writer = link ? &link->writer() : catalog.get();
    try {
        if (writer) writer->begin();
        for (const std::string& name : options.files) {
            if (!writer)
                outcome.add(report_one_file(*host, io, name, options, filter, say));
            else
                outcome.add(catalog_one_file(*host, io, *writer, name, options, say));
            if (outcome.status == status_break || host->out.first_failure() != 0) break;
        }
        if (writer && outcome.status != status_break) writer->end();
    } catch (const program_stop&) {
        outcome.add(status_break);
    }
    host->out.flush();
    filter.finish();
    if (std::uint16_t lost = host->out.first_failure()) {
        std::string_view why = error_message(lost);
        say.say("standard output: " +
                (why.empty() ? "write failed (code " + std::string(int_text(lost).view()) + ")"
                             : std::string(why)));
        outcome.add(status_usage);
    }
    if (link && outcome.status != status_break)
        if (auto remark = link->remark()) say.say(*remark);
    return link ? link->status(outcome.status) : outcome.status;
}
} // namespace

int run_cli_command_line(std::span<const std::string_view> arguments, cli_host& io) {
    messages say(io.errors);
    parsed_options parsed = parse_cli_options(arguments);
    if (parsed.error) {
        say.say(*parsed.error + "; try 'rizizazi --help'");
        return status_usage;
    }
    cli_options& options = parsed.options;
    if (options.help || options.version) {
        std::string text = options.help ? std::string(cli_usage_text) : std::string(version_text);
        if (io.output.write_all(text.data(), text.size()) == 0) return status_ok;
        say.say("standard output could not be written");
        return status_usage;
    }
    if (options.files.empty()) {
        if (io.input_is_terminal) {
            say.say("no file named, and standard input is a terminal; try 'rizizazi --help'");
            return status_usage;
        }
        options.files.emplace_back("-");
    }
    say_mode_on_images(options, say);
    return run_files(io, options, say);
}
