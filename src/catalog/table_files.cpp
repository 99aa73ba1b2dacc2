/*
 * Writes the dataset as a folder with one CSV file for each table, plus SQL scripts that create
 * the schema and load the files into SQLite or DuckDB. Opening reserves a staged folder, creates
 * the files with their header lines, and writes the scripts and the meta rows. Catalog events then
 * go to rows_, which hands finished rows back through row() to the file of their table. The commit
 * closes the files before it commits the stage.
 */
#include <array>
#include <string>

#include "catalog/dataset_sql.hpp"
#include "catalog/dataset_tables.hpp"
#include "catalog/dataset_writer.hpp"
#include "host/staged_output.hpp"
#include "text/format.hpp"

namespace {
// An empty text asks for quotes too, because a null is written as nothing and the two would
// otherwise read alike.
bool needs_quotes(std::string_view text) {
    for (char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    return text.empty();
}

// A cell as a field of RFC 4180: nothing for a null, "" for an empty text, a text quoted (its
// quotes doubled) when it holds a comma, a quote or a line break.
void put_field(std::string& into, const table_row& row, const table_cell& cell) {
    switch (cell.what) {
    case table_cell::kind::null:
        return;
    case table_cell::kind::integer:
        into.append(int_text(cell.number).view());
        return;
    case table_cell::kind::text:
        break;
    }
    std::string_view text = row.text_of(cell);
    if (!needs_quotes(text)) {
        into.append(text);
        return;
    }
    into += '"';
    // The text a"b becomes "a""b" with its outer quotes.
    for (char c : text) {
        if (c == '"') into += '"';
        into += c;
    }
    into += '"';
}

class table_files final : public dataset_writer, private table_sink {
  public:
    explicit table_files(std::string_view tool_version)
        : tool_version_(tool_version), layout_(make_dataset_layout()), rows_(layout_, *this) {}

    std::optional<dataset_failure> open(std::string_view target, bool sync) override {
        bool unsuitable = false;
        stage_.set_sync(sync);
        if (auto why = stage_.reserve_folder(target, unsuitable))
            return dataset_failure{*why, unsuitable};
        const std::string folder = stage_.temporary() + "/";
        for (const dataset_table& t : layout_.tables) {
            // Indexed by the table's id, as row() looks it up, and not by its place in the layout.
            new_file& file = files_[static_cast<std::size_t>(t.id)];
            if (auto why = file.create(folder + std::string(t.name) + ".csv"))
                return dataset_failure{*why};
            std::string header;
            // Column names go in unquoted, so none may hold a comma, a quote or a line break.
            for (const dataset_column& c : t.columns)
                header += (header.empty() ? "" : ",") + c.name;
            file.write(header + "\r\n");
        }
        // Each script is closed before the next step, so a failure to finish it is already
        // reported by open.
        auto script = [&](const char* name, const std::string& text) -> std::optional<std::string> {
            new_file file;
            if (auto why = file.create(folder + name)) return why;
            file.write(text);
            return file.close();
        };
        std::string schema =
            create_tables(layout_, sql_dialect::portable) + create_indexes() + create_views();
        // All three scripts are written before the loop looks at the first result; the earliest
        // failure in this order is the one returned.
        for (auto why :
             {script("schema.sql", schema), script("load_sqlite.sql", sqlite_load_script(layout_)),
              script("load_duckdb.sql", duckdb_load_script(layout_))})
            if (why) return dataset_failure{*why};
        // These rows come back through row(), so the files must be open and their headers written
        // by now.
        rows_.meta_rows(tool_version_);
        return std::nullopt;
    }
    std::optional<std::string> commit() override {
        std::optional<std::string> failure;
        // The loop goes on after a failure so that every file is closed before the folder is
        // discarded; the first reason is kept.
        for (new_file& file : files_)
            if (auto why = file.close(); why && !failure) failure = why;
        if (failure) {
            stage_.discard();
            return failure;
        }
        return stage_.commit();
    }

    void file(const catalog_file& f) override { rows_.file(f); }
    void module(const catalog_file& f, const catalog_module& m) override { rows_.module(f, m); }
    void file_end(const catalog_file& f, const std::optional<catalog_error>& error) override {
        rows_.file_end(f, error);
    }

  private:
    void row(table_id table, const table_row& cells) override {
        line_.clear();
        // A flag and not line_.empty(), because a null in front adds nothing to the line: a null
        // and then 5 must give ,5 and not 5.
        bool first = true;
        for (const table_cell& cell : cells.cells()) {
            if (!first) line_ += ',';
            first = false;
            put_field(line_, cells, cell);
        }
        line_ += "\r\n";
        files_[static_cast<std::size_t>(table)].write(line_);
    }

    // Declared first, so that it is dropped last: the files close before their folder goes.
    staged_output stage_;
    std::array<new_file, table_count> files_;
    std::string tool_version_;
    dataset_layout layout_;
    // Stays below layout_, which its constructor is given: members are built in the order they are
    // declared.
    dataset_rows rows_;
    std::string line_;
};
} // namespace

std::unique_ptr<dataset_writer> make_table_files(std::string_view tool_version) {
    return std::make_unique<table_files>(tool_version);
}
