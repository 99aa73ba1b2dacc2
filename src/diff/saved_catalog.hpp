#pragma once
#include <optional>
#include <string>

#include "diff/saved_modules.hpp"
#include "host/host_context.hpp"
#include "host/raw_file.hpp"

// A catalog saved as a JSON document (rizizazi-catalog, version 1 or 2) of exactly one file, read
// as a stream: each module member's value is packed as its parts come, so no part of the
// document is held whole and the side takes about the document's bytes. Only the module members
// the catalog's field table names are kept; the others (those of a later version) are passed
// over. Each module is to carry every member its version has (a member missing is named, with the
// module's place), the file every member of its own; nesting deeper than 64 levels is refused,
// so no document can take the reader's stack or its memory with it.

// Whether an opened file's first byte other than a blank (behind a UTF-8 byte order mark, where
// it has one) is '{': a document, not a library. The file is read from its start again
// afterwards.
bool looks_like_document(host_context& host, raw_file& file);

// Reads the document from the file's start into `into`; what is wrong with it, when it is no
// saved catalog of one file read whole, in a few words.
std::optional<std::string> read_saved_catalog(host_context& host, raw_file& file,
                                              saved_modules& into);
