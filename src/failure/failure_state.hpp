#pragma once
#include <cstdint>

#include "failure/exit_chain.hpp"
#include "failure/open_file_table.hpp"

// What the failure handling keeps for one run.
struct failure_state {
    open_file_table open_files;
    exit_chain chain;
};
