#include "driver/cli/cli_command_line.hpp"

#include <memory>
#include <string>

#include "driver/cli/cli_help.hpp"
#include "driver/cli/cli_options.hpp"
#include "driver/cli/command_outputs.hpp"
#include "driver/cli/errors_after_output.hpp"
#include "driver/cli/file_jobs.hpp"
#include "driver/cli/output_target.hpp"
#include "driver/cli/progress_line.hpp"
#include "failure/error_messages.hpp"
#include "failure/key_service.hpp"
#include "failure/stop.hpp"
#include "host/break_flag.hpp"
#include "host/folders.hpp"
#include "host/host_context.hpp"
#include "host/spill_file.hpp"
#include "host/standard_streams.hpp"

namespace {
constexpr int status_ok = 0, status_usage = 2, status_break = 255;

// The outcome of a run so far: the worst status by precedence 255, then 2, then 1.
struct run_status {
    int status = status_ok;
    void add(int next) {
        auto rank = [](int s) { return s == status_break ? 3 : s == status_usage ? 2 : s; };
        if (rank(next) > rank(status)) status = next;
    }
};

void say_mode_on_images(const cli_options& options, const std::vector<listed_file>& files,
                        output_sink& errors) {
    if (!options.format->legacy_report || options.mode == listing_mode::lookup) return;
    for (const listed_file& listed : files) {
        if (!taken_as_image(listed.path, options.kind)) continue;
        say(errors, "--mode=" + std::string(mode_option_name(options.mode)) +
                        " does not apply to image files; they get the IMAGE report");
        return;
    }
}

// The number of files read at once: as asked, else every core when there is more than one file;
// one where the files must be read in turn (standard input among them, keys waited for, an
// output that needs every file at once).
unsigned jobs_for(const cli_options& options, const std::vector<listed_file>& files,
                  const command_output& output, console_output& out) {
    std::size_t wanted = options.jobs ? *options.jobs : files.size() > 1 ? available_cores() : 1;
    if (wanted > files.size()) wanted = files.size();
    if (wanted <= 1 || options.pause) return 1;
    for (const listed_file& listed : files)
        if (listed.path == "-") return 1;
    if (!output.part(out, true)) return 1;
    return static_cast<unsigned>(wanted);
}

// The progress of a run, where it is shown: the sizes of its files, and the line.
struct run_progress {
    std::vector<std::int64_t> sizes;
    std::optional<progress_line> line;
    void file_done(std::size_t place) {
        if (line) line->file_done(sizes[place]);
    }
};

// The progress is shown when more than one file is read and standard error is a terminal of its
// own, or whatever it is with --progress; --no-progress shows none.
void start_progress(run_progress& progress, const cli_options& options, cli_host& io,
                    const std::vector<listed_file>& files) {
    if (files.size() < 2 || !options.progress.value_or(io.errors_on_own_terminal)) return;
    std::int64_t total = 0;
    for (const listed_file& listed : files) {
        std::int64_t size = listed.error != 0 ? -1 : regular_file_size(listed.path);
        progress.sizes.push_back(size);
        if (size > 0) total += size;
    }
    progress.line.emplace(io.errors, files.size(), total);
    progress.line->start();
}

// The files one after another, each written as it is read.
void read_in_turn(file_run& run, command_output& output, const std::vector<listed_file>& files,
                  run_status& outcome, run_progress& progress) {
    for (std::size_t place = 0; place < files.size(); ++place) {
        const listed_file& listed = files[place];
        poll_break();
        outcome.add(output.file(run, listed));
        progress.file_done(place);
        if (outcome.status == status_break || run.host.out.first_failure() != 0) break;
    }
}

// The files read at once, each part written in file order as soon as the files before it are.
// Returns false where a part could not be held aside: the run is cut there, and its output is left
// as it stands, never closed as if it were whole.
bool read_at_once(file_run& run, const std::vector<listed_file>& files, unsigned jobs,
                  command_output& output, run_status& outcome, run_progress& progress) {
    console_output& out = run.host.out;
    bool whole = true;
    auto take = [&](std::size_t place, file_part& part) {
        std::uint16_t held = part.held_failure;
        if (held == 0) held = part.output->put_into(out);
        if (!part.errors.empty()) run.io.errors.write_all(part.errors.data(), part.errors.size());
        if (held != 0) {
            say(run.io.errors, "a temporary file for the output: " + write_failure_words(held));
            outcome.add(status_usage);
            whole = false;
            return false;
        }
        outcome.add(part.status);
        output.absorb(part.tally);
        progress.file_done(place);
        return outcome.status != status_break && out.first_failure() == 0;
    };
    switch (read_files_at_once(files, jobs, run.io, run.options, output, take)) {
    case jobs_end::broken:
        outcome.add(status_break);
        break;
    case jobs_end::none_started:
        // No thread could be made: the files are read in turn.
        read_in_turn(run, output, files, outcome, progress);
        break;
    case jobs_end::done:
        break;
    }
    return whole;
}

// Where the output goes to a file (or a dataset) that a run replaces.
bool writes_output_file(const cli_options& options) {
    return options.output && *options.output != "-";
}

int run_files_to_output(cli_host& given_io, const cli_options& options,
                        const std::vector<listed_file>& files) {
    // An output file that cannot be made reads no file.
    output_target target(options, given_io);
    if (std::optional<std::string> refused = target.open()) {
        say(given_io.errors, *refused);
        return status_usage;
    }
    run_progress progress;
    start_progress(progress, options, given_io, files);
    // Messages go through the progress line, which makes room for them; the output goes where
    // --output says, and the parts of files read at once are laid out as it shows file text.
    output_sink& errors = progress.line ? *progress.line : given_io.errors;
    errors_after_output ordered(errors);
    bool one_file = given_io.errors_share_output && &target.sink() == &given_io.output;
    cli_host io{given_io.files,
                target.sink(),
                given_io.keys,
                one_file ? ordered : errors,
                given_io.input_is_terminal,
                given_io.errors_on_own_terminal,
                given_io.outputs};
    no_keys no_waits;
    key_source& keys = options.pause ? io.keys : no_waits;
    auto host = std::make_unique<host_context>(io.files, io.output, keys);
    ordered.follow(host->out);
    host->out.set_writes_after_failure(false);
    run_status outcome;
    std::unique_ptr<command_output> output = options.format->make(options, host->out);
    file_run run{*host, io, options};
    unsigned jobs = jobs_for(options, files, *output, host->out);
    bool whole = true;
    try {
        // An output that cannot be made reads no file.
        if (int opened = output->begin(run); opened != status_ok) return opened;
        if (jobs > 1)
            whole = read_at_once(run, files, jobs, *output, outcome, progress);
        else
            read_in_turn(run, *output, files, outcome, progress);
        // A break that came as the last read ended leaves the document open: it never looks
        // whole.
        if (whole && outcome.status != status_break) {
            poll_break();
            outcome.add(output->end(run));
        }
    } catch (const program_stop&) {
        outcome.add(status_break);
    }
    if (progress.line) progress.line->finish();
    host->out.flush();
    // A break while the last of the output was written to standard output (into a pipe that had
    // stopped taking it, say) ends the run as a break too. An output file looks at the break
    // where it is put in place, and a dataset has been put in place by now, or not at all.
    if (!writes_output_file(options) && break_requested.load()) outcome.add(status_break);
    std::uint16_t lost = host->out.first_failure();
    if (lost != 0) {
        say(io.errors, target.write_failure_line(lost));
        outcome.add(status_usage);
    }
    // The output file takes the place of the old one once every file has been tried and the
    // whole output written, whatever their status; a break, a failed write (or a part that could
    // not be held aside) and a usage error found on the way leave the old one, and no temporary.
    // A break that comes once the file is in place is too late to cut the run.
    if (outcome.status != status_break && whole && lost == 0 && output->whole())
        if (std::optional<std::string> failed = target.commit()) {
            if (break_requested.load()) {
                outcome.add(status_break);
            } else {
                say(io.errors, *failed);
                outcome.add(status_usage);
            }
        }
    if (outcome.status != status_break)
        if (auto remark = output->remark()) say(io.errors, *remark);
    return output->status(outcome.status);
}

int run_files(cli_host& io, const cli_options& options, const std::vector<listed_file>& files) {
    std::optional<ending_signals> taken;
    if (writes_output_file(options)) taken.emplace();
    int status = run_files_to_output(io, options, files);
    // Every temporary is gone and every line said: a signal that cut the run ends the process.
    if (taken && status == status_break) taken->end_by_signal();
    // Otherwise the output is in place, or was never to be: a signal that comes as the process
    // ends no longer cuts the run.
    if (taken) taken->keep_to_the_end();
    return status;
}
} // namespace

int run_cli_command_line(std::span<const std::string_view> arguments, cli_host& io) {
    parsed_options parsed = parse_cli_options(arguments);
    if (parsed.error) {
        say(io.errors, "" + *parsed.error + "; try 'rizizazi --help'");
        return status_usage;
    }
    cli_options& options = parsed.options;
    if (options.help || options.version) {
        std::string text = options.help ? cli_usage_text() : cli_version_text();
        if (io.output.write_all(text.data(), text.size()) == 0) return status_ok;
        say(io.errors, "standard output could not be written");
        return status_usage;
    }
    if (options.files.empty() && options.lists.empty()) {
        if (io.input_is_terminal) {
            say(io.errors,
                "no file named, and standard input is a terminal; try 'rizizazi --help'");
            return status_usage;
        }
        options.files.emplace_back("-");
    }
    file_list_request request{options.files, options.recursive,  options.includes, options.excludes,
                              options.lists, options.null_names, options.shard};
    file_list listed = make_file_list(request, io.files);
    if (listed.usage_error) {
        say(io.errors, *listed.usage_error + "; try 'rizizazi --help'");
        return status_usage;
    }
    if (listed.list_error) {
        say(io.errors, *listed.list_error);
        return status_usage;
    }
    say_mode_on_images(options, listed.files, io.errors);
    return run_files(io, options, listed.files);
}
