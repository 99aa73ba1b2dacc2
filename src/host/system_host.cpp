/*
 * Owns the parts of the process's host in one allocation and hands out the context that refers to
 * them.
 */
#include "host/system_host.hpp"

#include "host/native_parts.hpp"

struct system_host::parts : native_parts {
    host_context context{dos_files, output, keys};
};

system_host::system_host() : parts_(std::make_unique_for_overwrite<parts>()) {
    parts_->context.errors = &parts_->errors;
    parts_->context.standard_input_is_terminal = standard_input_is_terminal();
}
// Defined here because unique_ptr can delete parts only where the type is complete.
system_host::~system_host() = default;

host_context& system_host::context() {
    return parts_->context;
}
