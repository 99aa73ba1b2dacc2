/*
 * Builds SQL text from a dataset_layout: table declarations, two indexes, four views and two load
 * scripts. create_tables walks load_order and has create_table render each entry, with types
 * spelled by type_name. Both scripts go through the same order again to fill the tables, then
 * finish with the indexes and views. Those last two take nothing from the layout and name their
 * tables and columns literally, so a renamed column has to be changed there by hand.
 */
#include "catalog/dataset_sql.hpp"

namespace {
// Every identifier is quoted, so no column name is read as a keyword by either engine.
std::string quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// SQLite's STRICT tables reject type names such as DATE and VARCHAR, so dates and timestamps are
// declared TEXT there. Both integer widths become INTEGER, which holds 64 bits in SQLite.
std::string_view type_name(column_type type, sql_dialect dialect) {
    if (dialect == sql_dialect::sqlite_strict)
        return type == column_type::integer || type == column_type::bigint ? "INTEGER" : "TEXT";
    return duckdb_type(type);
}

// Relies on the key columns standing first. create_table calls it on child and parent with the
// same count, so both must begin with the same columns in the same order: for params and a count
// of 2, each side gives "file_id", "nr".
std::string key_list(const dataset_table& t, std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += (i ? ", " : "") + quoted(t.columns[i].name);
    return list;
}

std::string create_table(const dataset_layout& layout, const dataset_table& t,
                         sql_dialect dialect) {
    std::string sql = "CREATE TABLE " + quoted(t.name) + " (\n";
    for (const dataset_column& c : t.columns) {
        sql += "    " + quoted(c.name) + " " + std::string(type_name(c.type, dialect));
        if (!c.nullable) sql += " NOT NULL";
        sql += ",\n";
    }
    sql += "    PRIMARY KEY (" + key_list(t, t.key_columns) + ")";
    if (t.parent != table_id::meta) {
        const dataset_table& parent = layout[t.parent];
        sql += ",\n    FOREIGN KEY (" + key_list(t, t.parent_columns) + ") REFERENCES " +
               quoted(parent.name) + " (" + key_list(parent, t.parent_columns) + ")";
    }
    sql += "\n)";
    // A table keyed by more than one column is stored in its key's order: the rows come in
    // that order, so each is put at the end, and no second tree of the key is kept.
    if (dialect == sql_dialect::sqlite_strict)
        sql += t.key_columns > 1 ? " STRICT, WITHOUT ROWID" : " STRICT";
    return sql + ";\n";
}

// Not the enum's order: files come before modules, and modules before the three lists that refer
// to them, because DuckDB checks a foreign key as rows are inserted.
constexpr table_id load_order[] = {table_id::meta,   table_id::files,     table_id::modules,
                                   table_id::params, table_id::externals, table_id::warnings};

// The calls of the named modules: SUM entries take no part in the cross-reference.
constexpr std::string_view named_calls =
    "\"externals\" e JOIN \"modules\" c ON c.\"file_id\" = e.\"file_id\" AND c.\"nr\" = e.\"nr\" "
    "WHERE c.\"name\" IS NOT NULL";

// The name goes unquoted into .import and between single quotes into read_csv, so a table name
// must hold no space or quote.
std::string csv_name(const dataset_table& t) {
    return std::string(t.name) + ".csv";
}
} // namespace

std::string_view duckdb_type(column_type type) {
    switch (type) {
    case column_type::integer:
        return "INTEGER";
    case column_type::bigint:
        return "BIGINT";
    case column_type::date:
        return "DATE";
    case column_type::timestamp:
        return "TIMESTAMP";
    case column_type::text:
        break;
    }
    return "VARCHAR";
}

std::string create_tables(const dataset_layout& layout, sql_dialect dialect) {
    std::string sql;
    for (table_id id : load_order)
        sql += create_table(layout, layout[id], dialect);
    return sql;
}

// The primary keys begin with file_id and give no help to a search by name, which the views
// unresolved and uncalled make.
std::string create_indexes() {
    return "CREATE INDEX \"modules_name\" ON \"modules\" (\"name\");\n"
           "CREATE INDEX \"externals_name\" ON \"externals\" (\"name\");\n";
}

// named_calls ends inside its WHERE clause, so only a further AND or a GROUP BY can follow it. SUM
// over integers is a HUGEINT in DuckDB, hence the cast to BIGINT. uncalled reads from defined,
// which must be created first.
std::string create_views() {
    std::string calls(named_calls);
    return "CREATE VIEW \"defined\" AS\n"
           "    SELECT m.\"name\", f.\"path\", m.\"file_id\", m.\"nr\", m.\"entry_start\", "
           "m.\"kind\"\n"
           "    FROM \"modules\" m JOIN \"files\" f ON f.\"file_id\" = m.\"file_id\"\n"
           "    WHERE m.\"name\" IS NOT NULL;\n"
           "CREATE VIEW \"callers\" AS\n"
           "    SELECT e.\"name\", c.\"name\" AS \"caller\", c.\"file_id\", c.\"nr\", "
           "CAST(SUM(e.\"uses\") AS BIGINT) AS \"uses\"\n"
           "    FROM " +
           calls +
           "\n"
           "    GROUP BY e.\"name\", c.\"name\", c.\"file_id\", c.\"nr\";\n"
           "CREATE VIEW \"unresolved\" AS\n"
           "    SELECT DISTINCT e.\"name\" FROM " +
           calls +
           "\n"
           "    AND NOT EXISTS (SELECT 1 FROM \"modules\" d WHERE d.\"name\" = e.\"name\");\n"
           "CREATE VIEW \"uncalled\" AS\n"
           "    SELECT d.* FROM \"defined\" d\n"
           "    WHERE NOT EXISTS (SELECT 1 FROM " +
           calls + " AND e.\"name\" = d.\"name\");\n";
}

std::string sqlite_load_script(const dataset_layout& layout) {
    std::string sql = "-- sqlite3 catalog.db < load_sqlite.sql, run in this folder.\n"
                      "PRAGMA foreign_keys = OFF;\nBEGIN;\n";
    sql += create_tables(layout, sql_dialect::sqlite_strict);
    for (table_id id : load_order) {
        const dataset_table& t = layout[id];
        // .import reads every field as text and an empty one as '': a staging table of text
        // takes the file, and the insert gives each column its type and its nulls.
        std::string staging = quoted("staging_" + std::string(t.name));
        sql += "CREATE TABLE " + staging + " (";
        std::string select;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            const dataset_column& c = t.columns[i];
            sql += (i ? ", " : "") + quoted(c.name) + " TEXT";
            std::string value = quoted(c.name);
            if (c.nullable) value = "NULLIF(" + value + ", '')";
            // The cast goes around NULLIF, not inside it: CAST('' AS INTEGER) is 0, so an empty
            // nullable field has to become null first, and casting null leaves it null.
            if (c.type == column_type::integer || c.type == column_type::bigint)
                value = "CAST(" + value + " AS INTEGER)";
            select += (i ? ", " : "") + value;
        }
        sql += ");\n.import --csv --skip 1 " + csv_name(t) + " staging_" + std::string(t.name) +
               "\nINSERT INTO " + quoted(t.name) + " SELECT " + select + " FROM " + staging +
               ";\nDROP TABLE " + staging + ";\n";
    }
    // Built once the rows are in, so the load does not have to update an index at each insert.
    sql += create_indexes();
    sql += create_views();
    return sql + "COMMIT;\n";
}

std::string duckdb_load_script(const dataset_layout& layout) {
    std::string sql = "-- Plain SQL for DuckDB, run in this folder.\n";
    sql += create_tables(layout, sql_dialect::portable);
    for (table_id id : load_order) {
        const dataset_table& t = layout[id];
        // SELECT * matches by position, so the columns list has to follow the table's own order,
        // which must also be that of the CSV file. With auto_detect off, the types come from this
        // list.
        sql += "INSERT INTO " + quoted(t.name) + " SELECT * FROM read_csv('" + csv_name(t) +
               "', header = true, delim = ',', quote = '\"', escape = '\"', "
               "auto_detect = false, allow_quoted_nulls = false, columns = {";
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            const dataset_column& c = t.columns[i];
            sql += (i ? ", '" : "'") + c.name + "': '" + std::string(duckdb_type(c.type)) + "'";
        }
        sql += "});\n";
    }
    sql += create_indexes();
    sql += create_views();
    return sql;
}
