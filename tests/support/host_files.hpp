#pragma once
// The file system of the host the tests run on, for tests that open real files.
#ifdef _WIN32
#include "host/windows/windows_files.hpp"
using host_file_system = windows_file_system;
#else
#include "host/posix/posix_files.hpp"
using host_file_system = posix_file_system;
#endif
