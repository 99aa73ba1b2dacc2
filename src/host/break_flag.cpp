#include "host/break_flag.hpp"

std::atomic<int> break_requested{0};
