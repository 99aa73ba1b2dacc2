#pragma once
#include <memory>

#include "catalog/catalog_writer.hpp"

// The version of the catalog's layout; it changes only when a field changes its meaning or goes.
inline constexpr int catalog_version = 2;

std::unique_ptr<catalog_writer> make_json_document(console_output& out);
// The objects of files in the document's list, for a run that writes each file's part apart:
// `first` when the part comes first behind what the document's begin() writes.
std::unique_ptr<catalog_writer> make_json_document_part(console_output& out, bool first);
