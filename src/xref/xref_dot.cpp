#include <string>
#include <vector>

#include "catalog/field_texts.hpp"
#include "text/format.hpp"
#include "xref/xref_formats.hpp"

// The call graph in Graphviz's language: a box per module copy, in a cluster per file, labelled
// with its name, then its kind and place, and whether it is shadowed or dead; an edge from each
// calling module to the copy its call resolves to (the winner in search order), labelled with the
// uses; the names defined nowhere apart in a cluster of their own, drawn as dashed ellipses.
// Nodes have ids of their own (m1, u1, ...), so a name is only ever a label, where nothing in it
// can change the graph.
//
// Drawn around one module, the graph holds only the modules within a number of calls of it,
// callers and callees alike. A call that crosses that edge is drawn as a dashed loop on the
// module inside, labelled with the name outside: the module beyond the cut gets no node.
namespace {

// Text inside a quoted string: '"' and '\' escaped, '&' as its entity (Graphviz reads entities in
// labels), the control characters, which no output format of Graphviz can carry and a terminal
// showing the graph would act on, as the text \xNN: below 32 and DEL, and in a name 128 to 159
// too. A name's other bytes are each the code point of the same number, as the catalog takes
// them; a path is UTF-8 already.
void put_label_text(std::string& label, std::string_view bytes, bool as_name) {
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            label += '\\';
            label += c;
        } else if (byte == '&') {
            label += "&amp;";
        } else if (byte < 0x20 || byte == 0x7F || (as_name && byte >= 0x80 && byte < 0xA0)) {
            label += "\\\\x";
            char pair[2];
            label.append(pair, put_hex_byte(pair, byte));
        } else if (byte < 0x80 || !as_name) {
            label += c;
        } else {
            label += byte_text(std::string_view(&c, 1));
        }
    }
}

// A label of lines: the first a name, the others plain text of the writer's own.
std::string dot_label(std::string_view name, std::initializer_list<std::string_view> lines = {}) {
    std::string label = "\"";
    put_label_text(label, name, true);
    for (std::string_view line : lines) {
        if (line.empty()) continue;
        label += "\\n";
        put_label_text(label, line, false);
    }
    label += '"';
    return label;
}

// A label of the writer's words, then a name: a cut call's.
std::string cut_label(std::string_view words, std::string_view name) {
    std::string label = "\"";
    label += words;
    put_label_text(label, name, true);
    label += '"';
    return label;
}

// A file's path as a cluster's label.
std::string path_label(std::string_view path) {
    std::string label = "\"";
    put_label_text(label, path_text_of(path).utf8, false);
    label += '"';
    return label;
}

std::string node_id(char kind, std::uint32_t index) {
    return kind + std::string(int_text(index + 1).view());
}

class xref_dot {
  public:
    xref_dot(const xref_table& table, const xref_link_view& link, const dot_focus& focus,
             console_output& out)
        : table_(table), link_(link), out_(out), modules_(table.modules().size()),
          dead_(modules_, false) {
        for (std::uint32_t m : link.dead)
            dead_[m] = true;
        if (focus.module == xref_table::none)
            shown_.assign(modules_ + table.called().size(), true);
        else
            mark_within(focus.module, focus.depth);
    }

    void write() {
        put("digraph xref {\n");
        put("    rankdir=LR;\n");
        put("    node [shape=box, fontname=\"monospace\"];\n");
        put("    edge [fontname=\"monospace\", fontsize=10];\n");
        file_clusters();
        unresolved_nodes();
        edges();
        put("}\n");
        out_.flush();
    }

  private:
    void put(std::string_view text) { out_.put(text); }

    // The graph's nodes are the modules, then the names called that nothing defines (one per
    // run of called()). A call goes from its caller to the node its name resolves to.
    std::uint32_t target_node(std::uint32_t call) const {
        std::uint32_t target = link_.links.target_of(call);
        return target != xref_table::none ? target : modules_ + table_.called_run_of(call);
    }
    std::string id_of(std::uint32_t node) const {
        return node < modules_ ? node_id('m', node) : node_id('u', node - modules_);
    }
    // Every node within `depth` calls of `start`, in either direction.
    void mark_within(std::uint32_t start, std::uint32_t depth) {
        shown_.assign(modules_ + table_.called().size(), false);
        std::vector<std::uint32_t> level{start}, next;
        shown_[start] = true;
        auto reach = [&](std::uint32_t node) {
            if (shown_[node]) return;
            shown_[node] = true;
            next.push_back(node);
        };
        for (std::uint32_t step = 0; step < depth && !level.empty(); ++step) {
            next.clear();
            for (std::uint32_t node : level)
                for (std::uint32_t call : calls_at(node))
                    reach(table_.calls()[call].caller == node && node < modules_
                              ? target_node(call)
                              : table_.calls()[call].caller);
            level.swap(next);
        }
    }
    // The calls that touch a node: those it makes, and those that resolve to it.
    std::vector<std::uint32_t> calls_at(std::uint32_t node) const {
        std::vector<std::uint32_t> calls;
        std::uint32_t run = xref_table::none;
        if (node < modules_) {
            for (std::uint32_t call : table_.calls_of(node))
                calls.push_back(call);
            if (link_.links.wins(node)) run = called_run_for(table_, table_.run_of_module(node));
        } else {
            run = node - modules_;
        }
        if (run != xref_table::none) {
            const name_run& callers = table_.called()[run];
            for (std::uint32_t i = callers.first; i < callers.first + callers.count; ++i)
                if (table_.calls()[i].caller != node) calls.push_back(i);
        }
        return calls;
    }

    void file_clusters() {
        std::vector<std::vector<std::uint32_t>> by_file(table_.paths().size());
        for (std::uint32_t m = 0; m < modules_; ++m)
            if (shown_[m]) by_file[table_.modules()[m].file].push_back(m);
        for (std::uint32_t f = 0; f < by_file.size(); ++f) {
            if (by_file[f].empty()) continue;
            put("    subgraph ");
            put(node_id('f', f).insert(0, "cluster_"));
            put(" {\n        label=");
            put(path_label(table_.paths()[f]));
            put(";\n");
            for (std::uint32_t m : by_file[f])
                module_node(m);
            put("    }\n");
        }
    }
    void module_node(std::uint32_t m) {
        const xref_module& module = table_.modules()[m];
        std::string place =
            kind_text(module.work) + " at " + std::string(int_text(module.entry_start).view());
        bool shadowed = !link_.links.wins(m);
        put("        ");
        put(node_id('m', m));
        put(" [label=");
        put(dot_label(module.name.view(),
                      {place, shadowed ? "shadowed" : "", dead_[m] ? "dead" : ""}));
        if (shadowed)
            put(", style=dashed");
        else if (dead_[m])
            put(", style=filled, fillcolor=lightgrey");
        put("];\n");
    }
    void unresolved_nodes() {
        bool any = false;
        for (std::uint32_t r = 0; r < table_.called().size(); ++r)
            any = any || (table_.definition_of(r) == xref_table::none && shown_[modules_ + r]);
        if (!any) return;
        put("    subgraph cluster_unresolved {\n");
        put("        label=\"unresolved\";\n");
        put("        style=dashed;\n");
        put("        node [shape=ellipse, style=dashed];\n");
        for (std::uint32_t r = 0; r < table_.called().size(); ++r) {
            if (table_.definition_of(r) != xref_table::none || !shown_[modules_ + r]) continue;
            put("        ");
            put(node_id('u', r));
            put(" [label=");
            put(dot_label(table_.calls()[table_.called()[r].first].callee.view()));
            put("];\n");
        }
        put("    }\n");
    }
    void edges() {
        for (std::uint32_t i = 0; i < table_.calls().size(); ++i) {
            const xref_call& call = table_.calls()[i];
            std::uint32_t from = call.caller, to = target_node(i);
            if (!shown_[from] && !shown_[to]) continue;
            std::string uses(int_text(call.uses).view());
            put("    ");
            if (shown_[from] && shown_[to]) {
                put(id_of(from) + " -> " + id_of(to) + " [label=\"" + uses + "\"];\n");
                continue;
            }
            // A cut: a loop on the module inside, which names the one outside.
            std::uint32_t inside = shown_[from] ? from : to;
            std::string label =
                shown_[from] ? cut_label("cut: calls ", call.callee.view())
                             : cut_label("cut: called by ", table_.modules()[from].name.view());
            put(id_of(inside) + " -> " + id_of(inside) +
                " [style=dashed, color=gray50, label=" + label + "];\n");
        }
    }

    const xref_table& table_;
    const xref_link_view& link_;
    console_output& out_;
    std::uint32_t modules_;
    std::vector<bool> dead_;
    std::vector<bool> shown_; // per node: modules, then runs of called()
};
} // namespace

void write_xref_dot(const xref_table& table, const xref_link_view& link, const dot_focus& focus,
                    console_output& out) {
    xref_dot(table, link, focus, out).write();
}
