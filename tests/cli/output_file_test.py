#!/usr/bin/env python3
"""--output=FILE as a real process: the exit status of each command with its output in a file, the
file's mode under the umask, a break while a read waits, and writes that fail as on a full disk.
Each leaves either the whole new file or the old one, and never a temporary beside it.

Usage: output_file_test.py RIZIZAZI"""
import os
import resource
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

RIZIZAZI = os.path.abspath(sys.argv[1])
ENVIRONMENT = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C"}


def word(value):
    return struct.pack(">H", value)


def entry(name, calls):
    """A program of 44 descriptor bytes and 8 code bytes that calls each name of `calls` once."""
    externals = b"".join(c.ljust(12, b"#") + word(0) + word(1) + bytes(4) for c in calls)
    return (word(44) + word(1) + word(512) + word(8) + word(1) + name.ljust(12, b"#") +
            word(0) * 8 + bytes([1, 0, 0, 0]) + word(0) + word(0) * 4 + word(len(calls)) +
            externals + word(0))


def many_modules(count):
    return b"".join(entry(b"M%05d" % i, [b"E%04d" % (i % 7), b"LOST"]) for i in range(count))


class in_folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="rizizazi-output-")
        self.write("many.p22", many_modules(2000))
        self.write("few.p22", many_modules(3))

    def tearDown(self):
        self.folder.cleanup()

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_here(self, *arguments, **options):
        return subprocess.run([RIZIZAZI, *arguments], cwd=self.folder.name, capture_output=True,
                              env=ENVIRONMENT, timeout=120, **options)

    def expect_only(self, *names):
        """The folder holds these names and nothing else: no temporary stayed."""
        self.assertEqual(sorted(os.listdir(self.folder.name)), sorted(names))


class statuses(in_folder):
    """Every status of the commands, with the file put in place whatever it is."""

    def test_the_status_is_the_commands_and_the_file_is_whole(self):
        cases = [
            (["--format=jsonl", "few.p22"], 0),
            (["--format=json", "few.p22", "missing.p22"], 2),
            (["--xref", "--fail-unresolved", "few.p22"], 3),
            (["--diff", "few.p22", "many.p22"], 1),
            (["--why=LOST", "--format=json", "few.p22"], 1),
        ]
        for arguments, status in cases:
            with self.subTest(arguments=arguments):
                plain = self.run_here(*arguments)
                self.write("out", b"old")
                filed = self.run_here("-o", "out", *arguments)
                self.assertEqual(plain.returncode, status)
                self.assertEqual(filed.returncode, status)
                self.assertEqual(filed.stdout, b"")
                self.assertEqual(filed.stderr, plain.stderr)
                self.assertEqual(self.read("out"), plain.stdout)
                self.expect_only("many.p22", "few.p22", "out")

    def test_the_mode_is_that_of_a_new_file_under_the_umask(self):
        for umask, mode in ((0o022, 0o644), (0o027, 0o640), (0o077, 0o600), (0, 0o666)):
            with self.subTest(umask=oct(umask)):
                self.write("out", b"old")
                os.chmod(self.path("out"), 0o400)
                done = self.run_here("--xref", "-o", "out", "few.p22",
                                     preexec_fn=lambda: os.umask(umask))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(stat.S_IMODE(os.stat(self.path("out")).st_mode), mode)


class failures(in_folder):
    """A break while a read waits, and writes past a file size limit (EFBIG, as a full disk
    fails them): the old file stays, no temporary does."""

    def test_a_break_while_a_read_waits(self):
        self.write("out", b"old")
        library = many_modules(3)
        for arguments in (["--format=jsonl"], ["--xref"], ["--format=text"], ["-j2", "-fcsv"]):
            with self.subTest(arguments=arguments):
                p = subprocess.Popen([RIZIZAZI, "-o", "out", *arguments, "few.p22", "-"],
                                     cwd=self.folder.name, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     env=ENVIRONMENT)
                p.stdin.write(library[:70])  # the read waits inside the first entry
                p.stdin.flush()
                # The temporary is there while the run waits.
                deadline = time.monotonic() + 10
                while len(os.listdir(self.folder.name)) < 4 and time.monotonic() < deadline:
                    time.sleep(0.02)
                self.assertEqual(len(os.listdir(self.folder.name)), 4)
                time.sleep(0.2)
                p.send_signal(signal.SIGINT)
                self.assertEqual(p.wait(timeout=20), 255)
                self.assertEqual(p.stdout.read(), b"")
                for stream in (p.stdin, p.stdout, p.stderr):
                    stream.close()
                self.assertEqual(self.read("out"), b"old")
                self.expect_only("many.p22", "few.p22", "out")

    def test_a_write_that_fails(self):
        self.write("out", b"old")
        limit = lambda: (signal.signal(signal.SIGXFSZ, signal.SIG_IGN),
                         resource.setrlimit(resource.RLIMIT_FSIZE, (16384, 16384)))
        for arguments in (["--format=text"], ["--format=jsonl"], ["-j3", "--format=json"],
                          ["--format=csv"], ["--xref", "--format=html"],
                          ["--diff", "few.p22"]):
            with self.subTest(arguments=arguments):
                done = self.run_here("-o", "out", *arguments, "many.p22", preexec_fn=limit)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(done.stderr,
                                 b"rizizazi: out: could not be written: File too large\n")
                self.assertEqual(self.read("out"), b"old")
                self.expect_only("many.p22", "few.p22", "out")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=1)
