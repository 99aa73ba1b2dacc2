#include <string>
#include <vector>

#include <rapidjson/writer.h>

#include "catalog/field_texts.hpp"
#include "catalog/json_records.hpp"
#include "xref/xref_formats.hpp"

// The cross-reference as one page that needs nothing beside it: the data as JSON in a script
// element, and a few lines of script that build a table of the modules from it, sort it by any
// column, filter it as one types, and link every called name to the row that defines it. Every
// name reaches the page as text (textContent), never as markup.
namespace {

// JSON inside a script element: '<', '>' and '&' only occur inside its strings, and are written as
// \u escapes there, so no "</script>" or "<!--" in a name can end or change the element. The
// JSON is made in RapidJSON's buffer and escaped as it is handed on.
class script_json {
  public:
    explicit script_json(console_output& out) : out_(out) {}
    rapidjson::StringBuffer& buffer() { return buffer_; }
    void flush() {
        std::string_view json(buffer_.GetString(), buffer_.GetSize());
        while (!json.empty()) {
            std::size_t at = json.find_first_of("<>&");
            out_.put(json.substr(0, at));
            if (at == std::string_view::npos) break;
            out_.put(json[at] == '<' ? "\\u003c" : json[at] == '>' ? "\\u003e" : "\\u0026");
            json.remove_prefix(at + 1);
        }
        buffer_.Clear();
    }

  private:
    console_output& out_;
    rapidjson::StringBuffer buffer_;
};

constexpr std::string_view page_head = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>rizizazi cross-reference</title>
<style>
body { font-family: sans-serif; margin: 1.5em; color: #111; background: #fff; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 2em; }
table { border-collapse: collapse; margin-top: 0.8em; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
th { background: #eee; cursor: pointer; user-select: none; white-space: nowrap; }
th[aria-sort="ascending"]::after { content: " \25B2"; }
th[aria-sort="descending"]::after { content: " \25BC"; }
td.name, td.calls, td.callers { font-family: monospace; white-space: pre-wrap; }
td.num { text-align: right; }
tr:target { background: #fff3b0; }
.unresolved { color: #b00000; font-weight: bold; text-decoration: underline dotted; }
.twice { color: #7a4b00; }
.twice::after { content: " (defined twice)"; font-family: sans-serif; font-size: 0.85em; }
#shown { margin-left: 1em; color: #555; }
</style>
</head>
<body>
<h1>Cross-reference</h1>
<p id="summary"></p>
<p><label>Filter: <input id="filter" type="search" size="30" autocomplete="off"></label><span id="shown"></span></p>
<table id="modules">
<thead><tr><th data-key="name">Name</th><th data-key="kind">Kind</th><th data-key="file">File</th><th data-key="entry_start">Entry</th><th data-key="calls">Calls</th><th data-key="callers">Called by</th></tr></thead>
<tbody></tbody>
</table>
<h2>Unresolved names</h2>
<table id="unresolved">
<thead><tr><th>Name</th><th>Called by</th></tr></thead>
<tbody></tbody>
</table>
<noscript><p>The tables are built by the page's script.</p></noscript>
<script type="application/json" id="xref-data">)page";

constexpr std::string_view page_script = R"page(</script>
<script>
"use strict";
(function () {
  const data = JSON.parse(document.getElementById("xref-data").textContent);
  const modules = data.modules;
  const body = document.querySelector("#modules tbody");
  const filter = document.getElementById("filter");
  const shown = document.getElementById("shown");

  function cell(tr, text, cls) {
    const td = document.createElement("td");
    if (text !== undefined) td.textContent = text;
    if (cls) td.className = cls;
    tr.appendChild(td);
    return td;
  }
  function moduleLink(index) {
    const a = document.createElement("a");
    a.href = "#m" + index;
    a.textContent = modules[index].name;
    return a;
  }
  function callerList(td, callers) {
    callers.forEach(function (c, k) {
      if (k) td.append(", ");
      td.append(moduleLink(c[0]), " \u00d7" + c[1]);
    });
  }

  const rows = modules.map(function (m, i) {
    const tr = document.createElement("tr");
    tr.id = "m" + i;
    const name = cell(tr, m.name, "name");
    if (m.places > 1) { name.classList.add("twice"); name.title = "defined " + m.places + " times"; }
    cell(tr, m.kind, "kind");
    cell(tr, data.files[m.file], "file");
    cell(tr, String(m.entry_start), "num");
    const calls = cell(tr, undefined, "calls");
    m.calls.forEach(function (c, k) {
      if (k) calls.append(", ");
      let el;
      if (c[2] >= 0) {
        el = document.createElement("a");
        el.href = "#m" + c[2];
      } else {
        el = document.createElement("span");
        el.className = "unresolved";
        el.title = "defined in none of these files";
      }
      el.textContent = c[0];
      calls.append(el, " \u00d7" + c[1]);
    });
    callerList(cell(tr, undefined, "callers"), data.callers[m.run]);
    body.appendChild(tr);
    return {
      tr: tr, index: i, text: tr.textContent.toLowerCase(),
      keys: {
        name: m.name, kind: m.kind, file: data.files[m.file], entry_start: m.entry_start,
        calls: m.calls.map(function (c) { return c[0]; }).join(" "),
        callers: data.callers[m.run].map(function (c) { return modules[c[0]].name; }).join(" ")
      }
    };
  });

  const unresolvedBody = document.querySelector("#unresolved tbody");
  data.unresolved.forEach(function (u) {
    const tr = document.createElement("tr");
    cell(tr, u.name, "name unresolved");
    callerList(cell(tr, undefined, "callers"), u.callers);
    unresolvedBody.appendChild(tr);
  });
  if (!data.unresolved.length) {
    const tr = document.createElement("tr");
    cell(tr, "none").colSpan = 2;
    unresolvedBody.appendChild(tr);
  }

  document.getElementById("summary").textContent =
    data.files.length + (data.files.length === 1 ? " file, " : " files, ") +
    modules.length + (modules.length === 1 ? " module, " : " modules, ") +
    data.unresolved.length + " unresolved.";

  function applyFilter() {
    const words = filter.value.toLowerCase().split(/\s+/).filter(Boolean);
    let count = 0;
    rows.forEach(function (r) {
      const match = words.every(function (w) { return r.text.includes(w); });
      r.tr.hidden = !match;
      if (match) ++count;
    });
    shown.textContent = count + " of " + rows.length + " shown";
  }
  filter.addEventListener("input", applyFilter);

  // Names are compared by their code units, which are their bytes: the order of the other reports.
  function compare(a, b) { return a < b ? -1 : a > b ? 1 : 0; }
  let sortKey = null, sortDir = 1;
  document.querySelectorAll("#modules th").forEach(function (th) {
    th.addEventListener("click", function () {
      const key = th.dataset.key;
      sortDir = key === sortKey ? -sortDir : 1;
      sortKey = key;
      document.querySelectorAll("#modules th").forEach(function (other) {
        other.removeAttribute("aria-sort");
      });
      th.setAttribute("aria-sort", sortDir > 0 ? "ascending" : "descending");
      const sorted = rows.slice().sort(function (a, b) {
        return sortDir * compare(a.keys[key], b.keys[key]) || a.index - b.index;
      });
      sorted.forEach(function (r) { body.appendChild(r.tr); });
    });
  });

  // A link to a row that the filter hides clears the filter, so the row is there to be seen.
  function showTarget() {
    const target = location.hash ? document.getElementById(location.hash.slice(1)) : null;
    if (target && target.hidden) { filter.value = ""; applyFilter(); }
    if (target) target.scrollIntoView({block: "center"});
  }
  window.addEventListener("hashchange", showTarget);
  applyFilter();
  showTarget();
})();
</script>
</body>
</html>
)page";

class xref_html {
  public:
    xref_html(const xref_table& table, console_output& out)
        : table_(table), out_(out), script_(out), w_(script_.buffer()) {}

    void write() {
        out_.put(page_head);
        std::vector<std::uint32_t> callers_run(table_.defined().size(), xref_table::none);
        for (std::uint32_t r = 0; r < table_.called().size(); ++r)
            if (std::uint32_t d = table_.definition_of(r); d != xref_table::none)
                callers_run[d] = r;
        w_.StartObject();
        w_.Key("files");
        w_.StartArray();
        for (const std::string& path : table_.paths())
            string(path_text_of(path).utf8);
        w_.EndArray();
        w_.Key("modules");
        w_.StartArray();
        for (std::uint32_t i = 0; i < table_.modules().size(); ++i)
            module(i);
        w_.EndArray();
        // The callers of each defined name, once for all its places.
        w_.Key("callers");
        w_.StartArray();
        for (std::uint32_t d = 0; d < table_.defined().size(); ++d)
            callers(callers_run[d]);
        w_.EndArray();
        script_.flush();
        w_.Key("unresolved");
        w_.StartArray();
        for (std::uint32_t r = 0; r < table_.called().size(); ++r) {
            if (table_.definition_of(r) != xref_table::none) continue;
            w_.StartObject();
            w_.Key("name");
            name(table_.calls()[table_.called()[r].first].callee);
            w_.Key("callers");
            callers(r);
            w_.EndObject();
        }
        w_.EndArray();
        w_.EndObject();
        script_.flush();
        out_.put(page_script);
        out_.flush();
    }

  private:
    void string(std::string_view text) { w_.text(text); }
    void name(const module_name& n) { w_.name(n.view()); }
    // [module, uses] for each caller of the name called in run `r`.
    void callers(std::uint32_t r) {
        w_.StartArray();
        if (r != xref_table::none) {
            const name_run& run = table_.called()[r];
            for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
                w_.StartArray();
                w_.Uint(table_.calls()[i].caller);
                w_.Uint(table_.calls()[i].uses);
                w_.EndArray();
            }
        }
        w_.EndArray();
    }
    void module(std::uint32_t i) {
        const xref_module& m = table_.modules()[i];
        w_.StartObject();
        w_.Key("name");
        name(m.name);
        w_.Key("kind");
        string(kind_text(m.work));
        w_.Key("file");
        w_.Uint(m.file);
        w_.Key("entry_start");
        w_.Int64(m.entry_start);
        w_.Key("places");
        w_.Uint(table_.defined()[table_.run_of_module(i)].count);
        w_.Key("run");
        w_.Uint(table_.run_of_module(i));
        // [name, uses, the first module that defines it or -1] for each name it calls.
        w_.Key("calls");
        w_.StartArray();
        for (std::uint32_t c : table_.calls_of(i)) {
            const xref_call& call = table_.calls()[c];
            w_.StartArray();
            name(call.callee);
            w_.Uint(call.uses);
            std::uint32_t run = table_.called_run_of(c);
            std::uint32_t d = table_.definition_of(run);
            if (d == xref_table::none)
                w_.Int(-1);
            else
                w_.Uint(table_.defined()[d].first);
            w_.EndArray();
        }
        w_.EndArray();
        w_.EndObject();
        script_.flush();
    }

    const xref_table& table_;
    console_output& out_;
    script_json script_;
    json_writer w_;
};
} // namespace

void write_xref_html(const xref_table& table, console_output& out) {
    xref_html(table, out).write();
}
