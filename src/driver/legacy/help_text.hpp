#pragma once
#include "host/console.hpp"

// The help text, line by line.
void write_help(console_output& out);
