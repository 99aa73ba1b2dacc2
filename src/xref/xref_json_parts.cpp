/*
 * Writes the JSON of a single module, call or digest into a writer that the caller passes in, so
 * the surrounding arrays and keys stay the caller's business. Modules and calls are given as
 * indices into the table, which must outlive this object.
 */
#include "xref/xref_json_parts.hpp"

#include "catalog/field_texts.hpp"
#include "library/module_kind.hpp"

xref_json_parts::xref_json_parts(const xref_table& table) : table_(table) {
    for (const std::string& path : table.paths())
        paths_.push_back(json_path_of(path));
}

void xref_json_parts::place_members(json_writer& w, const xref_module& m) const {
    write_path_members(w, paths_[m.file]);
    w.Key("entry_start");
    w.Int64(m.entry_start);
}

void xref_json_parts::kind(json_writer& w, std::uint16_t work) const {
    // Falls back to the number when the kind has no text.
    if (std::string_view text = kind_name(work); !text.empty())
        w.text(text);
    else
        w.Uint(work);
}

void xref_json_parts::module(json_writer& w, std::uint32_t module, bool with_kind) const {
    const xref_module& m = table_.modules()[module];
    w.StartObject();
    w.Key("name");
    name(w, m.name);
    place_members(w, m);
    if (with_kind) {
        w.Key("kind");
        kind(w, m.work);
    }
    w.EndObject();
}

void xref_json_parts::caller(json_writer& w, std::uint32_t call) const {
    // The index is one of calls(), and the module written is the one that makes the call, not the
    // one called.
    const xref_call& c = table_.calls()[call];
    const xref_module& m = table_.modules()[c.caller];
    w.StartObject();
    w.Key("name");
    name(w, m.name);
    place_members(w, m);
    w.Key("uses");
    w.Uint(c.uses);
    w.EndObject();
}

void xref_json_parts::digest(json_writer& w, std::uint32_t module) const {
    field_text text = digest_text(table_.code_digest(module));
    w.text(text.view());
}
