#include "catalog/catalog_writer.hpp"

#include "catalog/csv_rows.hpp"
#include "catalog/json_document.hpp"
#include "catalog/json_lines.hpp"
#include "catalog/tsv_rows.hpp"

std::unique_ptr<catalog_writer> make_catalog_writer(catalog_format format, console_output& out,
                                                    bool csv_raw) {
    switch (format) {
    case catalog_format::jsonl:
        return make_json_lines(out);
    case catalog_format::csv:
        return make_csv_rows(out, csv_raw);
    case catalog_format::tsv:
        return make_tsv_writer(out);
    case catalog_format::json:
        break;
    }
    return make_json_document(out);
}

std::unique_ptr<catalog_writer> make_catalog_part_writer(catalog_format format, console_output& out,
                                                         bool first, bool csv_raw) {
    // The lines and rows of the other formats stand alone: a file's part is what the writer
    // writes for it, the header being begin()'s.
    if (format == catalog_format::json) return make_json_document_part(out, first);
    return make_catalog_writer(format, out, csv_raw);
}
