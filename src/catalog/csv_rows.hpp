#pragma once
#include <memory>

#include "catalog/catalog_writer.hpp"

// Rows for a spreadsheet: a text cell that a spreadsheet would take as a formula gets a leading
// quote, unless `raw`.
std::unique_ptr<catalog_writer> make_csv_rows(console_output& out, bool raw = false);
