"""Times the cross-reference page in headless Chromium at the size of an estate: how long it takes
to open, and how long a filter takes to show its rows, over a set of 100,000 modules (10 files of
10,000, three calls each, made by make_link_set); and how long the page of one name defined
1,000 and 2,000 times, each copy calling it, takes to open (copies.p22 of the page test's
fixture, and it twice over). A measurement, not a test: it prints the figures and checks nothing.

    python3 bench/page_bench.py PATH-TO-RIZIZAZI PATH-TO-MAKE_LINK_SET PATH-TO-XREF_PAGE_FIXTURE

(build/bench/make_link_set and build/tests/xref/xref_page_fixture in a build with tests.)

Open is the time from asking for the page until its script has drawn the first rows (Selenium's
get, which waits for the load event the script comes before). A filter is the time from the
input event until the next frame is ready, after the rows are drawn; the first is taken at once
after opening, the others when the page has settled. The best of BENCH_RUNS runs (default 3)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    from selenium import webdriver
except ImportError:
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath(
            "/usr/bin/python3") and "RIZIZAZI_PAGE_BENCH_REEXEC" not in os.environ:
        os.environ["RIZIZAZI_PAGE_BENCH_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("page_bench.py needs Selenium (python3-selenium)")

RUNS = int(os.environ.get("BENCH_RUNS", "3"))

# The input event, then a frame: the rows drawn and laid out.
FILTER = """
const done = arguments[arguments.length - 1], box = document.getElementById('filter');
const start = performance.now();
box.value = arguments[0];
box.dispatchEvent(new Event('input'));
requestAnimationFrame(() => setTimeout(() => done([performance.now() - start,
    document.getElementById('shown').textContent,
    document.querySelectorAll('#rows tbody tr').length]), 0));
"""
SORT = """
const done = arguments[arguments.length - 1], start = performance.now();
[...document.querySelectorAll('#rows th button')].find(b => b.textContent === arguments[0]).click();
requestAnimationFrame(() => setTimeout(() => done([performance.now() - start,
    document.getElementById('shown').textContent,
    document.querySelectorAll('#rows tbody tr').length]), 0));
"""
VIEW = """
const done = arguments[arguments.length - 1], start = performance.now();
document.querySelector("#views button[data-view='" + arguments[0] + "']").click();
requestAnimationFrame(() => setTimeout(() => done([performance.now() - start,
    document.getElementById('shown').textContent,
    document.querySelectorAll('#rows tbody tr').length]), 0));
"""


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1280,900"):
        options.add_argument(argument)
    service = webdriver.ChromeService("/usr/bin/chromedriver") if hasattr(
        webdriver, "ChromeService") else webdriver.chrome.service.Service("/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_page_load_timeout(300)
    driver.set_script_timeout(60)
    return driver


def page(rizizazi, folder, files, name):
    done = subprocess.run([rizizazi, "--xref", "--format=html"] + files, cwd=folder,
                          capture_output=True, check=True)
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(done.stdout)
    return path


def open_time(driver, path):
    driver.get("about:blank")
    start = time.perf_counter()
    driver.get("file://" + path)
    seconds = time.perf_counter() - start
    assert driver.execute_script("return document.body.dataset.ready") == "true"
    return seconds


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: python3 bench/page_bench.py PATH-TO-RIZIZAZI PATH-TO-MAKE_LINK_SET "
                 "PATH-TO-XREF_PAGE_FIXTURE")
    rizizazi, make_link_set, fixture = (os.path.abspath(a) for a in sys.argv[1:4])
    folder = tempfile.mkdtemp(prefix="page_bench.")
    driver = browser()
    try:
        subprocess.run([make_link_set, folder, "10", "10000", "3"], check=True)
        files = sorted(f for f in os.listdir(folder) if f.endswith(".p22"))
        estate = page(rizizazi, folder, files, "estate.html")
        print(f"100,000 modules, 300,000 calls: page of {os.path.getsize(estate) / 1e6:.1f} MB")
        opens, cold, warm = [], [], {}
        for _ in range(RUNS):
            opens.append(open_time(driver, estate))
            cold.append(driver.execute_async_script(FILTER, "m00123")[0])
            time.sleep(1.0)
            for text in ("m0012345", "m00", "zzz", ""):
                warm.setdefault(text, []).append(driver.execute_async_script(FILTER, text))
            for title in ("Name", "Called by"):
                warm.setdefault(f"sort by {title}", []).append(
                    driver.execute_async_script(SORT, title))
            warm.setdefault("the dead view", []).append(driver.execute_async_script(VIEW, "dead"))
        print(f"  open: {min(opens):.2f} s (runs: {', '.join(f'{t:.2f}' for t in opens)})")
        print(f"  first filter, at once after opening, \"m00123\": {min(cold):.0f} ms")
        for text, results in warm.items():
            best = min(results, key=lambda r: r[0])
            label = text if text in ("the dead view", "sort by Name", "sort by Called by") else \
                f'filter "{text}"'
            print(f"  {label}: {best[0]:.0f} ms, {best[1]}, {best[2]} table rows drawn")
        copies_folder = os.path.join(folder, "copies")
        os.mkdir(copies_folder)
        subprocess.run([fixture, copies_folder, "estate"], check=True)
        shutil.copyfile(os.path.join(copies_folder, "copies.p22"),
                        os.path.join(copies_folder, "copies_again.p22"))
        for copies, libraries in ((1000, ["copies.p22"]), (2000, ["copies.p22", "copies_again.p22"])):
            path = page(rizizazi, copies_folder, libraries, f"copies{copies}.html")
            best = min(open_time(driver, path) for _ in range(RUNS))
            print(f"one name defined {copies} times, each copy calling it: page of "
                  f"{os.path.getsize(path) / 1e3:.0f} KB, open {best:.2f} s")
    finally:
        driver.quit()
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
