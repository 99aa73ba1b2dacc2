#pragma once
#include <memory>

#include "catalog/catalog_writer.hpp"

// The version of the catalog's layout; it changes only when a field changes its meaning or goes.
inline constexpr int catalog_version = 2;

std::unique_ptr<catalog_writer> make_json_document(console_output& out);
