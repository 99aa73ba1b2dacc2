"""The cross-reference page in headless Chromium: its views, filter, sort, links, the picture of a
neighbourhood, the page at 390 px and at the size of an estate, and what axe-core finds.

page_test.py RIZIZAZI XREF_PAGE_FIXTURE EXAMPLES SCREENSHOTS

EXAMPLES is the folder of demo.p22, demo2.p22 and demo.b22; the screenshots (desktop and 390 px
wide) are written into SCREENSHOTS."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SKIP = 77  # ctest's SKIP_RETURN_CODE for this test

try:
    from selenium import webdriver
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    # Debian's python3-selenium is installed for the system's Python; where another python3 comes
    # first on PATH, the test goes on under the system's.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath(
            "/usr/bin/python3") and "RIZIZAZI_PAGE_TEST_REEXEC" not in os.environ:
        os.environ["RIZIZAZI_PAGE_TEST_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("Selenium (python3-selenium) is not installed: the page is not opened")
    sys.exit(SKIP)

RIZIZAZI, FIXTURE, EXAMPLES, SCREENSHOTS = sys.argv[1:5]
TIMES = "\u00d7"
DEMO = ["demo.p22", "demo2.p22", "demo.b22"]
ESTATE = [f"estate_{n}.p22" for n in range(4)]


def find_chromium():
    for browser in ("/usr/bin/chromium", "/usr/bin/chromium-browser"):
        if os.path.exists(browser):
            return browser
    return None


def find_axe():
    """axe-core's script, as npm installs it for everyone; None where npm is missing."""
    npm = shutil.which("npm")
    if not npm:
        return None
    root = subprocess.run([npm, "root", "-g"], capture_output=True, text=True).stdout.strip()
    return os.path.join(root, "axe-core", "axe.min.js")


class page_test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        folder = cls.folder.name
        subprocess.run([FIXTURE, folder, "estate"], check=True)
        for name in DEMO:
            shutil.copyfile(os.path.join(EXAMPLES, name), os.path.join(folder, name))
        cls.pages = {}
        for page, files in (("small", ["lib_a.p22", "lib_b.p22"]), ("demo", DEMO),
                            ("demo_b_first", ["demo.b22", "demo.p22", "demo2.p22"]),
                            ("copies", ["copies.p22"]), ("estate", ESTATE)):
            done = subprocess.run([RIZIZAZI, "--xref", "--format=html"] + files, cwd=folder,
                                  capture_output=True, check=True)
            cls.pages[page] = os.path.join(folder, page + ".html")
            with open(cls.pages[page], "wb") as f:
                f.write(done.stdout)
        done = subprocess.run([RIZIZAZI, "--xref", "--format=json"] + DEMO, cwd=folder,
                              capture_output=True, check=True)
        cls.demo_json = json.loads(done.stdout)
        options = webdriver.ChromeOptions()
        options.binary_location = find_chromium()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", "--window-size=1280,900"):
            options.add_argument(argument)
        service = webdriver.ChromeService("/usr/bin/chromedriver") if hasattr(
            webdriver, "ChromeService") else webdriver.chrome.service.Service("/usr/bin/chromedriver")
        # The browser leaves its own folders in the temporary folder it is given: give it one
        # inside the test's, which goes when the test ends.
        browser_temporary = os.path.join(folder, "browser-tmp")
        os.makedirs(browser_temporary)
        saved_tmpdir = os.environ.get("TMPDIR")
        os.environ["TMPDIR"] = browser_temporary
        try:
            cls.driver = webdriver.Chrome(service=service, options=options)
        finally:
            if saved_tmpdir is None:
                del os.environ["TMPDIR"]
            else:
                os.environ["TMPDIR"] = saved_tmpdir
        cls.driver.set_page_load_timeout(60)
        os.makedirs(SCREENSHOTS, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.folder.cleanup()

    def open(self, page="small", width=None):
        if width:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        else:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.get("file://" + self.pages[page])
        self.assertEqual(self.driver.execute_script("return document.body.dataset.ready"), "true")

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def rows(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#rows tbody tr:not(.spacer)")

    def every_row(self, read):
        """read(row) for every row of the view, scrolled through from the top: only the rows on
        screen are drawn."""
        found = {}
        self.js("document.getElementById('scroller').scrollTop = 0")
        while True:
            for row in self.rows():
                found.setdefault(int(row.get_attribute("data-item")), read(row))
            at_end = self.driver.execute_async_script(
                "const done = arguments[0], s = document.getElementById('scroller');"
                "const end = s.scrollTop + s.clientHeight >= s.scrollHeight - 1;"
                "s.scrollTop += s.clientHeight / 2;"
                "requestAnimationFrame(() => requestAnimationFrame(() => done(end)));")
            if at_end:
                return list(found.values())

    def cells(self, row, cls):
        return row.find_element(By.CSS_SELECTOR, "td." + cls).get_attribute("textContent")

    def shown(self):
        """The name and file of every module row drawn, top to bottom."""
        return [(r.find_element(By.CSS_SELECTOR, "td.name .nm").get_attribute("textContent"),
                 self.cells(r, "file")) for r in self.rows()]

    def row_of(self, name, path):
        return [r for r in self.rows()
                if r.find_element(By.CSS_SELECTOR, ".nm").get_attribute("textContent") == name
                and self.cells(r, "file") == path][0]

    def type_filter(self, text):
        box = self.driver.find_element(By.ID, "filter")
        # Emptied by keys, as a user does, so that the page sees every change as it is typed.
        box.send_keys(Keys.CONTROL + "a", Keys.BACKSPACE)
        if text:
            box.send_keys(text)

    def view(self, name):
        self.driver.find_element(By.CSS_SELECTOR, f"#views button[data-view='{name}']").click()

    def header(self, title):
        return self.driver.find_element(By.XPATH, f"//table[@id='rows']//th/button[text()='{title}']")

    def sort_state(self, title):
        return self.header(title).find_element(By.XPATH, "..").get_attribute("aria-sort")

    def test_every_module_of_the_set_is_a_row(self):
        self.open()
        self.assertEqual(sorted(self.shown()), [
            ("<b>X</b>", "lib_a.p22"), ("MAIN", "lib_a.p22"), ("SUB1", "lib_a.p22"),
            ("SUB2", "lib_a.p22"), ("SUB2", "lib_b.p22"), ("ZED", "lib_b.p22")])
        # A name that is markup shows as its text and makes no element.
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#rows tbody b"), [])
        self.assertEqual([e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "td .twice")],
                         ["defined twice"] * 2)
        self.assertEqual(self.driver.find_element(By.ID, "shown").text, "6 of 6 shown")
        self.assertEqual(self.driver.find_element(By.ID, "summary").text,
                         "2 files, 6 modules, 1 unresolved name, 0 roots, 5 dead modules, "
                         "1 shadowed copy.")

    def test_unresolved_names_are_marked(self):
        self.open()
        marked = self.driver.find_elements(By.CSS_SELECTOR, "#rows td.calls .unresolved")
        self.assertEqual([m.text for m in marked], ["PRINTF"])
        self.assertEqual(marked[0].tag_name, "span")  # no link: it is defined nowhere
        self.view("unresolved")
        self.assertEqual([r.text for r in self.rows()], ["PRINTF MAIN \u00d73"])

    def test_callers_are_beside_each_module(self):
        self.open()
        callers = {}
        for row in self.rows():
            name = row.find_element(By.CSS_SELECTOR, ".nm").get_attribute("textContent")
            callers.setdefault(name, []).append(row.find_element(By.CSS_SELECTOR, "td.callers").text)
        self.assertEqual(callers["MAIN"], ["ZED \u00d71"])
        self.assertEqual(callers["SUB1"], ["MAIN \u00d72"])
        self.assertEqual(callers["SUB2"], ["<b>X</b> \u00d71, SUB1 \u00d74"] * 2)
        self.assertEqual(callers["ZED"], [""])

    def test_filter_as_one_types(self):
        self.open()
        self.type_filter("lib_b")
        self.assertEqual(self.shown(), [("SUB2", "lib_b.p22"), ("ZED", "lib_b.p22")])
        # Every column counts: MAIN shows because ZED calls it; "shadowed" finds the copy it marks.
        self.type_filter("zed")
        self.assertEqual([n for n, _ in self.shown()], ["MAIN", "ZED"])
        self.assertEqual(self.driver.find_element(By.ID, "shown").text, "2 of 6 shown")
        self.type_filter("shadowed")
        self.assertEqual(self.shown(), [("SUB2", "lib_b.p22")])
        self.type_filter("")
        self.assertEqual(len(self.shown()), 6)

    def test_sort_by_any_column(self):
        self.open()
        self.header("Name").click()
        self.assertEqual([n for n, _ in self.shown()],
                         ["<b>X</b>", "MAIN", "SUB1", "SUB2", "SUB2", "ZED"])
        self.assertEqual(self.sort_state("Name"), "ascending")
        self.header("Name").click()
        self.assertEqual([n for n, _ in self.shown()],
                         ["ZED", "SUB2", "SUB2", "SUB1", "MAIN", "<b>X</b>"])
        self.assertEqual(self.sort_state("Name"), "descending")
        self.header("File").click()
        self.assertEqual([f for _, f in self.shown()], ["lib_a.p22"] * 4 + ["lib_b.p22"] * 2)
        self.assertIsNone(self.sort_state("Name"))
        self.header("Entry").click()
        entries = [int(self.cells(r, "num")) for r in self.rows()]
        self.assertEqual(entries, sorted(entries))
        # Sorting keeps the filter.
        self.type_filter("lib_b")
        self.header("Name").click()
        self.assertEqual(self.shown(), [("SUB2", "lib_b.p22"), ("ZED", "lib_b.p22")])

    def test_headers_are_buttons_the_keyboard_works(self):
        self.open()
        for _ in range(40):  # Tab from the top of the page until the Name header has the focus
            webdriver.ActionChains(self.driver).send_keys(Keys.TAB).perform()
            if self.js("return document.activeElement.textContent") == "Name" and self.js(
                    "return document.activeElement.closest('th') !== null"):
                break
        else:
            self.fail("the Name header is not reached with Tab")
        self.assertEqual(self.js("return document.activeElement.tagName"), "BUTTON")
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertEqual(self.sort_state("Name"), "ascending")
        # The focus stays on the header, and Space sorts the other way.
        self.assertEqual(self.js("return document.activeElement.textContent"), "Name")
        self.driver.switch_to.active_element.send_keys(Keys.SPACE)
        self.assertEqual(self.sort_state("Name"), "descending")
        self.assertEqual([n for n, _ in self.shown()][0], "ZED")

    def test_a_called_name_leads_to_where_it_is_defined(self):
        self.open()
        for link in self.driver.find_elements(By.CSS_SELECTOR, "#rows td.calls a"):
            target = link.get_attribute("href").split("#", 1)[1]
            row = self.driver.find_element(By.ID, target)
            self.assertEqual(row.find_element(By.CSS_SELECTOR, ".nm").get_attribute(
                "textContent"), link.text)
        # Followed while the filter hides the row it leads to: the filter gives way.
        self.type_filter("lib_b")
        zed = [r for r in self.rows() if "ZED" in r.text][0]
        zed.find_element(By.CSS_SELECTOR, "td.calls a").click()
        target = self.js("return location.hash").lstrip("#")
        row = self.driver.find_element(By.ID, target)
        self.assertTrue(row.is_displayed())
        self.assertEqual(row.find_element(By.CSS_SELECTOR, ".nm").text, "MAIN")
        self.assertEqual(self.js("return document.querySelector('tr.current').id"), target)
        self.assertEqual(self.driver.find_element(By.ID, "filter").get_attribute("value"), "")

    def test_copies_say_how_often_and_which_are_shadowed(self):
        self.open("demo")
        marks = {}
        for row in self.rows():
            name = row.find_element(By.CSS_SELECTOR, ".nm").get_attribute("textContent")
            note = row.find_elements(By.CSS_SELECTOR, ".twice")
            shadowed = row.find_elements(By.CSS_SELECTOR, ".shadowed")
            marks[(name, self.cells(row, "file"))] = (
                note[0].text if note else None, [s.text for s in shadowed])
        self.assertEqual(marks[("LEDGER", "demo.p22")], ("defined 3 times", []))
        self.assertEqual(marks[("LEDGER", "demo2.p22")], ("defined 3 times", ["shadowed"]))
        self.assertEqual(marks[("LEDGER", "demo.b22")], ("defined 3 times", ["shadowed"]))
        self.assertEqual(marks[("CHKDIGIT", "demo.p22")], ("defined twice", []))
        self.assertEqual(marks[("CHKDIGIT", "demo.b22")], ("defined twice", ["shadowed"]))
        self.assertEqual(marks[("TAXCALC", "demo2.p22")], (None, []))

    def test_an_ambiguous_caller_shows_its_file(self):
        self.open("demo")
        self.assertEqual(self.row_of("POSTITEM", "demo.p22").find_element(
            By.CSS_SELECTOR, "td.callers").text,
            f"LEDGER {TIMES}4 (demo.p22), LEDGER {TIMES}4 (demo2.p22)")
        # A caller of one name only shows no file.
        self.assertEqual(self.row_of("TAXCALC", "demo2.p22").find_element(
            By.CSS_SELECTOR, "td.callers").text, f"POSTITEM {TIMES}2 (demo2.p22)")
        self.assertEqual(self.row_of("POSTITEM", "demo2.p22").find_element(
            By.CSS_SELECTOR, "td.calls").text, f"ROUNDCT {TIMES}1, TAXCALC {TIMES}2, WRITEREC {TIMES}4")

    def test_a_call_links_to_the_copy_that_wins_in_search_order(self):
        # (page, caller's file, the file of the ROUNDCT it links to)
        for page, caller, winner in (("demo", "demo.p22", "demo.p22"),
                                     ("demo", "demo2.p22", "demo.p22"),
                                     ("demo_b_first", "demo.p22", "demo.b22")):
            with self.subTest(page=page, caller=caller):
                self.open(page)
                link = [a for a in self.row_of("POSTITEM", caller).find_elements(
                    By.CSS_SELECTOR, "td.calls a") if a.text == "ROUNDCT"][0]
                link.click()
                row = self.driver.find_element(By.CSS_SELECTOR, "tr.current")
                self.assertEqual((row.find_element(By.CSS_SELECTOR, ".nm").text,
                                  self.cells(row, "file")), ("ROUNDCT", winner))
                self.assertEqual(row.find_elements(By.CSS_SELECTOR, ".shadowed"), [])

    def test_roots_dead_and_copies_are_views(self):
        self.open("demo")
        places = lambda entries: [(e["name"], e["path"]) for e in entries]
        expected = self.demo_json
        self.view("roots")
        self.assertEqual(self.shown(), places(expected["roots"]))
        self.assertEqual(self.driver.find_element(By.ID, "view-title").text, "Roots")
        self.view("dead")
        self.assertEqual(self.shown(), places(expected["dead"]))
        self.header("Name").click()
        self.header("Name").click()
        self.assertEqual(self.shown(), sorted(places(expected["dead"]), reverse=True))
        self.type_filter("data")
        self.assertEqual(self.shown(), [("RATETAB", "demo.p22")])
        self.type_filter("")
        self.view("copies")
        copies = self.every_row(lambda r: (self.cells(r, "group"), self.cells(r, "name"),
                                           self.cells(r, "file"), self.cells(r, "order")))
        want = []
        for group in expected["copies"]["same_name"]:
            winner = group["copies"][0]["path"]
            for c in group["copies"]:
                want.append(("same name", group["name"], c["path"],
                             "wins" if c["wins"] else f"shadowed by {group['name']} ({winner})"))
        for group in expected["copies"]["same_code"]:
            for m in group["modules"]:
                wins = (m["name"], m["path"]) not in [
                    (g["name"], c["path"]) for g in expected["copies"]["same_name"]
                    for c in g["copies"] if not c["wins"]]
                want.append(("same code " + group["code_digest"][:12], m["name"], m["path"],
                             "wins" if wins else None))
        self.assertEqual([c[:3] for c in copies], [w[:3] for w in want])
        self.assertEqual([c[3] for c, w in zip(copies, want) if w[3]], [w[3] for w in want if w[3]])
        self.type_filter("shadowed ledger")
        self.assertEqual(sorted(self.cells(r, "file") for r in self.rows()),
                         ["demo.b22", "demo.b22", "demo2.p22", "demo2.p22"])
        self.assertEqual(self.driver.find_element(By.ID, "shown").text,
                         f"4 of {len(want)} shown")

    def neighbourhood(self, name, path):
        self.row_of(name, path).find_element(By.XPATH, ".//button[text()='Neighbourhood']").click()
        svg = self.driver.find_element(By.CSS_SELECTOR, "#picture svg")
        nodes = {}
        for node in svg.find_elements(By.CSS_SELECTOR, "a.node"):
            text = node.find_element(By.TAG_NAME, "text").get_attribute("textContent")
            x = float(node.find_element(By.TAG_NAME, "rect").get_attribute("x"))
            nodes.setdefault(x, []).append(text)
        return svg, [sorted(nodes[x]) for x in sorted(nodes)]

    def test_neighbourhood_is_drawn_two_calls_out(self):
        self.open()
        # (module, its file, the names in each column from the left: callers, it, callees)
        for name, path, columns in (
                ("SUB1", "lib_a.p22", [["ZED"], ["MAIN"], ["SUB1"], ["SUB2"]]),
                ("ZED", "lib_b.p22", [["ZED"], ["MAIN"], ["SUB1"]]),
                ("SUB2", "lib_a.p22", [["MAIN"], ["<b>X</b>", "SUB1"], ["SUB2"]]),
                ("SUB2", "lib_b.p22", [["SUB2"]])):  # a shadowed copy: no call reaches it
            with self.subTest(name=name, path=path):
                svg, drawn = self.neighbourhood(name, path)
                self.assertEqual(drawn, columns)
                self.assertEqual(svg.find_elements(By.CSS_SELECTOR, "b"), [])
                center = svg.find_element(By.CSS_SELECTOR, "a.center text").get_attribute(
                    "textContent")
                self.assertEqual(center, name)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#picture path.edge")), 0)
        svg, _ = self.neighbourhood("SUB1", "lib_a.p22")
        edges = [e.find_element(By.TAG_NAME, "title").get_attribute("textContent")
                 for e in svg.find_elements(By.CSS_SELECTOR, "path.edge")]
        self.assertEqual(sorted(edges), [f"MAIN calls SUB1 {TIMES}2", f"SUB1 calls SUB2 {TIMES}4",
                                         f"ZED calls MAIN {TIMES}1"])
        # A node leads to its row; the page fetched nothing.
        svg.find_element(By.XPATH, ".//*[local-name()='a'][.//*[text()='ZED']]").click()
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "tr.current .nm").text, "ZED")
        self.assertEqual(self.js("return performance.getEntriesByType('resource').length"), 0)
        self.driver.find_element(By.ID, "close-picture").click()
        self.assertFalse(self.driver.find_element(By.ID, "neighbourhood").is_displayed())

    def test_one_name_a_thousand_times_opens_at_once(self):
        self.open("copies")
        self.assertEqual(self.driver.find_element(By.ID, "shown").text, "1001 of 1001 shown")
        # The page holds each caller once, and draws the callers of a few rows only. The winner's
        # callers are the other 999 copies and itself, which is the middle of its picture.
        self.assertLess(os.path.getsize(self.pages["copies"]), 200 * 1000)
        self.assertLess(len(self.driver.find_elements(By.CSS_SELECTOR, "#rows a")), 10000)
        first = self.rows()[1]
        self.assertEqual(first.find_element(By.CSS_SELECTOR, ".twice").text, "defined 1000 times")
        callers = first.find_elements(By.CSS_SELECTOR, "td.callers a")
        self.assertEqual(len(callers), 1000)
        # Copies in one file are told apart by their place in it.
        places = self.js("return [...arguments[0].querySelectorAll('td.callers .where')]"
                         ".map(w => w.textContent)", first)
        self.assertEqual(len(set(places)), 1000)
        self.assertRegex(places[0], r"^\(copies\.p22 at byte \d+\)$")
        svg, drawn = self.neighbourhood("COPY", "copies.p22")
        self.assertEqual([len(column) for column in drawn], [25, 1])
        self.assertIn("and 974 more", svg.text)

    def test_an_estate_draws_only_the_rows_on_screen(self):
        self.open("estate")
        first = self.driver.find_element(By.CSS_SELECTOR, "input")
        self.assertEqual((first.get_attribute("id"), first.get_attribute("type")),
                         ("filter", "search"))
        for view, count in (("modules", 100000), ("roots", 1), ("dead", None), ("copies", 0),
                            ("unresolved", 0)):
            with self.subTest(view=view):
                self.view(view)
                shown = self.driver.find_element(By.ID, "shown").text
                if count is not None:
                    self.assertEqual(shown, f"{count} of {count} shown")
                self.assertLess(len(self.rows()), 120)
        # The dead view, scrolled to its end, draws its last rows and only those.
        self.view("dead")
        total = int(self.driver.find_element(By.ID, "shown").text.split()[0])
        self.assertGreater(total, 90000)
        for _ in range(5):  # the rows drawn at the end are measured, and the end moves with them
            self.driver.execute_async_script(
                "const done = arguments[0], s = document.getElementById('scroller');"
                "s.scrollTop = s.scrollHeight;"
                "requestAnimationFrame(() => requestAnimationFrame(() => done()));")
        rows = self.rows()
        self.assertLess(len(rows), 120)
        self.assertEqual(rows[-1].find_element(By.CSS_SELECTOR, ".nm").text, "E0099999")
        # Found by its name, and where it is called (E0014285 calls it) or calls (E0099989).
        self.type_filter("e0099998")
        self.assertEqual(sorted(self.shown()), [("E0014285", "estate_0.p22"),
                                                ("E0099989", "estate_3.p22"),
                                                ("E0099998", "estate_3.p22")])
        # A link to a module far down the list brings its row in.
        self.driver.execute_async_script(
            "const done = arguments[0];"
            "window.addEventListener('hashchange', () => setTimeout(done, 0), {once: true});"
            "location.hash = '#m99990';")
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "tr.current .nm").text,
                         "E0099990")

    def test_at_390_px_nothing_scrolls_sideways(self):
        self.open("demo", width=390)
        self.assertEqual(self.js("return window.innerWidth"), 390)
        self.neighbourhood("POSTITEM", "demo.p22")
        self.js("window.scrollTo(0, 0)")
        self.driver.save_screenshot(os.path.join(SCREENSHOTS, "page_390px.png"))
        for view in ("modules", "copies", "dead"):
            with self.subTest(view=view):
                self.view(view)
                self.assertLessEqual(self.js("return document.documentElement.scrollWidth"), 390)
                self.assertEqual(self.js(
                    "const s = document.getElementById('scroller'); return s.scrollWidth - s.clientWidth"), 0)
        # Each "NAME ×N" is on one line, whatever wraps around it: in BUSY's 60 calls, where lines
        # break between them, and in a list of a thousand callers.
        self.open("copies", width=390)
        bad = self.js(
            "const items = [...document.querySelectorAll('#rows .item')];"
            "return [items.length, items.filter(item => {"
            "  const range = document.createRange(); range.selectNodeContents(item);"
            "  const tops = [...range.getClientRects()].map(r => r.top);"
            "  return Math.max(...tops) - Math.min(...tops) >= 4; }).map(item => item.textContent)];")
        self.assertGreaterEqual(bad[0], 1060)
        self.assertEqual(bad[1], [])
        self.assertLessEqual(self.js("return document.documentElement.scrollWidth"), 390)

    def test_desktop_screenshot(self):
        self.open("demo")
        self.neighbourhood("POSTITEM", "demo.p22")
        self.js("window.scrollTo(0, 0)")
        self.driver.save_screenshot(os.path.join(SCREENSHOTS, "page_desktop.png"))

    def test_axe_finds_nothing_serious(self):
        axe = find_axe()
        if axe is None:
            self.skipTest("npm is not installed, so neither is axe-core: the page is not audited")
        self.assertTrue(os.path.exists(axe), f"{axe} is missing: run scripts/install_deps.sh")
        with open(axe, encoding="utf-8") as f:
            source = f.read()
        for page, width, view, picture in (("demo", None, "modules", True), ("demo", 390, "copies", True),
                                           ("small", None, "unresolved", False),
                                           ("demo", None, "dead", False)):
            with self.subTest(page=page, width=width, view=view):
                self.open(page, width)
                if picture:
                    self.neighbourhood(self.shown()[3][0], self.shown()[3][1])
                self.view(view)
                self.js(source)
                result = self.driver.execute_async_script(
                    "const done = arguments[arguments.length - 1];"
                    "axe.run(document).then(r => done(r.violations.map(v => "
                    "[v.id, v.impact, v.nodes.length])), e => done([['error', String(e), 0]]));")
                self.assertEqual([v for v in result if v[1] in ("serious", "critical")], [])


if __name__ == "__main__":
    if not find_chromium() or not os.path.exists("/usr/bin/chromedriver"):
        print("Chromium and its driver (chromium, chromium-driver) are not installed: "
              "the page is not opened")
        sys.exit(SKIP)
    unittest.main(argv=sys.argv[:1], verbosity=2)
