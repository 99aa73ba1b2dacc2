/*
 * Writes the chain that why_needed found, as text or as JSON, without searching anything itself.
 * Both writers take an empty chain as an answer of its own, and use its defined flag to tell a
 * name that no module has from one that no root reaches.
 */
#include "catalog/json_records.hpp"
#include "xref/xref_formats.hpp"
#include "xref/xref_json_parts.hpp"
#include "xref/xref_text_parts.hpp"

// The chain of --why: as text, one line per step, the root first and each module it leads to
// behind "-> "; as JSON, the rizizazi-why document.
namespace {
constexpr int why_version = 1;
} // namespace

void write_why_text(const xref_table& table, std::string_view name, const why_chain& chain,
                    console_output& out) {
    xref_lines lines(table, out);
    if (chain.modules.empty()) {
        lines.put(printable_name(name));
        lines.put(chain.defined ? ": no chain of calls from a root reaches it\n"
                                : ": no module of that name\n");
        return;
    }
    for (std::size_t i = 0; i < chain.modules.size(); ++i) {
        // The root's line gets three blanks, as wide as the arrow, so the names line up.
        lines.put(i == 0 ? "   " : "-> ");
        lines.module_line(chain.modules[i]);
    }
}

void write_why_json(const xref_table& table, std::string_view name, const why_chain& chain,
                    console_output& out) {
    record_buffer stream(out);
    json_writer w(stream.buffer());
    xref_json_parts parts(table);
    open_document(w, "rizizazi-why", why_version);
    w.Key("name");
    w.name(name);
    w.Key("defined");
    w.Bool(chain.defined);
    w.Key("path");
    // Null stands for no chain in either case; "defined" above tells which one it is.
    if (chain.modules.empty()) {
        w.Null();
    } else {
        w.StartArray();
        for (std::uint32_t m : chain.modules)
            parts.module(w, m);
        w.EndArray();
    }
    close_document(w, stream);
}
