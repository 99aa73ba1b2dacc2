#pragma once
#include <span>
#include <string_view>

#include "failure/failure_state.hpp"
#include "host/host_context.hpp"
#include "params/param_store.hpp"

// The support unit: it owns the parameters. Its start-up installs its exit procedure and collects
// every command-line argument, with the tokens of the parameter files they name.
struct support_unit {
    host_context& host;
    failure_state& failure;
    param_store store;
    exit_procedure saved;
};

void install_support_exit(support_unit& unit);
void start_support_unit(support_unit& unit, std::span<const std::string_view> arguments);
// Files every command-line argument, first to last.
void collect_params(support_unit& unit, std::span<const std::string_view> arguments);
