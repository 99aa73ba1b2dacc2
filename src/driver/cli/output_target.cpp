/*
 * Sends a run's output to a file made by open, written through sink and put in place by commit, or
 * to standard output when no path is kept.
 */
#include "driver/cli/output_target.hpp"

#include "failure/error_messages.hpp"

output_target::output_target(const cli_options& options, cli_host& io)
    : io_(io), host_files_(options.sync) {
    // The format is looked at only once a real path is named, so it must be set by then.
    if (options.output && *options.output != "-" && !options.format->to_file)
        path_ = *options.output;
}

std::optional<std::string> output_target::open() {
    if (!path_) return std::nullopt;
    output_files& files = io_.outputs ? *io_.outputs : host_files_;
    std::string why;
    file_ = files.open(*path_, why);
    if (file_) return std::nullopt;
    return *path_ + ": cannot be written: " + why;
}

output_sink& output_target::sink() {
    return file_ ? static_cast<output_sink&>(*file_) : io_.output;
}

std::string output_target::write_failure_line(std::uint16_t code) const {
    if (!file_) return "standard output: " + write_failure_words(code);
    return *path_ +
           ": could not be written: " + file_->write_failure().value_or(write_failure_words(code));
}

std::optional<std::string> output_target::commit() {
    if (!file_) return std::nullopt;
    std::optional<std::string> failure = file_->commit();
    // Dropped whether or not the commit worked: from here on sink and write_failure_line mean
    // standard output.
    file_.reset();
    if (!failure) return std::nullopt;
    return *path_ + ": could not be written: " + *failure;
}
