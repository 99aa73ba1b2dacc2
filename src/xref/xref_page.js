"use strict";
(function () {
  const data = JSON.parse(document.getElementById("xref-data").textContent);
  const modules = data.modules;
  const files = data.files;
  const times = "\u00d7";
  const filter = document.getElementById("filter");
  const shown = document.getElementById("shown");
  const scroller = document.getElementById("scroller");
  const table = document.getElementById("rows");
  const headRow = table.querySelector("thead tr");
  const body = table.querySelector("tbody");

  function element(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function definedText(places) {
    return places === 2 ? "defined twice" : "defined " + places + " times";
  }
  function placeText(i) {
    return files[modules[i].file] + " at byte " + modules[i].entry_start;
  }
  function moduleLink(i) {
    const a = element("a", undefined, modules[i].name);
    a.href = "#m" + i;
    a.title = placeText(i);
    return a;
  }
  // One "NAME ×N" that never breaks, then the file where the name alone does not say which copy.
  function item(td, first, label, uses, where) {
    if (!first) td.append(", ");
    const span = element("span", "item");
    span.append(label, " " + times + uses);
    td.append(span);
    if (where !== undefined) td.append(" ", element("span", "where", "(" + where + ")"));
  }
  // Copies of a name that share a file with another copy of it: their file does not tell them
  // apart, their place in it does.
  const sharesFile = new Uint8Array(modules.length);
  data.same_name.forEach(function (g) {
    const seen = new Map();
    g.copies.forEach(function (i) { seen.set(modules[i].file, (seen.get(modules[i].file) || 0) + 1); });
    g.copies.forEach(function (i) { if (seen.get(modules[i].file) > 1) sharesFile[i] = 1; });
  });
  // Where a module is, when its name alone does not say which copy it is.
  function whereOf(i) {
    const m = modules[i];
    if (m.places < 2) return undefined;
    return sharesFile[i] ? placeText(i) : files[m.file];
  }
  function callerList(td, callers) {
    callers.forEach(function (c, k) {
      item(td, k === 0, moduleLink(c[0]), c[1], whereOf(c[0]));
    });
  }
  function callList(td, m) {
    m.calls.forEach(function (c, k) {
      let label;
      if (c[2] >= 0) {
        label = moduleLink(c[2]);
      } else {
        label = element("span", "unresolved", c[0]);
        label.title = "defined in none of these files";
      }
      item(td, k === 0, label, c[1]);
    });
  }

  // The words a row is found by, made once per module and once per name for its callers, so that
  // a name's callers are read once however many copies it has.
  const moduleText = new Array(modules.length);
  const callersText = new Array(data.callers.length);
  const callersWords = new Array(data.callers.length);
  function notesOf(m) {
    return (m.places > 1 ? " " + definedText(m.places) : "") + (m.wins ? "" : " shadowed");
  }
  function textOfModule(i) {
    if (moduleText[i] === undefined) {
      const m = modules[i];
      let text = m.name + notesOf(m) + " " + m.kind + " " + files[m.file] + " " + m.entry_start;
      for (let k = 0; k < m.calls.length; ++k) text += " " + m.calls[k][0];
      moduleText[i] = text.toLowerCase();
    }
    return moduleText[i];
  }
  function callerNames(callers) {
    let text = "";
    for (let k = 0; k < callers.length; ++k) {
      const where = whereOf(callers[k][0]);
      text += (k ? " " : "") + modules[callers[k][0]].name + (where ? " " + where : "");
    }
    return text;
  }
  function textOfCallers(run) {
    if (callersText[run] === undefined) callersText[run] = callerNames(data.callers[run]);
    return callersText[run];
  }
  function wordsOfCallers(run) {
    if (callersWords[run] === undefined) callersWords[run] = textOfCallers(run).toLowerCase();
    return callersWords[run];
  }

  // The columns of the views of modules (all, roots, dead): an item is a module's index.
  function moduleColumns() {
    return [
      {title: "Name", cls: "name", key: function (i) { return modules[i].name; },
        draw: function (td, i) {
          const m = modules[i];
          td.append(element("span", "nm", m.name));
          if (m.places > 1) td.append(" ", element("span", "twice", definedText(m.places)));
          if (!m.wins) td.append(" ", element("span", "shadowed", "shadowed"));
        }},
      {title: "Kind", cls: "kind", key: function (i) { return modules[i].kind; },
        draw: function (td, i) { td.textContent = modules[i].kind; }},
      {title: "File", cls: "file", key: function (i) { return files[modules[i].file]; },
        draw: function (td, i) { td.textContent = files[modules[i].file]; }},
      {title: "Entry", cls: "num", key: function (i) { return modules[i].entry_start; },
        draw: function (td, i) { td.textContent = String(modules[i].entry_start); }},
      {title: "Calls", cls: "calls",
        key: function (i) { return modules[i].calls.map(function (c) { return c[0]; }).join(" "); },
        draw: function (td, i) { callList(td, modules[i]); }},
      {title: "Called by", cls: "callers", key: function (i) { return textOfCallers(modules[i].run); },
        draw: function (td, i) { callerList(td, data.callers[modules[i].run]); }},
      {title: "Picture", cls: "picture", draw: function (td, i) {
        const b = element("button", undefined, "Neighbourhood");
        b.type = "button";
        b.addEventListener("click", function () { drawNeighbourhood(i); });
        td.append(b);
      }}
    ];
  }
  function moduleView(id, label, items, note) {
    return {
      id: id, label: label, note: note, items: items, columns: moduleColumns(), modules: true,
      module: function (i) { return i; },
      size: function (i) {
        const m = modules[i];
        return Math.max(m.calls.length, data.callers[m.run].length);
      },
      matches: function (i, word) {
        return textOfModule(i).includes(word) || wordsOfCallers(modules[i].run).includes(word);
      }
    };
  }

  // The copies: each name defined more than once with its copies in search order, then each group
  // of modules with the same code under any names.
  function copyItems() {
    const items = [];
    data.same_name.forEach(function (g) {
      g.copies.forEach(function (i) {
        items.push({m: i, group: "same name", order: "name " + modules[g.copies[0]].name,
          code: g.differ ? "differs" : "same", winner: g.copies[0]});
      });
    });
    data.same_code.forEach(function (g) {
      g.modules.forEach(function (i) {
        items.push({m: i, group: "same code " + g.code_digest.slice(0, 12),
          order: "code " + g.code_digest, code: "same", winner: -1});
      });
    });
    return items;
  }
  function copiesView() {
    const items = copyItems();
    function copy(k) { return items[k]; }
    const texts = [];
    return {
      id: "copies", label: "Copies", items: items.map(function (_, k) { return k; }),
      note: "The same name in more than one place (the first in search order wins, the others " +
        "are shadowed), and the same code under any names.",
      module: function (k) { return copy(k).m; },
      size: function () { return 1; },
      matches: function (k, word) {
        if (texts[k] === undefined) {
          const c = copy(k), m = modules[c.m];
          texts[k] = (c.group + " " + m.name + " " + files[m.file] + " " + m.entry_start + " " +
            (m.wins ? "wins" : "shadowed") + " " + c.code).toLowerCase();
        }
        return texts[k].includes(word);
      },
      columns: [
        {title: "Copies", cls: "group", key: function (k) { return copy(k).order; },
          draw: function (td, k) { td.textContent = copy(k).group; }},
        {title: "Name", cls: "name", key: function (k) { return modules[copy(k).m].name; },
          draw: function (td, k) { td.append(moduleLink(copy(k).m)); }},
        {title: "File", cls: "file", key: function (k) { return files[modules[copy(k).m].file]; },
          draw: function (td, k) { td.textContent = files[modules[copy(k).m].file]; }},
        {title: "Entry", cls: "num", key: function (k) { return modules[copy(k).m].entry_start; },
          draw: function (td, k) { td.textContent = String(modules[copy(k).m].entry_start); }},
        {title: "Search order", cls: "order", key: function (k) { return modules[copy(k).m].wins ? "wins" : "shadowed"; },
          draw: function (td, k) {
            const c = copy(k), m = modules[c.m];
            if (m.wins) { td.textContent = "wins"; return; }
            td.append(element("span", "shadowed", "shadowed"));
            if (c.winner >= 0) td.append(" by ", moduleLink(c.winner), " ", element("span", "where", "(" + whereOf(c.winner) + ")"));
          }},
        {title: "Code", cls: "code", key: function (k) { return copy(k).code; },
          draw: function (td, k) { td.textContent = copy(k).code; }}
      ]
    };
  }
  function unresolvedView() {
    const list = data.unresolved;
    const texts = [];
    return {
      id: "unresolved", label: "Unresolved", items: list.map(function (_, k) { return k; }),
      note: "Names that are called and defined in none of these files.",
      module: function () { return -1; },
      size: function (k) { return list[k].callers.length; },
      matches: function (k, word) {
        if (texts[k] === undefined) texts[k] = (list[k].name + " " + callerNames(list[k].callers)).toLowerCase();
        return texts[k].includes(word);
      },
      columns: [
        {title: "Name", cls: "name unresolved", key: function (k) { return list[k].name; },
          draw: function (td, k) { td.textContent = list[k].name; }},
        {title: "Called by", cls: "callers", key: function (k) { return callerNames(list[k].callers); },
          draw: function (td, k) { callerList(td, list[k].callers); }}
      ]
    };
  }

  const everyModule = modules.map(function (_, i) { return i; });
  const views = [
    moduleView("modules", "Modules", everyModule, "Every module of these files, in name order."),
    moduleView("roots", "Roots", data.roots, data.roots.length ?
      "The modules the link starts from: every PROGRAM that wins its name, or the names asked for." :
      "There is no root: no PROGRAM wins its name."),
    moduleView("dead", "Dead", data.dead, data.roots.length ?
      "The winning copies that no root reaches through any number of calls." :
      "There is no root, so every winning copy is dead."),
    copiesView(),
    unresolvedView()
  ];
  views.forEach(function (v) {
    v.sorted = v.items;
    v.order = v.items;
    v.sortColumn = -1;
    v.sortDir = 1;
    v.heights = new Float64Array(v.items.length);
  });

  const shadowedCount = modules.filter(function (m) { return !m.wins; }).length;
  function count(n, one, many) { return n + " " + (n === 1 ? one : many); }
  document.getElementById("summary").textContent = [
    count(files.length, "file", "files"), count(modules.length, "module", "modules"),
    count(data.unresolved.length, "unresolved name", "unresolved names"),
    count(data.roots.length, "root", "roots"), count(data.dead.length, "dead module", "dead modules"),
    count(shadowedCount, "shadowed copy", "shadowed copies")].join(", ") + ".";

  // The buttons that choose a view.
  const viewButtons = document.getElementById("views");
  views.forEach(function (v) {
    const b = element("button", undefined, v.label + " (" + v.items.length + ")");
    b.type = "button";
    b.dataset.view = v.id;
    b.addEventListener("click", function () { show(v); });
    v.button = b;
    viewButtons.append(b);
  });

  let view = null;
  let current = -1; // the module a link last led to
  let words = [];

  // Names are compared by their code units, which are their bytes: the order of the other reports.
  function compare(a, b) { return a < b ? -1 : a > b ? 1 : 0; }
  function sortBy(v, column) {
    v.sortDir = column === v.sortColumn ? -v.sortDir : 1;
    v.sortColumn = column;
    const key = v.columns[column].key;
    // Items are indices (of modules, or into the view's own list): each key made once.
    const keys = [];
    v.items.forEach(function (k) { keys[k] = key(k); });
    v.sorted = v.items.slice().sort(function (a, b) {
      return v.sortDir * compare(keys[a], keys[b]) || a - b;
    });
  }
  function applyFilter(v) {
    v.order = words.length ? v.sorted.filter(function (k) {
      return words.every(function (w) { return v.matches(k, w); });
    }) : v.sorted;
    shown.textContent = v.order.length + " of " + v.items.length + " shown";
  }

  function drawHead(v) {
    headRow.replaceChildren();
    v.columns.forEach(function (c, k) {
      const th = element("th");
      th.scope = "col";
      th.className = c.cls;
      if (c.key) {
        const b = element("button", undefined, c.title);
        b.type = "button";
        b.addEventListener("click", function () {
          sortBy(v, k);
          applyFilter(v);
          drawHead(v);
          redraw();
          headRow.children[k].querySelector("button").focus();
        });
        th.append(b);
        if (v.sortColumn === k) th.setAttribute("aria-sort", v.sortDir > 0 ? "ascending" : "descending");
      } else {
        th.textContent = c.title;
      }
      headRow.append(th);
    });
  }

  function show(v) {
    view = v;
    views.forEach(function (other) { other.button.setAttribute("aria-pressed", String(other === v)); });
    document.getElementById("view-title").textContent = v.label;
    document.getElementById("view-note").textContent = v.note;
    drawHead(v);
    applyFilter(v);
    scroller.scrollTop = 0;
    redraw();
  }

  // Only the rows on screen are made. Each row's height is guessed from its longest list until it
  // has been drawn, then kept as measured; the rows above and below are stood in for by two spacer
  // rows of their height.
  let measured = 0, measuredCount = 0;
  function heightOf(v, k) {
    const h = v.heights[k];
    if (h) return h;
    const line = measuredCount ? measured / measuredCount : 28;
    return Math.max(line, 24 + 20 * Math.floor(v.size(k) / 6));
  }
  function spacer() {
    const tr = element("tr", "spacer");
    tr.append(element("td"));
    return tr;
  }
  const above = spacer(), below = spacer();
  function setSpacer(tr, height) {
    tr.firstChild.colSpan = view.columns.length;
    tr.firstChild.style.height = height + "px";
  }
  function drawRow(v, k) {
    const tr = element("tr");
    const m = v.module(k);
    if (v.modules) tr.id = "m" + k;
    if (m === current) tr.classList.add("current");
    v.columns.forEach(function (c) {
      const td = element("td", c.cls);
      td.dataset.label = c.title;
      c.draw(td, k);
      tr.append(td);
    });
    tr.dataset.item = k;
    return tr;
  }
  // Rows still in range are kept as they are (and so is the focus in them); the rest are made.
  const overscan = 400;
  let drawn = new Map();
  // Every row taken away, the space they take kept, so that the scroller can be set anywhere.
  function clear() {
    drawn = new Map();
    body.replaceChildren(above, below);
    let total = 0;
    for (let p = 0; p < view.order.length; ++p) total += heightOf(view, view.order[p]);
    setSpacer(above, 0);
    setSpacer(below, total);
  }
  function draw() {
    const v = view;
    const head = table.tHead.offsetHeight;
    const top = Math.max(0, scroller.scrollTop - head - overscan);
    // The scroller is as tall as its rows up to a limit, so before they are drawn it may be short.
    const bottom = scroller.scrollTop + Math.max(scroller.clientHeight, window.innerHeight) + overscan;
    let y = 0, p = 0;
    const n = v.order.length;
    while (p < n && y + heightOf(v, v.order[p]) <= top) y += heightOf(v, v.order[p++]);
    const first = p, aboveHeight = y;
    while (p < n && y < bottom) y += heightOf(v, v.order[p++]);
    const last = p;
    let belowHeight = 0;
    for (; p < n; ++p) belowHeight += heightOf(v, v.order[p]);
    const next = new Map();
    for (let q = first; q < last; ++q) next.set(v.order[q], drawn.get(v.order[q]));
    drawn.forEach(function (tr, k) { if (!next.has(k)) tr.remove(); });
    let at = above;
    const made = [];
    next.forEach(function (tr, k) {
      if (!tr) {
        tr = drawRow(v, k);
        next.set(k, tr);
        made.push(tr);
      }
      if (at.nextSibling !== tr) body.insertBefore(tr, at.nextSibling);
      at = tr;
    });
    drawn = next;
    setSpacer(above, aboveHeight);
    setSpacer(below, belowHeight);
    const none = body.querySelector("tr.none");
    if (!n && !none) {
      const tr = element("tr", "none");
      const td = element("td", undefined, "none");
      td.colSpan = v.columns.length;
      tr.append(td);
      body.insertBefore(tr, below);
    } else if (n && none) {
      none.remove();
    }
    made.forEach(function (tr) {
      const k = Number(tr.dataset.item);
      const h = tr.getBoundingClientRect().height;
      if (!v.heights[k]) { measured += h; ++measuredCount; }
      v.heights[k] = h;
    });
  }
  function redraw() {
    clear();
    draw();
  }
  let pending = false;
  scroller.addEventListener("scroll", function () {
    if (pending) return;
    pending = true;
    requestAnimationFrame(function () { pending = false; draw(); });
  });
  window.addEventListener("resize", function () {
    views.forEach(function (v) { v.heights.fill(0); });
    measured = measuredCount = 0;
    redraw();
  });
  filter.addEventListener("input", function () {
    words = filter.value.toLowerCase().split(/\s+/).filter(Boolean);
    applyFilter(view);
    scroller.scrollTop = 0;
    redraw();
  });

  // A link to a module: its row in a view of modules that holds it (the one shown, or else all of
  // them), the filter cleared when it hides the row, scrolled to the middle and marked.
  function position(v, m) {
    for (let p = 0; p < v.order.length; ++p) if (v.module(v.order[p]) === m) return p;
    return -1;
  }
  function showModule(m) {
    current = m;
    if (!view.modules || !view.items.includes(m)) show(views[0]);
    let p = position(view, m);
    if (p < 0) {
      filter.value = "";
      words = [];
      applyFilter(view);
      p = position(view, m);
    }
    clear(); // the mark moves to this module
    let y = table.tHead.offsetHeight;
    for (let q = 0; q < p; ++q) y += heightOf(view, view.order[q]);
    scroller.scrollTop = Math.max(0, y - scroller.clientHeight / 2);
    draw();
    const row = document.getElementById("m" + m);
    if (row) {
      scroller.scrollTop += row.getBoundingClientRect().top - scroller.getBoundingClientRect().top -
        scroller.clientHeight / 2 + row.getBoundingClientRect().height / 2;
      draw();
      scroller.scrollIntoView({block: "nearest"});
    }
  }
  function showTarget() {
    const match = /^#m(\d+)$/.exec(location.hash);
    if (match && Number(match[1]) < modules.length) showModule(Number(match[1]));
  }
  window.addEventListener("hashchange", showTarget);

  // The neighbourhood of one module: its callers and callees two calls out, in columns by their
  // distance (callers to the left), each column cut to a number of nodes it can show.
  let callersOf = null;
  function buildCallers() {
    const first = new Uint32Array(modules.length + 1);
    modules.forEach(function (m) { m.calls.forEach(function (c) { if (c[2] >= 0) ++first[c[2] + 1]; }); });
    for (let i = 0; i < modules.length; ++i) first[i + 1] += first[i];
    const fill = first.slice(0, modules.length);
    const list = new Uint32Array(first[modules.length]);
    modules.forEach(function (m, i) { m.calls.forEach(function (c) { if (c[2] >= 0) list[fill[c[2]]++] = i; }); });
    return function (i) { return list.subarray(first[i], first[i + 1]); };
  }
  function layers(center) {
    if (!callersOf) callersOf = buildCallers();
    const depth = new Map([[center, 0]]);
    const found = {"0": [center]};
    function walk(step, next) {
      let frontier = [center];
      for (let d = 1; d <= 2; ++d) {
        const layer = [];
        frontier.forEach(function (i) {
          next(i, function (j) {
            if (!depth.has(j)) { depth.set(j, step * d); layer.push(j); }
          });
        });
        found[String(step * d)] = layer;
        frontier = layer;
      }
    }
    walk(1, function (i, visit) { modules[i].calls.forEach(function (c) { if (c[2] >= 0) visit(c[2]); }); });
    walk(-1, function (i, visit) { callersOf(i).forEach(visit); });
    return found;
  }
  const svgNS = "http://www.w3.org/2000/svg";
  function svg(tag, attributes, text) {
    const e = document.createElementNS(svgNS, tag);
    Object.keys(attributes).forEach(function (a) { e.setAttribute(a, attributes[a]); });
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function shortPath(path) { return path.length > 26 ? "\u2026" + path.slice(-25) : path; }
  const perColumn = 25, nodeW = 170, nodeH = 36, columnW = 220, rowH = 46;
  function drawNeighbourhood(center) {
    const found = layers(center);
    const distances = [-2, -1, 0, 1, 2].filter(function (d) { return found[String(d)].length; });
    const at = new Map();
    let tallest = 0;
    const parts = [];
    distances.forEach(function (d, column) {
      const list = found[String(d)].slice().sort(function (a, b) { return a - b; });
      const drawn = list.slice(0, perColumn);
      drawn.forEach(function (i, row) { at.set(i, {x: 10 + column * columnW, y: 10 + row * rowH}); });
      const rows = drawn.length + (list.length > drawn.length ? 1 : 0);
      tallest = Math.max(tallest, rows);
      if (list.length > drawn.length)
        parts.push(svg("text", {class: "more", x: 10 + column * columnW, y: 10 + drawn.length * rowH + 20},
          "and " + (list.length - drawn.length) + " more"));
    });
    const width = 20 + (distances.length - 1) * columnW + nodeW;
    const height = 20 + tallest * rowH;
    const picture = svg("svg", {width: width, height: height, viewBox: "0 0 " + width + " " + height,
      "aria-labelledby": "picture-title"});
    const defs = svg("defs", {});
    const marker = svg("marker", {id: "arrow", viewBox: "0 0 10 10", refX: "10", refY: "5",
      markerWidth: "7", markerHeight: "7", orient: "auto"});
    marker.append(svg("path", {d: "M0,0 L10,5 L0,10 z", fill: "#777"}));
    defs.append(marker);
    picture.append(defs);
    at.forEach(function (from, i) {
      modules[i].calls.forEach(function (c) {
        const to = at.get(c[2]);
        if (!to || c[2] === i) return;
        const x1 = from.x + nodeW, y1 = from.y + nodeH / 2, x2 = to.x, y2 = to.y + nodeH / 2;
        const bend = Math.max(40, Math.abs(x2 - x1) / 2);
        const path = svg("path", {class: "edge", "marker-end": "url(#arrow)",
          d: "M" + x1 + "," + y1 + " C" + (x1 + bend) + "," + y1 + " " + (x2 - bend) + "," + y2 + " " + x2 + "," + y2});
        path.append(svg("title", {}, modules[i].name + " calls " + c[0] + " " + times + c[1]));
        picture.append(path);
      });
    });
    at.forEach(function (p, i) {
      const link = svg("a", {href: "#m" + i, class: "node" + (i === center ? " center" : "")});
      link.append(svg("title", {}, modules[i].name + " in " + placeText(i)),
        svg("rect", {x: p.x, y: p.y, width: nodeW, height: nodeH, rx: 4}),
        svg("text", {x: p.x + 6, y: p.y + 15}, modules[i].name),
        svg("text", {class: "file", x: p.x + 6, y: p.y + 29}, shortPath(files[modules[i].file])));
      picture.append(link);
    });
    parts.forEach(function (e) { picture.append(e); });
    const section = document.getElementById("neighbourhood");
    document.getElementById("picture-title").textContent =
      "Neighbourhood of " + modules[center].name + " (" + placeText(center) + ")";
    document.getElementById("picture").replaceChildren(picture);
    section.hidden = false;
    section.scrollIntoView({block: "start"});
    // The keyboard goes on from the picture, whose names are links.
    document.getElementById("picture-title").focus({preventScroll: true});
  }
  document.getElementById("close-picture").addEventListener("click", function () {
    document.getElementById("neighbourhood").hidden = true;
  });

  // The words of every module are made in pieces while the page waits, so that the first filter
  // need not make them.
  function prepare(from) {
    const to = Math.min(modules.length, from + 5000);
    for (let i = from; i < to; ++i) { textOfModule(i); wordsOfCallers(modules[i].run); }
    if (to < modules.length) setTimeout(prepare, 0, to);
  }

  show(views[0]);
  showTarget();
  setTimeout(prepare, 0, 0);
  document.body.dataset.ready = "true";
})();
