#!/usr/bin/env python3
"""Runs the built tool as a shell user would: a library piped into standard input, locales and time
zones, the manual page, and an install tree. Usage: shell_use_test.py RIZIZAZI SOURCE_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

binary = os.path.abspath(sys.argv[1])
source = os.path.abspath(sys.argv[2])
examples = os.path.join(source, "examples")
# 7 March 1992, 09:05 UTC
stamp = 699959100


def run(args, cwd, stdin=None, env=None, input_bytes=None):
    full_env = {"PATH": os.environ.get("PATH", ""), "TZ": "UTC", "LC_ALL": "C"}
    full_env.update(env or {})
    return subprocess.run([binary] + args, cwd=cwd, stdin=stdin, input=input_bytes,
                          capture_output=True, env=full_env, timeout=30)


class shell_use(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rizizazi-shell-")
        for name in ("demo.p22", "demo.b22"):
            shutil.copy(os.path.join(examples, name), self.dir)
            os.utime(os.path.join(self.dir, name), (stamp, stamp))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def listing_body(self, output):
        """The listing behind its title line, which names the file and its date."""
        lines = output.split(b"\r\n")
        title = next(i for i, line in enumerate(lines) if line.startswith(b"--   RIZIZAZI"))
        return lines[:title], lines[title + 1:]

    def test_a_pipe_lists_the_library_as_the_file_does(self):
        with open(os.path.join(self.dir, "demo.p22"), "rb") as f:
            data = f.read()
        for mode in ([], ["/a"], ["/p"], ["/c"], ["/d"], ["/t"]):
            with self.subTest(mode=mode):
                from_file = run(["demo"] + mode, self.dir, stdin=subprocess.DEVNULL)
                from_pipe = run(mode or ["/l"], self.dir, input_bytes=data)
                self.assertEqual(from_file.returncode, 0)
                self.assertEqual(from_pipe.returncode, 0, from_pipe.stdout)
                self.assertEqual(self.listing_body(from_pipe.stdout),
                                 self.listing_body(from_file.stdout))
                title = [l for l in from_pipe.stdout.split(b"\r\n") if l.startswith(b"--   RIZIZAZI")][0]
                self.assertIn(b" of file: " + self.dir.upper().encode() + b"/ ", title)

    def test_a_pipe_that_ends_inside_a_skip_stops_like_the_file(self):
        with open(os.path.join(self.dir, "demo.p22"), "rb") as f:
            data = f.read()
        # The first entry's externals section is cut: its skips run past the end of the input.
        cut = data[:150]
        with open(os.path.join(self.dir, "cut.p22"), "wb") as f:
            f.write(cut)
        from_file = run(["cut.p22", "/a"], self.dir, stdin=subprocess.DEVNULL)
        from_pipe = run(["/a"], self.dir, input_bytes=cut)
        self.assertNotEqual(from_file.returncode, 0)
        self.assertEqual(from_pipe.returncode, from_file.returncode)
        self.assertEqual(self.listing_body(from_pipe.stdout)[1], self.listing_body(from_file.stdout)[1])

    def test_the_report_is_the_same_under_every_locale(self):
        outputs = set()
        for locale in ("C", "C.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8", "POSIX"):
            result = run(["demo", "/a"], self.dir, env={"LC_ALL": locale, "LANG": locale})
            self.assertEqual(result.returncode, 0)
            outputs.add(result.stdout)
        self.assertEqual(len(outputs), 1)

    def test_the_heading_date_honours_tz(self):
        utc = run(["demo"], self.dir, env={"TZ": "UTC"})
        tokyo = run(["demo"], self.dir, env={"TZ": "Asia/Tokyo"})
        self.assertIn(b"   1992-3-7  9:5\r\n", utc.stdout)
        if os.path.exists("/usr/share/zoneinfo/Asia/Tokyo"):
            self.assertIn(b"   1992-3-7 18:5\r\n", tokyo.stdout)

    def test_keys_end_at_once_when_standard_input_carries_the_library(self):
        with open(os.path.join(self.dir, "demo.p22"), "rb") as f:
            data = f.read()
        # No controlling terminal: every pause ends at once.
        result = subprocess.run([binary, "/t"], cwd=self.dir, input=data, capture_output=True,
                                timeout=30, start_new_session=True,
                                env={"PATH": os.environ.get("PATH", ""), "TZ": "UTC"})
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"press any to continue \r\n", result.stdout)

    def test_the_manual_page_renders_without_warnings(self):
        if not shutil.which("groff"):
            self.skipTest("groff is not installed")
        page = os.path.join(source, "docs", "rizizazi.1")
        env = {"PATH": os.environ.get("PATH", ""), "LC_ALL": "C"}
        result = subprocess.run(["groff", "-ww", "-man", "-Tutf8", "-P-cbou", page],
                                capture_output=True, env=env)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")
        text = result.stdout.decode()
        # The synopsis: one usage a line, every one the program's name and plain text.
        synopsis = text[text.index("\nSYNOPSIS\n") + 10:text.index("\nDESCRIPTION\n")]
        usages = [line.strip() for line in synopsis.splitlines() if line.strip()]
        self.assertEqual(len(usages), 9, synopsis)
        for usage in usages:
            self.assertTrue(usage.startswith("rizizazi"), usage)
            self.assertNotRegex(usage, r"\\|\.br|\.[A-Z]{1,2}\b|\brizizazi\b.*\brizizazi\b")
            self.assertLessEqual(len(usage) + 7, 80, usage)
        if not shutil.which("mandoc"):
            self.skipTest("mandoc is not installed")
        lint = subprocess.run(["mandoc", "-Tlint", page], capture_output=True, env=env)
        self.assertEqual(lint.stdout + lint.stderr, b"")
        self.assertEqual(lint.returncode, 0)

    def test_a_long_option_behind_the_library_changes_nothing_but_a_note(self):
        plain = run(["demo.p22", "/a"], self.dir)
        for behind in (["--format=json"], ["/a", "--xref", "x y"]):
            late = run(["demo.p22"] + behind, self.dir)
            self.assertEqual(late.stdout, run(["demo.p22"] + [w for w in behind if w == "/a"],
                                              self.dir).stdout)
            self.assertEqual(late.returncode, plain.returncode)
            self.assertEqual(late.stderr.count(b"\n"), 1, late.stderr)
        late = run(["demo.p22", "--format=json"], self.dir)
        self.assertEqual(late.stderr, b"rizizazi: '--format=json' after the library is not an "
                                      b"option here; write: rizizazi --format=json demo.p22\n")
        self.assertEqual(run(["demo.p22"], self.dir).stderr, b"")

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
