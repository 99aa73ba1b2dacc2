#!/usr/bin/env python3
"""A saved catalog as a side of --diff in a real process under a bound on its address space: a
document of 8 MB whose parameter list holds 4,000,000 items is read, compared and shown in a small
multiple of its size, where its values once took 400 MB.

Usage: saved_catalog_test.py RIZIZAZI"""
import json
import os
import resource
import struct
import subprocess
import sys
import tempfile
import unittest

RIZIZAZI = os.path.abspath(sys.argv[1])
ENVIRONMENT = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C"}
ADDRESS_SPACE = 100 * 1024 * 1024


def word(value):
    return struct.pack(">H", value)


def entry(name):
    """A program of 44 descriptor bytes and 8 code bytes with no externals."""
    return (word(44) + word(1) + word(512) + word(8) + word(1) + name.ljust(12, b"#") +
            word(0) * 8 + bytes([1, 0, 0, 0]) + word(0) + word(0) * 4 + word(0) + word(0))


class saved_catalog(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="rizizazi-saved-")

    def tearDown(self):
        self.folder.cleanup()

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def run_here(self, *arguments, limit=None):
        bound = None
        if limit:
            bound = lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        return subprocess.run([RIZIZAZI, *arguments], cwd=self.folder.name, capture_output=True,
                              env=ENVIRONMENT, timeout=120, preexec_fn=bound)

    @unittest.skipIf(os.environ.get("RIZIZAZI_SANITIZED"),
                     "a build with sanitizers needs more address space than the bound")
    def test_a_long_list_is_read_and_shown_in_a_small_multiple_of_its_document(self):
        with open(self.path("lib.p22"), "wb") as f:
            f.write(entry(b"LEDGER") + entry(b"POSTITEM") + word(0))
        saved = self.run_here("--format=json", "lib.p22")
        self.assertEqual(saved.returncode, 0, saved.stderr)
        document = json.loads(saved.stdout)
        document["files"][0]["modules"][0]["params"] = [0] * 4000000
        text = json.dumps(document, separators=(",", ":"))
        self.assertGreater(len(text), 8000000)
        with open(self.path("long.json"), "w") as f:
            f.write(text)
        for form in ("--format=json", "--format=text"):
            run = self.run_here("--diff", form, "long.json", "lib.p22", limit=ADDRESS_SPACE)
            self.assertEqual(run.returncode, 1, run.stderr[:200])
            self.assertEqual(run.stderr, b"")
            if form == "--format=json":
                changed = json.loads(run.stdout)["changed"]
                self.assertEqual(len(changed[0]["fields"]["params"]["old"]), 4000000)
            else:
                self.assertIn(b"      params[3999999]: 0 -> null\n", run.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
