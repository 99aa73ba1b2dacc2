/*
 * Constant-initialized to false, so it is ready before any dynamic initialization.
 */
#include "host/break_flag.hpp"

std::atomic<bool> break_requested{false};
