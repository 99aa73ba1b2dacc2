/*
 * Opens and closes library files, handing the host's pending I/O code back as a read_failure and
 * changing the open-file table only after the operation succeeds.
 */
#include "library/library_file.hpp"

namespace {
read_failure io_failure(host_context& host) {
    std::uint16_t code = host.pending.take();
    if (code == 0) return {};
    return {failure_kind::io, code, 0, fault_place::descriptor};
}
} // namespace

read_failure open_file(host_context& host, open_file_table& table, raw_file& file,
                       std::string_view name) {
    file.open(host, name);
    read_failure failure = io_failure(host);
    if (!failure) table[table.find_slot(nullptr)] = &file;
    return failure;
}

read_failure close_file(host_context& host, open_file_table& table, raw_file& file) {
    file.close(host);
    read_failure failure = io_failure(host);
    if (failure) return failure;
    int slot = table.find_slot(&file);
    // Compared before clearing, so that closing an unregistered file cannot drop another file's
    // entry.
    if (table[slot] == &file) table[slot] = nullptr;
    return failure;
}
