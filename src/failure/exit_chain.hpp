#pragma once
#include <cstdint>

#include "failure/stop.hpp"

// One exit procedure of a module: called once by the end of the program.
struct exit_procedure {
    void (*call)(void* module) = nullptr;
    void* module = nullptr;
    explicit operator bool() const { return call != nullptr; }
    bool operator==(const exit_procedure&) const = default;
};

// The chain of exit procedures and the outcome of the run they see.
struct exit_chain {
    exit_procedure current;
    std::int16_t exit_code = 0;
    error_address address;
};

// Puts `mine` in front of the chain; `saved` keeps the procedure it replaced.
inline void install_exit_procedure(exit_chain& chain, exit_procedure& saved, exit_procedure mine) {
    saved = chain.current;
    chain.current = mine;
}
