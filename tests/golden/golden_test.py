"""The program's machine-readable outputs, byte for byte, against the files under expected/.

golden_test.py RIZIZAZI XREF_PAGE_FIXTURE SOURCE_DIR [--update]

The libraries are the examples and the set the page fixture writes, copied into a temporary folder
with one fixed modification time, so that the catalog's "modified" field and every path are the
same on every run. With --update the expected files are written instead of compared."""
import os
import shutil
import subprocess
import sys
import tempfile

RIZIZAZI, FIXTURE, SOURCE = (os.path.abspath(a) for a in sys.argv[1:4])
UPDATE = "--update" in sys.argv[4:]
EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")
FIXED_TIME = 946684800  # 2000-01-01T00:00:00Z

EXAMPLES = ["demo.p22", "demo.b22", "demo2.p22"]
MANY = ["demo.p22", "demo.b22", "lib_a.p22", "lib_b.p22"]

# name of the expected file, arguments, exit status
CASES = [
    ("catalog.json", ["--format=json"] + MANY, 0),
    ("catalog.jsonl", ["--format=jsonl"] + MANY, 0),
    ("catalog.csv", ["--format=csv"] + MANY, 0),
    ("catalog.tsv", ["--format=tsv"] + MANY, 0),
    ("xref.txt", ["--xref"] + MANY, 0),
    ("xref.json", ["--xref", "--format=json"] + MANY, 0),
    ("xref.dot", ["--xref", "--format=dot"] + MANY, 0),
    ("xref.html", ["--xref", "--format=html"] + MANY, 0),
    ("why.json", ["--why", "ROUNDCT", "--format=json"] + MANY, 0),
    ("impact.json", ["--if-removed=POSTITEM,SUB2", "--format=json"] + MANY, 1),
    ("diff_demo.txt", ["--diff", "demo.p22", "demo2.p22"], 1),
    ("diff_demo.json", ["--diff", "--format=json", "demo.p22", "demo2.p22"], 1),
    ("diff_fixture.txt", ["--diff", "lib_a.p22", "lib_b.p22"], 1),
    ("diff_fixture.json", ["--diff", "--format=json", "lib_a.p22", "lib_b.p22"], 1),
    ("diff_same.json", ["--diff", "--format=json", "demo.p22", "demo.p22"], 0),
]


def make_libraries(folder):
    for name in EXAMPLES:
        shutil.copyfile(os.path.join(SOURCE, "examples", name), os.path.join(folder, name))
    subprocess.run([FIXTURE, folder], check=True)
    for name in os.listdir(folder):
        os.utime(os.path.join(folder, name), (FIXED_TIME, FIXED_TIME))


def run_case(folder, arguments, status):
    done = subprocess.run([RIZIZAZI] + arguments, cwd=folder, capture_output=True,
                          env=dict(os.environ, TZ="UTC"))
    problems = []
    if done.returncode != status:
        problems.append(f"exit status {done.returncode}, not {status}")
    if done.stderr:
        problems.append(f"standard error: {done.stderr[:200]!r}")
    return done.stdout, problems


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        make_libraries(folder)
        for name, arguments, status in CASES:
            output, problems = run_case(folder, arguments, status)
            path = os.path.join(EXPECTED, name)
            if UPDATE:
                with open(path, "wb") as f:
                    f.write(output)
            else:
                with open(path, "rb") as f:
                    expected = f.read()
                if output != expected:
                    at = next((i for i, (a, b) in enumerate(zip(output, expected)) if a != b),
                              min(len(output), len(expected)))
                    problems.append(f"output differs from expected/{name} at byte {at}")
            failures += [f"{name} ({' '.join(arguments)}): {p}" for p in problems]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
