/*
 * Writes one removal result in two layouts, both taking the removed, unresolved and dead lists in
 * the order they were found. The result holds only indices, so names, callers and uses are looked
 * up in the table, which must be the one the result was made from. Neither layout looks at
 * impact.unknown, so the caller has to deal with an unknown name first.
 */
#include "catalog/json_records.hpp"
#include "xref/xref_formats.hpp"
#include "xref/xref_json_parts.hpp"
#include "xref/xref_text_parts.hpp"

// What --if-removed finds: as text, three sections (the modules removed, the names left
// unresolved with their callers, the modules left dead); as JSON, the rizizazi-impact document.
namespace {
constexpr int impact_version = 1;

// An empty section stays on one line, as in "Dead modules: none", and the loop after it then adds
// nothing.
void heading(xref_lines& lines, std::string_view title, bool empty) {
    lines.put(title);
    lines.put(empty ? ": none\n" : "\n");
}
} // namespace

void write_impact_text(const xref_table& table, const removal_impact& impact, console_output& out) {
    xref_lines lines(table, out);
    lines.put("Removing ");
    lines.count(impact.removed.size(), "module", "modules");
    lines.put(": ");
    lines.count(impact.unresolved.size(), "name unresolved", "names unresolved");
    lines.put(", ");
    lines.count(impact.dead.size(), "module dead", "modules dead");
    lines.put("\n\n");
    heading(lines, "Removed", impact.removed.empty());
    for (std::uint32_t m : impact.removed) {
        lines.put("  ");
        lines.module_line(m);
    }
    lines.put("\n");
    heading(lines, "Unresolved names", impact.unresolved.empty());
    for (const removal_impact::unresolved_name& lost : impact.unresolved) {
        for (std::size_t i = 0; i < lost.calls.size(); ++i) {
            const xref_call& call = table.calls()[lost.calls[i]];
            lines.put("  ");
            // The name stands only beside its first caller; later callers get blanks of the same
            // width, so the arrows line up.
            if (i == 0)
                lines.name(call.callee);
            else
                out.blanks(xref_lines::name_column);
            lines.put("<- ");
            lines.name(table.modules()[call.caller].name);
            out.put_right(int_text(call.uses).view(), 6);
            // Both endings are seven characters wide, which keeps the places in one column.
            lines.put(call.uses == 1 ? " use   " : " uses  ");
            lines.place(table.modules()[call.caller]);
            lines.put("\n");
        }
    }
    lines.put("\n");
    heading(lines, "Dead modules", impact.dead.empty());
    for (std::uint32_t m : impact.dead) {
        lines.put("  ");
        lines.module_line(m);
    }
}

void write_impact_json(const xref_table& table, const removal_impact& impact, console_output& out) {
    record_buffer stream(out);
    json_writer w(stream.buffer());
    xref_json_parts parts(table);
    open_document(w, "rizizazi-impact", impact_version);
    w.Key("removed");
    w.StartArray();
    for (std::uint32_t m : impact.removed)
        parts.module(w, m);
    w.EndArray();
    w.Key("unresolved");
    w.StartArray();
    for (const removal_impact::unresolved_name& lost : impact.unresolved) {
        w.StartObject();
        w.Key("name");
        // Taking the first call is sound because impact_of_removing drops names with no remaining
        // caller; the calls of one run share their callee, so any of them would give the name.
        parts.name(w, table.calls()[lost.calls.front()].callee);
        w.Key("callers");
        w.StartArray();
        for (std::uint32_t call : lost.calls)
            parts.caller(w, call);
        w.EndArray();
        w.EndObject();
        stream.flush();
    }
    w.EndArray();
    w.Key("dead");
    w.StartArray();
    for (std::size_t i = 0; i < impact.dead.size(); ++i) {
        parts.module(w, impact.dead[i], true);
        // Flushes after indices 255, 511 and so on, so a long list is not held in memory whole:
        // 600 modules flush twice here and leave 88 for the close.
        if (i % 256 == 255) stream.flush();
    }
    w.EndArray();
    close_document(w, stream);
}
