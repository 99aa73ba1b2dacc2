#!/usr/bin/env python3
"""The files of a run as a real process: streams (FIFOs, sockets, devices) in a list of names and
on the command line, standard error in the same file as standard output, and a folder that may
not be read.

Usage: file_list_test.py RIZIZAZI [test name ...]. Exits 77 when every test that ran was skipped."""
import json
import os
import shutil
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from process_test import binary, environment, in_temp_dir, run_groups, small_entry, without_root  # noqa: E402


def run(args, cwd, timeout=60, **options):
    """The tool run to its end; a run that waits past `timeout` seconds fails the test."""
    options.setdefault("stdout", subprocess.PIPE)
    options.setdefault("stderr", subprocess.PIPE)
    return subprocess.run([binary] + args, cwd=cwd, env=environment, timeout=timeout, **options)


def records(jsonl):
    return [json.loads(line) for line in jsonl.splitlines()]


class streams(in_temp_dir):
    """A name that is not a regular file."""

    def setUp(self):
        super().setUp()
        self.write("a.p22", small_entry("AAA"))
        self.write("b.p22", small_entry("BBB"))

    def test_a_stream_in_a_list_is_refused_before_it_is_opened(self):
        # Nothing ever writes into the FIFO: an open of it would wait for ever.
        os.mkfifo(self.path("ff.p22"))
        os.symlink("ff.p22", self.path("link.p22"))
        server = socket.socket(socket.AF_UNIX)
        self.addCleanup(server.close)
        server.bind(self.path("sock.p22"))
        streams = ["ff.p22", "link.p22", "sock.p22", "/dev/null"]
        names = ["a.p22"] + streams + ["b.p22"]
        self.write("names.list", "".join(n + "\n" for n in names).encode())
        self.write("names.nul", b"".join(n.encode() + b"\0" for n in names))
        refused = b"".join(b"rizizazi: %s: is not a regular file\n" % n.encode() for n in streams)
        for jobs in ("-j1", "-j3"):
            for list_args in (["--files-from=names.list"], ["-0", "--files-from=names.nul"]):
                args = [jobs, "-fjsonl"] + list_args
                with self.subTest(args=args):
                    result = run(args, self.dir, timeout=20, stdin=subprocess.DEVNULL)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertEqual(result.stderr, refused)
                    got = records(result.stdout)
                    self.assertEqual([r["path"] for r in got if r["record"] == "file"], names)
                    errors = [r for r in got if r["record"] == "error"]
                    self.assertEqual([(r["path"], r["reason"]) for r in errors],
                                     [(n, "is not a regular file") for n in streams])
                    self.assertEqual([r["name"] for r in got if r["record"] == "module"],
                                     ["AAA", "BBB"])
        for args in (["--files-from=names.list"], ["--xref", "--files-from=names.list"]):
            with self.subTest(args=args):
                result = run(args, self.dir, timeout=20, stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr, refused)
                self.assertIn(b"BBB", result.stdout)

    def feed(self, fifo, data):
        """A writer waiting in its open of `fifo`, which writes `data` and goes as soon as a reader
        opens it: quicker than the reader can come back for a second open."""
        self.write("data.bin", data)
        writer = subprocess.Popen(["sh", "-c", "exec cat data.bin > " + fifo], cwd=self.dir)
        self.processes.append(writer)
        return writer

    def test_a_stream_named_on_the_command_line_is_read_once_as_it_comes(self):
        # More than a pipe holds: a reader that opened the FIFO and closed it unread leaves the
        # writer dead of SIGPIPE, and an open after that would wait for ever.
        library = small_entry("ONE") + small_entry("TWO") + b"".join(
            small_entry("M%05d" % i) for i in range(2000))
        os.mkfifo(self.path("ff.p22"))
        for args in (["-fjsonl", "ff.p22"], ["-j2", "-fjsonl", "ff.p22", "a.p22"],
                     ["--mode=lookup", "ff.p22"], ["-j2", "--mode=lookup", "ff.p22", "a.p22"]):
            with self.subTest(args=args):
                writer = self.feed("ff.p22", library)
                result = run(args, self.dir, timeout=20, stdin=subprocess.DEVNULL)
                self.assertEqual(writer.wait(timeout=10), 0)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, b"")
                self.assertIn(b"ONE", result.stdout)
                self.assertIn(b"TWO", result.stdout)
                if "-fjsonl" in args:
                    first = records(result.stdout)[0]
                    # Nothing is read a second time for a digest, nor is a size made up.
                    self.assertEqual((first["path"], first["bytes"], first["digest"]),
                                     ("ff.p22", None, None))

    def test_a_stream_named_on_the_command_line_is_opened_once(self):
        # Opened twice, a FIFO whose writer wrote all and went between the two opens would lose
        # what it wrote and the second open would wait for ever: the opens are counted.
        strace = shutil.which("strace")
        if not strace or subprocess.run([strace, "-o", os.devnull, "true"]).returncode != 0:
            self.skipTest("no strace that may trace here")
        os.mkfifo(self.path("ff.p22"))
        for args in (["--mode=lookup"], ["-fjsonl"], ["--diff", "a.p22"]):
            with self.subTest(args=args):
                writer = self.feed("ff.p22", small_entry("ONE"))
                result = subprocess.run(
                    [strace, "-f", "-qq", "-e", "trace=open,openat", "-o", "opens", binary] +
                    args + ["ff.p22"], cwd=self.dir, capture_output=True,
                    # A sanitizer build's leak check cannot run under ptrace.
                    env=dict(environment, ASAN_OPTIONS="detect_leaks=0"),
                    timeout=20, stdin=subprocess.DEVNULL)
                self.assertEqual(writer.wait(timeout=10), 0)
                self.assertIn(result.returncode, (0, 1), result.stderr)
                self.assertIn(b"ONE", result.stdout)
                with open(self.path("opens")) as trace:
                    opens = [line for line in trace if '"ff.p22"' in line]
                self.assertEqual(len(opens), 1, opens)

    def test_a_pipe_named_by_its_descriptor_is_cataloged(self):
        # As a shell's <(zcat lib.p22.gz) names one.
        for args in (["-fjson"], ["--mode=lookup"]):
            with self.subTest(args=args):
                reader, writer = os.pipe()
                os.write(writer, small_entry("ONE"))
                os.close(writer)
                try:
                    result = run(args + ["/dev/fd/%d" % reader], self.dir, timeout=20,
                                 stdin=subprocess.DEVNULL, pass_fds=(reader,))
                finally:
                    os.close(reader)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(b"ONE", result.stdout)


class one_file_for_both_streams(in_temp_dir):
    """2>&1: each line on standard error lands after the output of the files before it."""

    def test_a_files_line_comes_after_the_output_of_the_files_before_it(self):
        self.write("a.p22", small_entry("AAA"))
        self.write("b.p22", small_entry("BBB"))
        line = b"rizizazi: missing.p22: no such file\n"
        for jobs in ("-j1", "-j4"):
            for output in (["-fjsonl"], ["--mode=lookup"], ["--xref"]):
                args = [jobs] + output + ["a.p22", "missing.p22", "b.p22"]
                for into in ("file", "pipe"):
                    with self.subTest(args=args, into=into):
                        if into == "file":
                            with open(self.path("both"), "wb") as both:
                                result = run(args, self.dir, stdout=both, stderr=both)
                            with open(self.path("both"), "rb") as both:
                                text = both.read()
                        else:
                            result = run(args, self.dir, stderr=subprocess.STDOUT)
                            text = result.stdout
                        self.assertEqual(result.returncode, 2, text)
                        self.assertEqual(text.count(line), 1, text)
                        if "--xref" in output:
                            # The cross-reference is written once every file is read.
                            self.assertTrue(text.startswith(line), text[:200])
                            continue
                        at = text.index(line)
                        self.assertGreater(at, text.rindex(b"AAA"), text)
                        self.assertLess(at, text.index(b"BBB"), text)


class unreadable_folder(in_temp_dir):
    """A folder below an operand that the user may not read."""

    def test_its_record_gives_the_reason_its_line_gives(self):
        os.makedirs(self.path("est/shut"))
        self.write("est/a.p22", small_entry("AAA"))
        os.chmod(self.path("est/shut"), 0)
        prefix = without_root(self)
        result = subprocess.run(prefix + [binary, "-r", "-fjsonl", "est"], cwd=self.dir,
                                env=environment, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        reason = "the folder cannot be read: File access denied"
        self.assertEqual(result.stderr, b"rizizazi: est/shut: " + reason.encode() + b"\n")
        errors = [r for r in records(result.stdout) if r["record"] == "error"]
        self.assertEqual([(r["path"], r["reason"]) for r in errors], [("est/shut", reason)])


if __name__ == "__main__":
    run_groups()
