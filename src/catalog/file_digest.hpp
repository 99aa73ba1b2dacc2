#pragma once
#include "host/host_context.hpp"
#include "host/raw_file.hpp"

// XXH3-128 of every byte of an open file that can be read again (not a pipe), canonical
// (big-endian), into `into`; the file is left at its start for the walk. False, with nothing
// pending, when a read fails: the walk then meets the failure itself and says it.
bool digest_whole_file(host_context& host, raw_file& file, unsigned char (&into)[16]);
