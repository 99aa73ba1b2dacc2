#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_fields.hpp"
#include "catalog/catalog_writer.hpp"
#include "catalog/table_row.hpp"

// The catalog as related tables: one row per file, per module (SUM entries included), per
// parameter, external and warning, and the catalog's own facts. The files' and modules' columns
// are the scalar fields of the field table, in its order, then the descriptor words as stored;
// the lists of a module are tables of their own keyed by (file_id, nr, position).

// A column's type as the engines are told it. Booleans are integers 0 and 1; a time of a stamp is
// text, as it may be no time of day.
enum class column_type : std::uint8_t { integer, bigint, text, date, timestamp };

struct dataset_column {
    std::string name;
    column_type type = column_type::text;
    bool nullable = true;
};

enum class table_id : std::uint8_t { files, modules, params, externals, warnings, meta };
inline constexpr std::size_t table_count = 6;

struct dataset_table {
    table_id id;
    std::string_view name;
    std::vector<dataset_column> columns;
    std::size_t key_columns = 0;      // the primary key: the first columns
    table_id parent = table_id::meta; // the table the key's first columns refer to; meta: none
    std::size_t parent_columns = 0;
};

struct dataset_layout {
    std::array<dataset_table, table_count> tables;
    // The field table's rows behind file_id in the modules table, which the descriptor's words
    // follow in the order the raw decoding gives them; the rows of the files table.
    std::vector<const catalog_field*> module_fields;
    std::vector<const catalog_field*> file_fields;

    const dataset_table& operator[](table_id id) const {
        return tables[static_cast<std::size_t>(id)];
    }
};

dataset_layout make_dataset_layout();

// Where the rows go: one call per row, its cells in the table's column order.
class table_sink {
  public:
    virtual void row(table_id table, const table_row& cells) = 0;

  protected:
    ~table_sink() = default;
};

// The rows of the catalog's calls, handed to a sink: a module's rows as it is read, a file's row
// once its error (or none) is known. `file_id` is the file's place in the run, from 1.
class dataset_rows {
  public:
    dataset_rows(const dataset_layout& layout, table_sink& sink) : layout_(layout), sink_(sink) {}
    void meta_rows(std::string_view tool_version);
    void file(const catalog_file& f);
    void module(const catalog_file& f, const catalog_module& m);
    void file_end(const catalog_file& f, const std::optional<catalog_error>& error);

  private:
    const dataset_layout& layout_;
    table_sink& sink_;
    std::int64_t file_id_ = 0;
    table_row row_;
};
