"""The catalog as tab-separated rows, read back by the clients that load them.

tsv_test.py RIZIZAZI SOURCE_DIR

The rows are read with python's csv module (tab as the delimiter, no quoting) and, where the
sqlite3 shell is installed, imported with .mode tabs; each must give the CSV rows' values. A table
of names and paths holding tabs, line ends and backslashes checks the escapes."""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

RIZIZAZI, SOURCE = (os.path.abspath(a) for a in sys.argv[1:3])
EXAMPLES = ["demo.p22", "demo.b22", "demo2.p22"]
NAME_OFFSET = 10  # the name follows the first five words of a descriptor


def run(folder, *arguments):
    done = subprocess.run([RIZIZAZI, *arguments], cwd=folder, capture_output=True, check=True)
    return done.stdout


def unescape(field):
    """A field as PostgreSQL's COPY text form reads it: None for \\N."""
    if field == "\\N":
        return None
    out, i = [], 0
    while i < len(field):
        c = field[i]
        if c == "\\" and i + 1 < len(field):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}[field[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def tsv_rows(data):
    text = data.decode("utf-8")
    return list(csv.reader(io.StringIO(text, newline=""), delimiter="\t",
                           quoting=csv.QUOTE_NONE, lineterminator="\n"))


def csv_rows(data):
    return list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))


class tsv_catalog(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        for name in EXAMPLES:
            shutil.copyfile(os.path.join(SOURCE, "examples", name),
                            os.path.join(self.folder, name))

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_rows_hold_the_csv_columns_and_values(self):
        tsv = run(self.folder, "--format=tsv", *EXAMPLES)
        self.assertNotIn(b"\r", tsv)
        self.assertTrue(tsv.endswith(b"\n"))
        rows, expected = tsv_rows(tsv), csv_rows(run(self.folder, "--format=csv", *EXAMPLES))
        self.assertEqual(rows[0], expected[0])  # one header for the whole run
        self.assertEqual(len(rows), len(expected))
        for row, want in zip(rows[1:], expected[1:]):
            values = [unescape(f) for f in row]
            self.assertEqual([v if v is not None else "" for v in values], want)
        # A SUM entry has no name, an image file no externals: nulls, not empty texts.
        sums = [r for r in rows if r[3] == "SUM"]
        self.assertTrue(sums)
        self.assertTrue(all(r[4] == "\\N" for r in sums))
        images = [r for r in rows if r[0] == "demo.b22"]
        externals = rows[0].index("externals")
        self.assertTrue(images and all(r[externals] == "\\N" for r in images))

    def test_escapes_of_names_and_paths(self):
        # name bytes in the file, the name as the field reads back, the field as written
        cases = [
            (b"A\tB", "A\tB", "A\\tB"),
            (b"A\nB", "A\nB", "A\\nB"),
            (b"A\rB", "A\rB", "A\\rB"),
            (b"A\\B", "A\\B", "A\\\\B"),
            (b"A\\NB", "A\\NB", "A\\\\NB"),
            (b"\\N", "\\N", "\\\\N"),
            (b"A\xe9", "A\u00e9", "A\u00e9"),
        ]
        with open(os.path.join(self.folder, "demo.p22"), "rb") as f:
            original = f.read()
        for name, value, written in cases:
            with self.subTest(name=name):
                data = bytearray(original)
                data[NAME_OFFSET:NAME_OFFSET + 12] = name.ljust(12, b"#")
                with open(os.path.join(self.folder, "case.p22"), "wb") as f:
                    f.write(data)
                rows = tsv_rows(run(self.folder, "--format=tsv", "case.p22"))
                self.assertEqual(len(rows), 8)  # the header and seven modules: no line split
                self.assertEqual(rows[1][4], written)
                self.assertEqual(unescape(rows[1][4]), value)
        path = "tab\there\\and\nline.p22"
        shutil.copyfile(os.path.join(self.folder, "demo.p22"), os.path.join(self.folder, path))
        rows = tsv_rows(run(self.folder, "--format=tsv", path))
        self.assertEqual(rows[1][0], "tab\\there\\\\and\\nline.p22")
        self.assertEqual(unescape(rows[1][0]), path)

    @unittest.skipUnless(shutil.which("sqlite3"), "the sqlite3 shell is not installed")
    def test_sqlite3_imports_the_rows(self):
        tsv_path = os.path.join(self.folder, "catalog.tsv")
        with open(tsv_path, "wb") as f:
            f.write(run(self.folder, "--format=tsv", *EXAMPLES))
        script = (".mode tabs\n.import catalog.tsv modules\n"
                  "SELECT count(*), sum(size) FROM modules;\n"
                  "SELECT name FROM modules WHERE path = 'demo.p22' AND nr = '1';\n")
        done = subprocess.run(["sqlite3", ":memory:"], input=script.encode(), cwd=self.folder,
                              capture_output=True, check=True)
        self.assertEqual(done.stderr, b"")
        header, *expected = csv_rows(run(self.folder, "--format=csv", *EXAMPLES))
        size = header.index("size")
        total = sum(int(r[size]) for r in expected)
        first = next(r[4] for r in expected if r[0] == "demo.p22" and r[1] == "1")
        self.assertEqual(done.stdout.decode().splitlines(), [f"{len(expected)}\t{total}", first])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
