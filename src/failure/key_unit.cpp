/*
 * Puts the unit on the exit chain by its address, so it must outlive the running of the exit
 * procedures.
 */
#include "failure/key_unit.hpp"

namespace {
void key_exit_procedure(void* module) {
    auto& unit = *static_cast<key_unit*>(module);
    unit.chain.current = unit.saved;
}
} // namespace

void start_key_service(key_unit& unit) {
    install_exit_procedure(unit.chain, unit.saved, {key_exit_procedure, &unit});
}
