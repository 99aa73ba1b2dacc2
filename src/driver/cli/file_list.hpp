#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_path_files.hpp"

// The files a run reads: the operands, the folders below them with -r, the names of the lists of
// --files-from, and of those the run's shard.

// A shard of the list, I of N: the files whose path hashes to I-1 modulo N.
struct shard_choice {
    std::uint64_t index = 1;
    std::uint64_t count = 1;
};

struct file_list_request {
    std::vector<std::string> operands; // as given; "-" is standard input
    bool recursive = false;
    std::vector<std::string> includes; // globs a file below a folder must match; none: the three
    std::vector<std::string> excludes; // globs that take a file below a folder out again
    std::vector<std::string> lists;    // the --files-from names, in their order; "-" standard input
    bool null_ended = false;           // the lists' names end in NUL, not LF
    std::optional<shard_choice> shard;
};

struct listed_file {
    std::string path;        // as the records and the messages name it, bytes
    std::uint64_t index = 0; // its place in the whole list, before the shard is taken
    std::uint16_t error = 0; // nonzero: a folder that could not be read, with its DOS code
    // A name the run found in a list or below a folder, not one given as an operand: it must be a
    // regular file, and anything else (a FIFO, a socket, a device) is refused before it is opened.
    bool regular_only = false;
};

// The list, or why there is none: a usage error, or a list that could not be read (status 2).
struct file_list {
    std::vector<listed_file> files;
    std::optional<std::string> usage_error;
    std::optional<std::string> list_error;
    bool from_lists_only = false; // no operand was given, only lists (so "-" is not implied)
};
file_list make_file_list(const file_list_request& request, host_path_files& files);

// Whether a file's path falls in the shard, by XXH3-64 of the path as the records write it.
bool in_shard(std::string_view record_path, const shard_choice& shard);
