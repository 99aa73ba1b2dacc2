#include <array>
#include <string>

#include "catalog/dataset_sql.hpp"
#include "catalog/dataset_tables.hpp"
#include "catalog/dataset_writer.hpp"
#include "host/staged_output.hpp"
#include "text/format.hpp"

namespace {
// A value as a field of RFC 4180: nothing for a null, "" for an empty text, a text quoted (its
// quotes doubled) when it holds a comma, a quote or a line break, a boolean as 1 or 0.
void put_field(std::string& into, const field_value& value) {
    switch (value.what) {
    case field_value::kind::null:
    case field_value::kind::list:
    case field_value::kind::record:
        return;
    case field_value::kind::integer:
        into.append(int_text(value.number).view());
        return;
    case field_value::kind::boolean:
        into += value.flag ? '1' : '0';
        return;
    case field_value::kind::text:
        break;
    }
    const std::string& text = value.text;
    if (!text.empty() && text.find_first_of(",\"\r\n") == std::string::npos) {
        into.append(text);
        return;
    }
    into += '"';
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

    std::optional<dataset_failure> open(std::string_view target) override {
        bool unsuitable = false;
        if (auto why = stage_.reserve_folder(target, unsuitable))
            return dataset_failure{*why, unsuitable};
        const std::string folder = stage_.temporary() + "/";
        for (const dataset_table& t : layout_.tables) {
            new_file& file = files_[static_cast<std::size_t>(t.id)];
            if (auto why = file.create(folder + std::string(t.name) + ".csv"))
                return dataset_failure{*why};
            std::string header;
            for (const dataset_column& c : t.columns)
                header += (header.empty() ? "" : ",") + c.name;
            file.write(header + "\r\n");
        }
        auto script = [&](const char* name, const std::string& text) -> std::optional<std::string> {
            new_file file;
            if (auto why = file.create(folder + name)) return why;
            file.write(text);
            return file.close();
        };
        std::string schema =
            create_tables(layout_, sql_dialect::portable) + create_indexes() + create_views();
        for (auto why :
             {script("schema.sql", schema), script("load_sqlite.sql", sqlite_load_script(layout_)),
              script("load_duckdb.sql", duckdb_load_script(layout_))})
            if (why) return dataset_failure{*why};
        rows_.meta_rows(tool_version_);
        return std::nullopt;
    }
    std::optional<std::string> commit() override {
        std::optional<std::string> failure;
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
    void row(table_id table, std::span<const field_value> values) override {
        line_.clear();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) line_ += ',';
            put_field(line_, values[i]);
        }
        line_ += "\r\n";
        files_[static_cast<std::size_t>(table)].write(line_);
    }

    // Declared first, so that it is dropped last: the files close before their folder goes.
    staged_output stage_;
    std::array<new_file, table_count> files_;
    std::string tool_version_;
    dataset_layout layout_;
    dataset_rows rows_;
    std::string line_;
};
} // namespace

std::unique_ptr<dataset_writer> make_table_files(std::string_view tool_version) {
    return std::make_unique<table_files>(tool_version);
}
