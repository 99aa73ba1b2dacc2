/*
 * Collects the command-line arguments into the store and links a cleanup step into the chain of
 * exit procedures. That step closes a parameter file left open, reports the run-time error and
 * hands the chain back to the procedure saved at installation.
 */
#include "params/support_unit.hpp"

#include "failure/report_runtime_error.hpp"

namespace {
void support_exit_procedure(void* module) {
    auto& unit = *static_cast<support_unit*>(module);
    // Still set only when the run ended before read_param_file finished; a completed read clears
    // it.
    if (unit.store.param_file_open) {
        unit.store.param_file.close(unit.host);
        unit.host.pending.take();
        unit.store.param_file_open = false;
    }
    report_runtime_error(unit.host, unit.failure, "!  error  in tormunit. ");
    // Installed twice, the unit would hand the chain to itself: the chain ends here instead.
    if (unit.saved == exit_procedure{support_exit_procedure, &unit}) return;
    unit.failure.chain.current = unit.saved;
}
} // namespace

void install_support_exit(support_unit& unit) {
    install_exit_procedure(unit.failure.chain, unit.saved, {support_exit_procedure, &unit});
}

void collect_params(support_unit& unit, std::span<const std::string_view> arguments) {
    param_context ctx{unit.host, unit.failure, unit.store};
    for (std::string_view argument : arguments)
        classify_param(ctx, argument);
}

void start_support_unit(support_unit& unit, std::span<const std::string_view> arguments) {
    // Goes first, so the cleanup is already in place while parameter files are being opened and
    // read.
    install_support_exit(unit);
    clear_params(unit.store.list);
    unit.store.option_text.clear();
    collect_params(unit, arguments);
}
