/*
 * Turns the catalog's files and modules into rows of six related tables. make_dataset_layout
 * derives the columns and records in module_fields and file_fields which decoders fill them;
 * dataset_rows then writes cells in that same order, so a column added on one side needs its cell
 * on the other. For each file, file() comes first to set file_id_, then module() for its modules,
 * then file_end(), which writes the file's own row. The one row_ buffer is cleared, filled and
 * handed to the sink before the next row begins.
 */
#include "catalog/dataset_tables.hpp"

#include <algorithm>

#include "catalog/field_texts.hpp"
#include "catalog/json_document.hpp"
#include "library/module_kind.hpp"
#include "library/param_code.hpp"
#include "text/format.hpp"

namespace {
// Columns that hold a byte count or an offset into a file, which may pass 2^31.
bool is_wide(std::string_view name) {
    // DuckDB's INTEGER has 32 bits, so a field that can pass 2,147,483,647 but is not named here
    // would make the load fail on such a value.
    return name == "bytes" || name == "entry_start" || name == "size" || name == "trailing_bytes";
}

// Names of descriptor words that SQL reads as a keyword.
bool is_keyword(std::string_view name) {
    return name == "except" || name == "offset";
}

// Records and words have no single cell: a module's lists get tables of their own, and
// modules_table gives the descriptor's words one column each.
bool is_scalar(field_type type) {
    return type != field_type::records && type != field_type::words;
}

column_type column_type_of(const catalog_field& f) {
    switch (f.type) {
    case field_type::integer:
        return is_wide(f.name) ? column_type::bigint : column_type::integer;
    case field_type::boolean:
        return column_type::integer;
    case field_type::date:
        return column_type::date;
    case field_type::timestamp:
        return column_type::timestamp;
    case field_type::text:
    case field_type::time:
    case field_type::digest:
    case field_type::records:
    case field_type::words:
        break;
    }
    return column_type::text;
}

dataset_column key_column(std::string_view name) {
    return {std::string(name), column_type::integer, false};
}

// Fills layout.file_fields in step with the columns, so file_end can decode field after field and
// land each in its own column. file_id and the error columns have no entry there; file_end writes
// them itself.
dataset_table files_table(dataset_layout& layout) {
    dataset_table t{table_id::files, "files", {key_column("file_id")}, 1};
    for (const catalog_field& f : catalog_fields) {
        if (f.record != field_record::file || !is_scalar(f.type)) continue;
        layout.file_fields.push_back(&f);
        t.columns.push_back({std::string(f.name), column_type_of(f), f.nullable()});
    }
    t.columns.push_back({"error_code", column_type::integer});
    t.columns.push_back({"error_reason", column_type::text});
    t.columns.push_back({"error_message", column_type::text});
    t.columns.push_back({"error_position", column_type::bigint});
    t.columns.push_back({"error_entry_start", column_type::bigint});
    t.columns.push_back({"error_nr", column_type::integer});
    return t;
}

dataset_table modules_table(dataset_layout& layout) {
    dataset_table t{table_id::modules, "modules", {key_column("file_id")}, 2, table_id::files, 1};
    // The module's number is the second column of the key, wherever the field table has it.
    const catalog_field& nr = field_named(field_record::module, "nr");
    // Pushed first to match its column, then skipped in the loop below by comparing addresses,
    // which needs field_named to return a reference into catalog_fields and not to a copy.
    layout.module_fields.push_back(&nr);
    t.columns.push_back({"nr", column_type::integer, false});
    for (const catalog_field& f : catalog_fields) {
        if (f.record != field_record::module || !is_scalar(f.type) || &f == &nr) continue;
        layout.module_fields.push_back(&f);
        t.columns.push_back({std::string(f.name), column_type_of(f), f.nullable()});
    }
    // The descriptor's words under their own names, as a SUM entry and a named one hold them.
    catalog_module sum;
    // This SUM entry is decoded only to learn the words' names, their order and which of them come
    // back null; the numbers themselves are not used.
    sum.entry.d.work = work_sum;
    field_value words = field_decode::raw(sum);
    for (const auto& word : words.members) {
        std::string_view name = word.first;
        const field_value& value = word.second;
        // Column names in a table must be unique, so a word whose name is already taken gets raw_
        // in front. The keywords get it too: offset becomes raw_offset.
        bool taken = std::any_of(t.columns.begin(), t.columns.end(),
                                 [&](const dataset_column& c) { return c.name == name; });
        std::string column =
            taken || is_keyword(name) ? "raw_" + std::string(name) : std::string(name);
        // The table holds SUM entries as well, so a word that is null in one needs a nullable
        // column; the others are declared NOT NULL.
        t.columns.push_back({column, column_type::integer, value.is_null()});
    }
    return t;
}

// A list of a module: its key, then the members of each item.
dataset_table list_table(table_id id, std::string_view name,
                         std::initializer_list<dataset_column> members) {
    // Of the three key columns the first two refer to the module's own key, (file_id, nr), so
    // items of one module are told apart by position alone.
    dataset_table t{id,
                    name,
                    {key_column("file_id"), key_column("nr"), key_column("position")},
                    3,
                    table_id::modules,
                    2};
    t.columns.insert(t.columns.end(), members);
    return t;
}
} // namespace

dataset_layout make_dataset_layout() {
    dataset_layout layout;
    auto at = [&](table_id id) -> dataset_table& {
        return layout.tables[static_cast<std::size_t>(id)];
    };
    at(table_id::files) = files_table(layout);
    at(table_id::modules) = modules_table(layout);
    at(table_id::params) = list_table(table_id::params, "params",
                                      {{"kind", column_type::text, false},
                                       {"class", column_type::text, false},
                                       {"size", column_type::integer, false}});
    at(table_id::externals) = list_table(table_id::externals, "externals",
                                         {{"name", column_type::text, false},
                                          {"uses", column_type::integer, false},
                                          {"nparams", column_type::integer, false}});
    at(table_id::warnings) =
        list_table(table_id::warnings, "warnings", {{"text", column_type::text, false}});
    at(table_id::meta) = {table_id::meta,
                          "meta",
                          {{"key", column_type::text, false}, {"value", column_type::text, false}},
                          1};
    return layout;
}

namespace {
// Presence decides, not the value: a number that is there but 0 is written as 0.
template <class optional_number> void number_or_null(table_row& row, const optional_number& n) {
    if (n)
        row.integer(static_cast<std::int64_t>(*n));
    else
        row.null();
}

// A name's bytes as the catalog shows them; a name of ASCII bytes alone is that text already.
void name_cell(table_row& row, std::string_view bytes) {
    if (ascii_only(bytes))
        row.text(bytes);
    else
        row.text(byte_text(bytes));
}
} // namespace

void dataset_rows::meta_rows(std::string_view tool_version) {
    auto put = [&](std::string_view key, std::string_view value) {
        row_.clear();
        row_.text(key);
        row_.text(value);
        sink_.row(table_id::meta, row_);
    };
    put("format", "rizizazi-catalog");
    put("version", std::to_string(catalog_version));
    put("tool_version", tool_version);
}

// A file's id is its place in the run's whole list, from 1, before any shard is taken: the
// shards of one estate load into one database side by side.
void dataset_rows::file(const catalog_file& f) {
    // module and file_end both put this id into their rows, so it must be set before either runs.
    // Index 0 gives id 1.
    file_id_ = static_cast<std::int64_t>(f.file_index) + 1;
}

// Cells follow the columns modules_table laid out: file_id, then module_fields beginning with nr,
// then the words. A value that is missing still takes a cell, as null, or the later cells would
// shift by one column.
void dataset_rows::module(const catalog_file& f, const catalog_module& m) {
    row_.clear();
    row_.integer(file_id_);
    for (const catalog_field* field : layout_.module_fields)
        row_.value(field->decode(f, m));
    // The words come in the order the layout took their names from.
    visit_raw_words(m, [&](std::string_view, std::uint16_t value, bool held) {
        if (held)
            row_.integer(value);
        else
            row_.null();
    });
    sink_.row(table_id::modules, row_);

    // The lists, each item a row behind its key, its members in the order of the table's columns.
    auto key = [&](std::size_t position) {
        // Clears row_, so the row before must have reached the sink already. Callers pass the loop
        // index plus one, which gives the first item position 1.
        row_.clear();
        row_.integer(file_id_);
        row_.integer(static_cast<std::int64_t>(m.nr));
        row_.integer(static_cast<std::int64_t>(position));
    };
    // Parameters that were not read give no rows, just like a module without parameters, so the
    // params table alone does not tell the two apart.
    if (m.params_read) {
        for (std::uint16_t i = 0; i < m.params.count; ++i) {
            const param_pair& pair = m.params.pairs[i];
            decoded_param param = decode_param(pair.param_code);
            key(i + 1u);
            row_.put_text(32, [&](char* at) { return put_param_kind_name(at, param.kind); });
            row_.put_text(32,
                          [&](char* at) { return put_param_class_name(at, param.param_class); });
            row_.integer(pair.param_size);
            sink_.row(table_id::params, row_);
        }
    }
    if (m.library) {
        for (std::size_t i = 0; i < m.externals.size(); ++i) {
            const external_record& e = m.externals[i];
            key(i + 1);
            name_cell(row_, name_text(e.ext_name));
            row_.integer(e.ext_uses);
            row_.integer(e.ext_nparams);
            sink_.row(table_id::externals, row_);
        }
    }
    for (std::size_t i = 0; i < m.warnings.size(); ++i) {
        key(i + 1);
        name_cell(row_, m.warnings[i]);
        sink_.row(table_id::warnings, row_);
    }
}

// This row reaches the sink after those of the file's modules, which refer to it, so a sink that
// checked foreign keys row by row would reject them.
void dataset_rows::file_end(const catalog_file& f, const std::optional<catalog_error>& error) {
    row_.clear();
    row_.integer(file_id_);
    // decode takes a module as well, but file_fields holds only fields of the file record, so an
    // empty one is enough.
    catalog_module none;
    for (const catalog_field* field : layout_.file_fields)
        row_.value(field->decode(f, none));
    if (error) {
        row_.integer(error->code);
        if (error->reason.empty())
            row_.null();
        else
            row_.text(error->reason);
        if (error->message)
            row_.text(*error->message);
        else
            row_.null();
        number_or_null(row_, error->position);
        number_or_null(row_, error->entry_start);
        number_or_null(row_, error->nr);
    } else {
        // One null for each column from error_code to error_nr; the count has to match files_table
        // and the branch above.
        for (int i = 0; i < 6; ++i)
            row_.null();
    }
    sink_.row(table_id::files, row_);
}
