#include "host/break_flag.hpp"

volatile std::sig_atomic_t break_requested = 0;
