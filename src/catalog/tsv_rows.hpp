#pragma once
#include <memory>

#include "catalog/catalog_writer.hpp"

// The catalog as tab-separated rows in PostgreSQL's COPY text form: a header line, then one row
// per module with the flat columns of the field table, LF line ends.
std::unique_ptr<catalog_writer> make_tsv_writer(console_output& out);
