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
