#!/usr/bin/env python3
"""The long-option command line as a real process: standard input from a pipe or a terminal, a full
standard output, and the legacy command line left as it was.

Usage: process_test.py RIZIZAZI."""
import json
import os
import pty
import shutil
import signal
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


def entry_with_externals(name, count):
    """A program whose externals section names `count` routines, each called once."""
    externals = b"".join(b"E%04d" % i + b"#######" + word(0) + word(1) + bytes(4)
                         for i in range(count))
    return entry(name)[:-4] + word(count) + externals + word(0)


def run(arguments, stdin=subprocess.DEVNULL, data=None, stdout=subprocess.PIPE):
    return subprocess.run([binary] + arguments, input=data, stdin=None if data is not None else stdin,
                          stdout=stdout, stderr=subprocess.PIPE, env=environment, timeout=60)


class standard_input(unittest.TestCase):
    def test_a_pipe_is_read_with_no_file_and_with_a_dash(self):
        for arguments in (["--format=jsonl"], ["--format=jsonl", "-"]):
            done = run(arguments, data=library)
            self.assertEqual(done.returncode, 0, done.stderr)
            records = [json.loads(line) for line in done.stdout.decode().splitlines()]
            self.assertEqual([r["record"] for r in records], ["file", "module", "module", "end"])
            self.assertEqual(records[0]["path"], "-")
            self.assertIsNone(records[0]["bytes"])
            self.assertIsNone(records[0]["digest"])
            self.assertEqual(records[-1], {"record": "end", "format": "rizizazi-catalog",
                                           "version": 2, "files": 1, "modules": 2,
                                           "complete": True})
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


class failed_output(unittest.TestCase):
    """Standard output that fails, at its first byte or later: every format and command ends at
    once with status 2 and one line on standard error that blames the output."""

    runs = (["--format=json"], ["--format=jsonl"], ["--format=csv"], ["--format=text"],
            ["--mode=all"], ["--mode=detail"], ["--xref"], ["--xref", "--format=json"],
            ["--xref", "--format=dot"], ["--xref", "--format=html"])

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.path = os.path.join(cls.folder.name, "many.p22")
        with open(cls.path, "wb") as f:
            # Forty externals a module: a record is laid out in several pieces.
            f.write(b"".join(entry_with_externals(b"M%05d" % i, 40) for i in range(3000)))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def expect_one_output_line(self, done, arguments):
        self.assertEqual(done.returncode, 2, arguments)
        lines = done.stderr.splitlines()
        self.assertEqual(len(lines), 1, (arguments, done.stderr))
        self.assertIn(b"standard output", lines[0])

    def test_a_full_disk(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for arguments in self.runs + (["--diff", "--format=json", self.path],):
            with self.subTest(arguments=arguments), open("/dev/full", "wb") as full:
                self.expect_one_output_line(run(arguments + [self.path], stdout=full), arguments)

    def test_a_closed_standard_output(self):
        for arguments in self.runs:
            with self.subTest(arguments=arguments):
                done = subprocess.run([binary] + arguments + [self.path], stdin=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, env=environment, timeout=60,
                                      preexec_fn=lambda: os.close(1))
                self.expect_one_output_line(done, arguments)

    def test_a_pipe_closed_early_while_sigpipe_is_ignored(self):
        for arguments in self.runs:
            with self.subTest(arguments=arguments):
                p = subprocess.Popen([binary] + arguments + [self.path], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment,
                                     preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
                p.stdout.read(10)
                p.stdout.close()
                try:
                    status = p.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
                    self.fail("still running a minute after its output closed: %s" % arguments)
                errors = p.stderr.read()
                p.stderr.close()
                self.assertEqual(status, 2, arguments)
                self.assertEqual(len(errors.splitlines()), 1, (arguments, errors))
                self.assertIn(b"standard output", errors)


class digests(unittest.TestCase):
    @unittest.skipUnless(shutil.which("xxhsum"), "xxhsum (Debian package xxhash) is not installed")
    def test_digests_are_those_xxhsum_prints(self):
        def xxh128(data):
            done = subprocess.run(["xxhsum", "-H2", "-"], input=data, capture_output=True,
                                  check=True)
            return done.stdout.split()[0].decode()

        data = entry(b"ONE") + entry_with_externals(b"TWO", 3) + entry(b"THREE")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "lib.p22")
            with open(path, "wb") as f:
                f.write(data)
            done = run(["--format=jsonl", path])
        self.assertEqual(done.returncode, 0, done.stderr)
        records = [json.loads(line) for line in done.stdout.decode().splitlines()]
        self.assertEqual(records[0]["digest"], xxh128(data))
        modules = [r for r in records if r["record"] == "module"]
        ends = [m["entry_start"] for m in modules[1:]] + [len(data)]
        self.assertEqual([m["entry_digest"] for m in modules],
                         [xxh128(data[m["entry_start"]:end]) for m, end in zip(modules, ends)])


class legacy(unittest.TestCase):
    def test_the_legacy_command_line_is_untouched(self):
        for arguments, status in ((["HELP"], 1), (["-x"], 2), (["-"], 2)):
            done = run(arguments)
            self.assertEqual(done.returncode, status, arguments)
            self.assertNotIn(b"Usage: rizizazi [OPTION]", done.stdout)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
