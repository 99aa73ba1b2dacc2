#pragma once
#include <memory>

#include "catalog/catalog_writer.hpp"

std::unique_ptr<catalog_writer> make_csv_rows(console_output& out);
