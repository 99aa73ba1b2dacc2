#include <string>

#include "catalog/field_texts.hpp"
#include "text/format.hpp"
#include "xref/xref_formats.hpp"

// The call graph in Graphviz's language: a box per defined name, an edge from each calling module's
// name to each name it calls, labelled with the uses, and the names defined nowhere apart in a
// cluster of their own, drawn as dashed ellipses. Nodes have ids of their own (d1, u1, ...), so a
// name is only ever a label, where nothing in it can change the graph.
namespace {

// A label as a quoted string: '"' and '\' escaped, '&' as its entity (Graphviz reads entities in
// labels), each byte as the code point of the same number as the catalog takes it; the control
// characters (below 32, DEL and 128 to 159), which no output format of Graphviz can carry and a
// terminal showing the graph would act on, as the text \xNN.
std::string dot_label(std::string_view bytes) {
    std::string label = "\"";
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            label += '\\';
            label += c;
        } else if (byte == '&') {
            label += "&amp;";
        } else if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
            label += "\\\\x";
            char pair[2];
            label.append(pair, put_hex_byte(pair, byte));
        } else if (byte < 0x80) {
            label += c;
        } else {
            label += byte_text(std::string_view(&c, 1));
        }
    }
    label += '"';
    return label;
}

std::string node_id(char kind, std::uint32_t run) {
    return kind + std::string(int_text(run + 1).view());
}

class xref_dot {
  public:
    xref_dot(const xref_table& table, console_output& out) : table_(table), out_(out) {}

    void write() {
        put("digraph xref {\n");
        put("    rankdir=LR;\n");
        put("    node [shape=box, fontname=\"monospace\"];\n");
        put("    edge [fontname=\"monospace\", fontsize=10];\n");
        defined_nodes();
        unresolved_nodes();
        edges();
        put("}\n");
        out_.flush();
    }

  private:
    void put(std::string_view text) { out_.put(text); }

    void defined_nodes() {
        for (std::uint32_t r = 0; r < table_.defined().size(); ++r) {
            const name_run& run = table_.defined()[r];
            put("    ");
            put(node_id('d', r));
            put(" [label=");
            put(dot_label(table_.modules()[run.first].name.view()));
            // A name defined more than once is drawn with a double border.
            if (run.count > 1) put(", peripheries=2");
            put("];\n");
        }
    }
    void unresolved_nodes() {
        if (table_.unresolved_count() == 0) return;
        put("    subgraph cluster_unresolved {\n");
        put("        label=\"unresolved\";\n");
        put("        style=dashed;\n");
        put("        node [shape=ellipse, style=dashed];\n");
        for (std::uint32_t r = 0; r < table_.called().size(); ++r) {
            if (table_.definition_of(r) != xref_table::none) continue;
            put("        ");
            put(node_id('u', r));
            put(" [label=");
            put(dot_label(table_.calls()[table_.called()[r].first].callee.view()));
            put("];\n");
        }
        put("    }\n");
    }
    void edges() {
        for (std::uint32_t r = 0; r < table_.called().size(); ++r) {
            std::uint32_t target = table_.definition_of(r);
            std::string to = target == xref_table::none ? node_id('u', r) : node_id('d', target);
            const name_run& run = table_.called()[r];
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                const xref_call& call = table_.calls()[i];
                put("    ");
                put(node_id('d', table_.run_of_module(call.caller)));
                put(" -> ");
                put(to);
                put(" [label=\"");
                put(int_text(call.uses).view());
                put("\"];\n");
            }
        }
    }

    const xref_table& table_;
    console_output& out_;
};
} // namespace

void write_xref_dot(const xref_table& table, console_output& out) {
    xref_dot(table, out).write();
}
