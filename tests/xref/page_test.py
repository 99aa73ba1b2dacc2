"""The cross-reference page in headless Chromium: filter, sort, follow a link, and check what shows.

page_test.py RIZIZAZI XREF_PAGE_FIXTURE"""
import os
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

RIZIZAZI, FIXTURE = sys.argv[1:3]


def find_chromium():
    for browser in ("/usr/bin/chromium", "/usr/bin/chromium-browser"):
        if os.path.exists(browser):
            return browser
    return None


class page_test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        subprocess.run([FIXTURE, cls.folder.name], check=True)
        done = subprocess.run([RIZIZAZI, "--xref", "--format=html", "lib_a.p22", "lib_b.p22"],
                              cwd=cls.folder.name, capture_output=True, check=True)
        cls.page = os.path.join(cls.folder.name, "xref.html")
        with open(cls.page, "wb") as f:
            f.write(done.stdout)
        options = webdriver.ChromeOptions()
        options.binary_location = find_chromium()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage"):
            options.add_argument(argument)
        service = webdriver.ChromeService("/usr/bin/chromedriver") if hasattr(
            webdriver, "ChromeService") else webdriver.chrome.service.Service("/usr/bin/chromedriver")
        cls.driver = webdriver.Chrome(service=service, options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.folder.cleanup()

    def setUp(self):
        self.driver.get("file://" + self.page)

    def rows(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#modules tbody tr")

    def shown(self):
        """The name and file of every row shown, top to bottom."""
        return [(r.find_element(By.CSS_SELECTOR, "td.name").get_attribute("textContent"),
                 r.find_element(By.CSS_SELECTOR, "td.file").text)
                for r in self.rows() if r.is_displayed()]

    def type_filter(self, text):
        box = self.driver.find_element(By.ID, "filter")
        # Emptied by keys, as a user does, so that the page sees every change as it is typed.
        box.send_keys(Keys.CONTROL + "a", Keys.BACKSPACE)
        if text:
            box.send_keys(text)

    def header(self, title):
        return self.driver.find_element(By.XPATH, f"//table[@id='modules']//th[text()='{title}']")

    def test_every_module_of_the_set_is_a_row(self):
        self.assertEqual(sorted(self.shown()), [
            ("<b>X</b>", "lib_a.p22"), ("MAIN", "lib_a.p22"), ("SUB1", "lib_a.p22"),
            ("SUB2", "lib_a.p22"), ("SUB2", "lib_b.p22"), ("ZED", "lib_b.p22")])
        # A name that is markup shows as its text and makes no element.
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#modules tbody b"), [])
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "td.twice")), 2)
        self.assertEqual(self.driver.find_element(By.ID, "shown").text, "6 of 6 shown")

    def test_unresolved_names_are_marked(self):
        marked = self.driver.find_elements(By.CSS_SELECTOR, "#modules td.calls .unresolved")
        self.assertEqual([m.text for m in marked], ["PRINTF"])
        self.assertEqual(marked[0].tag_name, "span")  # no link: it is defined nowhere
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#unresolved tbody tr")
        self.assertEqual([r.text for r in rows], ["PRINTF MAIN \u00d73"])

    def test_callers_are_beside_each_module(self):
        callers = {}
        for row in self.rows():
            name = row.find_element(By.CSS_SELECTOR, "td.name").get_attribute("textContent")
            callers.setdefault(name, []).append(row.find_element(By.CSS_SELECTOR, "td.callers").text)
        self.assertEqual(callers["MAIN"], ["ZED \u00d71"])
        self.assertEqual(callers["SUB1"], ["MAIN \u00d72"])
        self.assertEqual(callers["SUB2"], ["<b>X</b> \u00d71, SUB1 \u00d74"] * 2)
        self.assertEqual(callers["ZED"], [""])

    def test_filter_as_one_types(self):
        self.type_filter("lib_b")
        self.assertEqual(self.shown(), [("SUB2", "lib_b.p22"), ("ZED", "lib_b.p22")])
        # Every column counts: MAIN shows because ZED calls it.
        self.type_filter("zed")
        self.assertEqual([n for n, _ in self.shown()], ["MAIN", "ZED"])
        self.assertEqual(self.driver.find_element(By.ID, "shown").text, "2 of 6 shown")
        self.type_filter("")
        self.assertEqual(len(self.shown()), 6)

    def test_sort_by_any_column(self):
        self.header("Name").click()
        self.assertEqual([n for n, _ in self.shown()],
                         ["<b>X</b>", "MAIN", "SUB1", "SUB2", "SUB2", "ZED"])
        self.assertEqual(self.header("Name").get_attribute("aria-sort"), "ascending")
        self.header("Name").click()
        self.assertEqual([n for n, _ in self.shown()],
                         ["ZED", "SUB2", "SUB2", "SUB1", "MAIN", "<b>X</b>"])
        self.header("File").click()
        self.assertEqual([f for _, f in self.shown()], ["lib_a.p22"] * 4 + ["lib_b.p22"] * 2)
        self.header("Entry").click()
        entries = [int(r.find_element(By.CSS_SELECTOR, "td.num").text) for r in self.rows()]
        self.assertEqual(entries, sorted(entries))
        # Sorting keeps the filter.
        self.type_filter("lib_b")
        self.header("Name").click()
        self.assertEqual(self.shown(), [("SUB2", "lib_b.p22"), ("ZED", "lib_b.p22")])

    def test_a_called_name_leads_to_where_it_is_defined(self):
        for link in self.driver.find_elements(By.CSS_SELECTOR, "#modules td.calls a"):
            target = link.get_attribute("href").split("#", 1)[1]
            row = self.driver.find_element(By.ID, target)
            self.assertEqual(row.find_element(By.CSS_SELECTOR, "td.name").get_attribute(
                "textContent"), link.text)
        # Followed while the filter hides the row it leads to: the filter gives way.
        self.type_filter("lib_b")
        zed = [r for r in self.rows() if r.is_displayed() and "ZED" in r.text][0]
        zed.find_element(By.CSS_SELECTOR, "td.calls a").click()
        target = self.driver.execute_script("return location.hash").lstrip("#")
        row = self.driver.find_element(By.ID, target)
        self.assertTrue(row.is_displayed())
        self.assertEqual(row.find_element(By.CSS_SELECTOR, "td.name").text, "MAIN")
        self.assertEqual(self.driver.execute_script(
            "return document.querySelector(':target').id"), target)
        self.assertEqual(self.driver.find_element(By.ID, "filter").get_attribute("value"), "")


if __name__ == "__main__":
    if not find_chromium() or not os.path.exists("/usr/bin/chromedriver"):
        print("Chromium and its driver (chromium, chromium-driver) are not installed: "
              "the page is not opened")
        sys.exit(SKIP)
    unittest.main(argv=sys.argv[:1], verbosity=2)
