#!/usr/bin/env python3
"""The long-option command line as a real process: standard input from a pipe or a terminal, a full
standard output, and the legacy command line left as it was.

Usage: process_test.py RIZIZAZI."""
import json
import os
import pty
import struct
import subprocess
import sys
import tempfile
import unittest

binary = os.path.abspath(sys.argv[1])
environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C"}


def word(value):
    return struct.pack(">H", value)


def entry(name):
    """A program of 44 descriptor bytes, an 8-byte code area and no externals."""
    descriptor = (word(44) + word(1) + word(512) + word(8) + word(1) + name.ljust(12, b"#") +
                  word(0) * 8 + bytes([1, 0, 0, 0]) + word(0))
    return descriptor + word(0) * 4 + word(0) + word(0)


library = entry(b"ONE") + entry(b"TWO")


def run(arguments, stdin=subprocess.DEVNULL, data=None, stdout=subprocess.PIPE):
    return subprocess.run([binary] + arguments, input=data, stdin=None if data is not None else stdin,
                          stdout=stdout, stderr=subprocess.PIPE, env=environment, timeout=60)


class standard_input(unittest.TestCase):
    def test_a_pipe_is_read_with_no_file_and_with_a_dash(self):
        for arguments in (["--format=jsonl"], ["--format=jsonl", "-"]):
            done = run(arguments, data=library)
            self.assertEqual(done.returncode, 0, done.stderr)
            records = [json.loads(line) for line in done.stdout.decode().splitlines()]
            self.assertEqual([r["record"] for r in records], ["file", "module", "module"])
            self.assertEqual(records[0]["path"], "-")
            self.assertIsNone(records[0]["bytes"])
            self.assertEqual(records[2]["name"], "TWO")

    def test_a_terminal_with_no_file_is_a_usage_error(self):
        leader, follower = pty.openpty()
        try:
            done = run(["--format=json"], stdin=follower)
        finally:
            os.close(follower)
            os.close(leader)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stdout, b"")
        self.assertEqual(done.stderr.count(b"\n"), 1)


class output(unittest.TestCase):
    def test_a_full_standard_output_is_said_and_ends_with_2(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "my lib.p22")
            with open(path, "wb") as f:
                f.write(library)
            with open("/dev/full", "wb") as full:
                done = run(["--format=jsonl", path], stdout=full)
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"standard output", done.stderr)


class legacy(unittest.TestCase):
    def test_the_legacy_command_line_is_untouched(self):
        for arguments, status in ((["HELP"], 1), (["-x"], 2), (["-"], 2)):
            done = run(arguments)
            self.assertEqual(done.returncode, status, arguments)
            self.assertNotIn(b"Usage: rizizazi [OPTION]", done.stdout)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
