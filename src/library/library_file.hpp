#pragma once
#include <string_view>

#include "failure/open_file_table.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"
#include "library/read_failure.hpp"

// Opens an existing file for reading (the empty name is standard input) and registers it in the
// table, so that a stop can close and name it. A failed open registers nothing.
read_failure open_file(host_context& host, open_file_table& table, raw_file& file,
                       std::string_view name);
// Closes a file and takes it out of the table; a failed close leaves the table as it was.
read_failure close_file(host_context& host, open_file_table& table, raw_file& file);
