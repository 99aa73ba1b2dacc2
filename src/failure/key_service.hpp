#pragma once
#include "host/host_context.hpp"

// Waits for one key press, with no echo, and returns its character; a two-character key gives 0 and
// then its code on the next call. Standard output is written out first, so the prompt shows. A
// break request during the wait stops the program normally with exit code 255.
char read_key(host_context& host);

// Writes the prompt of a pause, "press any to continue ", and waits for one key.
void wait_for_key(host_context& host);

// Stops the program with exit code 255 when a break has been requested.
void poll_break();
