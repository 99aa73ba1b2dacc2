#pragma once
#include <string>

#include "catalog/dataset_tables.hpp"

// The SQL that declares the dataset's tables and views, and the scripts that load its CSV files.

// SQLite's STRICT tables, where a column is INTEGER or TEXT; or the portable form SQLite and
// DuckDB both take, with DATE, TIMESTAMP, BIGINT and VARCHAR written out.
enum class sql_dialect : std::uint8_t { sqlite_strict, portable };

// CREATE TABLE of every table, in an order that puts a table before those that refer to it.
std::string create_tables(const dataset_layout& layout, sql_dialect dialect);
// CREATE INDEX on the names, and the views of the cross-reference.
std::string create_indexes();
std::string create_views();

// The type DuckDB reads a column's CSV field as.
std::string_view duckdb_type(column_type type);

// For the sqlite3 shell run inside the tables' folder: the STRICT tables, each filled through a
// staging table of text, its empty fields made null where the column may be null.
std::string sqlite_load_script(const dataset_layout& layout);
// For DuckDB run inside the folder, plain SQL: the tables, each filled by read_csv with its
// column types given and a quoted empty field kept as an empty text.
std::string duckdb_load_script(const dataset_layout& layout);
