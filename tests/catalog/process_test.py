#!/usr/bin/env python3
"""The long-option command line as a real process: standard input from a pipe or a terminal, a full
standard output, and the legacy command line left as it was.

Usage: process_test.py RIZIZAZI."""
import fcntl
import json
import os
import pty
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waiting_process import wait_until_breaks_are_taken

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


def entry_with_code(name, length):
    """A program whose code area is `length` bytes that differ from entry to entry."""
    pages, last = (length - 1) // 512 + 1, (length - 1) % 512 + 1
    descriptor = (word(44) + word(pages) + word(512) + word(last) + word(1) +
                  name.ljust(12, b"#") + word(0) * 8 + bytes([1, 0, 0, 0]) + word(0))
    code = (name * (length // len(name) + 1))[:length]
    return descriptor + code + word(0) + word(0)


def run(arguments, stdin=subprocess.DEVNULL, data=None, stdout=subprocess.PIPE):
    return subprocess.run([binary] + arguments, input=data, stdin=None if data is not None else stdin,
                          stdout=stdout, stderr=subprocess.PIPE, env=environment, timeout=60)


class standard_input(unittest.TestCase):
    def test_a_pipe_is_read_with_no_file_and_with_a_dash(self):
        for arguments in (["--format=jsonl"], ["--format=jsonl", "-"]):
            done = run(arguments, data=library)
            self.assertEqual(done.returncode, 0, done.stderr)
            records = [json.loads(line) for line in done.stdout.decode().splitlines()]
            self.assertEqual([r["record"] for r in records],
                             ["file", "module", "module", "end"])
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

        # Entries of every size around the read buffer (256 KiB) and the mapped window (2 MiB),
        # so that some lie across their edges and one is larger than a window.
        sizes = [8, 300000, 700, 1000000, 40, 2100000, 520000, 3500000, 16]
        cases = {
            "small": entry(b"ONE") + entry_with_externals(b"TWO", 3) + entry(b"THREE"),
            "read in buffers": b"".join(entry_with_code(b"B%d" % i, n)
                                        for i, n in enumerate(sizes[:5])),
            "mapped": b"".join(entry_with_code(b"M%d" % i, n) for i, n in enumerate(sizes)),
        }
        for label, data in cases.items():
            with self.subTest(label), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "lib.p22")
                with open(path, "wb") as f:
                    f.write(data)
                done = run(["--format=jsonl", path])
                self.assertEqual(done.returncode, 0, done.stderr)
                records = [json.loads(line) for line in done.stdout.decode().splitlines()]
                self.assertEqual(records[0]["digest"], xxh128(data))
                modules = [r for r in records if r["record"] == "module"]
                ends = [m["entry_start"] for m in modules[1:]] + [len(data)]
                self.assertEqual(
                    [m["entry_digest"] for m in modules],
                    [xxh128(data[m["entry_start"]:end]) for m, end in zip(modules, ends)])


class legacy(unittest.TestCase):
    def test_the_legacy_command_line_is_untouched(self):
        for arguments, status in ((["HELP"], 1), (["-x"], 2), (["-"], 2)):
            done = run(arguments)
            self.assertEqual(done.returncode, status, arguments)
            self.assertNotIn(b"Usage: rizizazi [OPTION]", done.stdout)


def start(arguments, folder, **options):
    options.setdefault("stdin", subprocess.DEVNULL)
    options.setdefault("stdout", subprocess.PIPE)
    options.setdefault("stderr", subprocess.PIPE)
    return subprocess.Popen([binary] + arguments, cwd=folder, env=environment, **options)


def looks_whole(output):
    """Whether a JSON document on standard output parses as one whole document."""
    try:
        json.loads(output)
        return True
    except ValueError:
        return False


class break_request(unittest.TestCase):
    """A break (SIGINT) wherever the run waits ends every command with 255, and a JSON document it
    cuts is left open."""

    commands = (["--format=json"], ["--format=jsonl"], ["--format=csv"], ["--format=text"],
                ["--xref"], ["--xref", "--format=json"], ["--xref", "--format=html"],
                ["--diff", "lib.p22"], ["--diff", "--format=json", "lib.p22"])

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "lib.p22"), "wb") as f:
            f.write(library)

    def tearDown(self):
        self.folder.cleanup()

    def interrupt(self, p, arguments):
        wait_until_breaks_are_taken(p)
        time.sleep(0.3)
        self.assertIsNone(p.poll(), "%s ended before the break came" % arguments)
        p.send_signal(signal.SIGINT)
        try:
            output, errors = p.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            p.communicate()
            self.fail("%s still runs after the break" % arguments)
        self.assertEqual(p.returncode, 255, (arguments, errors))
        if "--format=json" in arguments:
            self.assertFalse(looks_whole(output), (arguments, output[-200:]))
        return output, errors

    def test_a_break_while_a_library_on_standard_input_is_awaited(self):
        leader, follower = pty.openpty()
        idle_reader, idle_writer = os.pipe()
        try:
            for waits_on in (follower, idle_reader):
                for arguments in self.commands:
                    with self.subTest(arguments=arguments, terminal=waits_on == follower):
                        p = start(arguments + ["-"], self.folder.name, stdin=waits_on)
                        output, errors = self.interrupt(p, arguments)
                        self.assertNotIn(b"read failed", errors)
                        self.assertNotIn(b"read failed", output)
        finally:
            for fd in (leader, follower, idle_reader, idle_writer):
                os.close(fd)

    def test_a_break_while_the_open_of_the_last_file_waits_for_a_writer(self):
        os.mkfifo(os.path.join(self.folder.name, "ff"))
        for arguments in self.commands:
            with self.subTest(arguments=arguments):
                files = ["ff"] if "--diff" in arguments else ["lib.p22", "ff"]
                p = start(arguments + files, self.folder.name)
                output, errors = self.interrupt(p, arguments)
                self.assertNotIn(b"does not exist", output)
                self.assertNotIn(b"cannot be opened", errors)

    def test_a_break_ends_every_job_of_a_run_that_reads_files_at_once(self):
        # Every job waits in the open of a FIFO with no writer, and the main thread for the first.
        for name in ("f1", "f2", "f3", "f4"):
            os.mkfifo(os.path.join(self.folder.name, name))
        for arguments in self.commands[:4]:
            with self.subTest(arguments=arguments):
                files = ["lib.p22", "f1", "f2", "lib.p22", "f3", "f4"]
                p = start(["-j", "4"] + arguments + files, self.folder.name)
                self.interrupt(p, arguments)

    def test_an_output_that_fails_ends_jobs_that_wait_for_a_writer(self):
        # Standard output is a full device: the first part, larger than the output's
        # buffer, fails to be written, and the jobs waiting in the opens of FIFOs are woken to
        # end the run.
        with open(os.path.join(self.folder.name, "many.p22"), "wb") as f:
            f.write(b"".join(entry(b"M%04d" % i) for i in range(600)))
        for name in ("g1", "g2"):
            os.mkfifo(os.path.join(self.folder.name, name))
        with open("/dev/full", "wb") as full:
            p = start(["-j", "3", "--format=jsonl", "many.p22", "g1", "g2"], self.folder.name,
                      stdout=full)
        try:
            _, errors = p.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            p.communicate()
            self.fail("the run waits on after its output failed")
        self.assertEqual(p.returncode, 2, errors)
        self.assertIn(b"standard output", errors)

    def test_a_break_while_the_last_of_the_output_waits_for_a_reader(self):
        # The output fits the program's buffer and not the pipe: the run's last write waits for a
        # reader that never comes, and the break ends that wait.
        with open(os.path.join(self.folder.name, "many.p22"), "wb") as f:
            f.write(b"".join(entry(b"M%04d" % i) for i in range(60)))
        for arguments in self.commands[:4] + (["many.p22", "/a"],):
            with self.subTest(arguments=arguments):
                reader, writer = os.pipe()
                fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 4096)
                try:
                    files = [] if "/a" in arguments else ["many.p22"]
                    p = start(arguments + files, self.folder.name, stdout=writer)
                    os.close(writer)
                    writer = None
                    wait_until_breaks_are_taken(p)
                    time.sleep(0.3)
                    self.assertIsNone(p.poll(), "the output waits for its reader")
                    p.send_signal(signal.SIGINT)
                    self.assertEqual(p.wait(timeout=20), 255, arguments)
                    p.stderr.close()
                finally:
                    os.close(reader)
                    if writer is not None:
                        os.close(writer)


def limited_run(arguments, folder, kib):
    """The program under an address-space limit of `kib` KiB: its status, stdout and stderr, and
    whether the dynamic loader got as far as starting it (the loader's own trace says so: under a
    tight limit the loader may fail, or crash, before the program's first instruction)."""
    limit = kib * 1024

    def set_limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    trace = os.path.join(folder, "loader")
    loader_env = dict(environment, LD_DEBUG="files", LD_DEBUG_OUTPUT=trace)
    done = subprocess.run([binary] + arguments, cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=loader_env,
                          timeout=60, preexec_fn=set_limit)
    started = False
    for name in os.listdir(folder):
        if name.startswith("loader."):
            with open(os.path.join(folder, name), "rb") as f:
                started = started or b"transferring control" in f.read()
            os.unlink(os.path.join(folder, name))
    return done.returncode, done.stdout, done.stderr, started


class address_space_limit(unittest.TestCase):
    """Under every address-space limit at which the loader starts the program, every command ends
    with its own status or with memory that ran out: a clear line and 203 (legacy) or 2, never an
    abort, a crash or a core."""

    commands = (["lib.p22"], ["lib.p22", "/a"], ["--format=json", "lib.p22"],
                ["--format=jsonl", "lib.p22"], ["--format=csv", "lib.p22"],
                ["--format=text", "lib.p22"], ["--xref", "lib.p22"],
                ["--xref", "--format=html", "lib.p22"], ["--diff", "lib.p22", "two.p22"],
                ["--diff", "--format=json", "lib.p22", "two.p22"], ["--help"])

    def setUpClass():
        cls = address_space_limit
        cls.folder = tempfile.TemporaryDirectory()
        for name, count in (("lib.p22", 200), ("two.p22", 210)):
            with open(os.path.join(cls.folder.name, name), "wb") as f:
                f.write(b"".join(entry(b"M%04d" % i) for i in range(count)))

    def tearDownClass():
        address_space_limit.folder.cleanup()

    def smallest_started(self, arguments):
        """The smallest limit in KiB at which the loader starts the program, by bisection."""
        low, high = 256, 1 << 20  # the loader fails at `low` and starts the program at `high`
        self.assertTrue(limited_run(arguments, self.folder.name, high)[3])
        while high - low > 4:
            middle = (low + high) // 2
            if not limited_run(arguments, self.folder.name, middle)[3]:
                low = middle
            else:
                high = middle
        return high

    @unittest.skipIf(os.environ.get("RIZIZAZI_SANITIZED"),
                     "a build with sanitizers needs more address space than any limit here")
    def test_no_limit_aborts_any_command(self):
        for arguments in self.commands:
            with self.subTest(arguments=arguments):
                expected = 1 if "--diff" in arguments else 0
                start_kib = self.smallest_started(arguments)
                for kib in range(start_kib, start_kib + 1024 + 16, 16):
                    status, output, errors, started = limited_run(arguments, self.folder.name, kib)
                    where = (arguments, kib, status, errors[-200:])
                    if status == expected or not started:
                        continue
                    if arguments[0].startswith("--"):
                        self.assertEqual(status, 2, where)
                        self.assertEqual(errors, b"rizizazi: out of memory\n", where)
                    else:
                        self.assertEqual(status, 203, where)
                        self.assertTrue(output.startswith(b"Runtime error 203 at "), where)


class changed_while_read(unittest.TestCase):
    """A library that another program cuts or grows while it is read is that file's error,
    "changed while it was read", with status 1, in every format; the error says how far the walk
    read."""

    def test_a_file_cut_or_grown_while_its_output_waits(self):
        many = b"".join(entry(b"M%05d" % i) for i in range(60000))  # 3.6 MB: mapped in windows
        for arguments in (["--format=jsonl"], ["--format=json"], ["--format=csv"]):
            for change in ("cut", "grown"):
                with self.subTest(arguments=arguments, change=change), \
                        tempfile.TemporaryDirectory() as folder:
                    path = os.path.join(folder, "many.p22")
                    with open(path, "wb") as f:
                        f.write(many)
                    reader, writer = os.pipe()
                    fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 4096)
                    p = start(arguments + ["many.p22"], folder, stdout=writer)
                    os.close(writer)
                    # The output waits for its reader with most of the file still unread.
                    first = os.read(reader, 16)
                    time.sleep(0.3)
                    with open(path, "r+b") as f:
                        if change == "cut":
                            f.truncate(len(many) // 2)
                        else:
                            f.seek(0, os.SEEK_END)
                            f.write(many)
                    with os.fdopen(reader, "rb") as rest:
                        output = first + rest.read()
                    errors = p.stderr.read()
                    p.stderr.close()
                    self.assertEqual(p.wait(timeout=60), 1, errors)
                    self.assertEqual(errors, b"rizizazi: many.p22: changed while it was read\n")
                    read = len(many) // 2 if change == "cut" else 2 * len(many)
                    if arguments == ["--format=jsonl"]:
                        *_, last, end = [json.loads(line) for line in output.splitlines()]
                        self.assertEqual(last["record"], "error")
                        self.assertEqual(last["message"], "changed while it was read")
                        self.assertEqual(last["reason"], "changed while it was read")
                        self.assertEqual(last["position"], read)
                        self.assertEqual((end["record"], end["complete"]), ("end", False))
                    if arguments == ["--format=json"]:
                        error = json.loads(output)["files"][0]["error"]
                        self.assertEqual(error["message"], "changed while it was read")
                        self.assertEqual(error["reason"], "changed while it was read")
                        self.assertEqual(error["position"], read)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
