#pragma once
#include "failure/exit_chain.hpp"

// The key-reading service as a module of the program: its start-up installs its exit procedure,
// which does nothing but hand the chain on.
struct key_unit {
    exit_chain& chain;
    exit_procedure saved;
};
void start_key_service(key_unit& unit);
