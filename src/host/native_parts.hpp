#pragma once
// The objects a real process's host is made of, on the system this program is built for: its DOS
// file system, standard output, keyboard and standard error. The report's host and the long
// command line's host are both made of them.
#include "host/host_context.hpp"
#include "host/host_path_files.hpp"
#include "host/standard_streams.hpp"

#ifdef _WIN32
#include "host/windows/windows_console.hpp"
#include "host/windows/windows_files.hpp"
using native_file_system = windows_file_system;
using native_output = windows_output;
using native_keys = windows_keys;
#else
#include "host/posix/posix_console.hpp"
#include "host/posix/posix_files.hpp"
using native_file_system = posix_file_system;
using native_output = posix_output;
using native_keys = posix_keys;
#endif

struct native_parts {
    native_file_system dos_files;
    native_output output;
    native_keys keys{dos_files};
    standard_error_sink errors;
};
