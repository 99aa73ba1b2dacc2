/*
 * Binds output and errors to terminal_rule_sink wrappers in parts, so parts_ must be declared
 * before the references.
 */
#include "host/cli_system_host.hpp"

#include "host/native_parts.hpp"
#include "host/terminal_rule_sink.hpp"

struct cli_system_host::parts : native_parts {
    host_path_files files{dos_files};
    terminal_rule_sink shown_output{output};
    terminal_rule_sink shown_errors{errors};
};

cli_system_host::cli_system_host()
    : parts_(std::make_unique_for_overwrite<parts>()), files_(parts_->files),
      output_(parts_->shown_output), keys_(parts_->keys), errors_(parts_->shown_errors) {}
// Defined here because deleting parts needs its complete type.
cli_system_host::~cli_system_host() = default;
