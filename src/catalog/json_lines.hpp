/*
 * Hands the caller an owned JSON lines writer; `out` must outlive it.
 */
#pragma once
#include <memory>

#include "catalog/catalog_writer.hpp"

std::unique_ptr<catalog_writer> make_json_lines(console_output& out);
