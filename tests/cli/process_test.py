#!/usr/bin/env python3
"""The built tool as a real process, for what only a process shows: its exit status and standard
error when standard output is full, closed or a pipe that closes early; a break request while it
lists and while a pause waits, on a pipe and on a terminal; libraries that are a directory, that
cannot be read, or that pass 2 GiB.

Usage: process_test.py RIZIZAZI [test name ...]. Exits 77 when every test that ran was skipped."""
import json
import os
import pty
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waiting_process import wait_until_breaks_are_taken

binary = os.path.abspath(sys.argv[1])
environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C"}
end_of_job = b"\r\n--   end of job.\r\n\r\n"
prompt = b"press any to continue "
stdin_hint = (b"rizizazi: the library is read from standard input, a terminal: type or paste it "
              b"and end it with the end-of-file key, or give its name as the first argument\n")


# --- library files, written field by field as the format lays them out (big-endian words) ---

def word(value):
    return struct.pack(">H", value)


def pack_date(year, month, day):
    return (year - 1900) << 9 | month << 5 | day


def pack_time(hour, minute, mark=10):
    return mark << 11 | hour << 6 | minute


def descriptor(name, pages, pagesize, last, work=1):
    """A 44-byte descriptor: source 1992-10-16 14:30, version 1.0, no parameters."""
    return (word(44) + word(pages) + word(pagesize) + word(last) + word(work) +
            (name if isinstance(name, bytes) else name.encode()).ljust(12, b"#") + word(0) * 6 + word(pack_date(1992, 10, 16)) +
            word(pack_time(14, 30, 0)) + bytes([1, 0, 0, 0]) + word(0))


def code_words():
    """The first two words of a code area: object date 1992-10-17, time 09:05."""
    return word(pack_date(1992, 10, 17)) + word(pack_time(9, 5))


def small_entry(name, image=False, uses=0):
    """A program with a code area of 8 bytes and, in a library, one external SUB."""
    entry = descriptor(name, 1, 512, 8) + code_words() + bytes(4)
    if not image:
        entry += word(1) + b"SUB#########" + word(0) + word(uses) + bytes(4 * uses) + word(0)
    return entry


def module_line(nr, name, size):
    return b"%3d  PROGRAM   %s  1992.10.16:14.30  1992.10.17:09.05   1.0  %7d\r\n" % (
        nr, name.encode(), size)


def run(args, cwd, **options):
    options.setdefault("stdout", subprocess.PIPE)
    options.setdefault("stderr", subprocess.PIPE)
    return subprocess.run([binary] + args, cwd=cwd, env=environment, timeout=60, **options)


class in_temp_dir(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="rizizazi-cli-")
        os.chmod(self.dir, 0o755)
        self.processes = []

    def tearDown(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
                p.wait()
            for stream in (p.stdin, p.stdout, p.stderr):
                if stream:
                    stream.close()
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def write_big_library(self, name="big.p22", entries=20000):
        """A library whose listing (about 1.4 MB) is far more than a pipe holds."""
        self.write(name, b"".join(small_entry("M%05d" % i) for i in range(entries)))

    def start(self, args, **options):
        p = subprocess.Popen([binary] + args, cwd=self.dir, env=environment, **options)
        self.processes.append(p)
        return p

    def read_until(self, fd, marker, have=b"", count=1, seconds=20):
        """Reads fd until `marker` has come `count` times; fails after `seconds`."""
        deadline = time.monotonic() + seconds
        data = have
        while data.count(marker) < count:
            left = deadline - time.monotonic()
            self.assertGreater(left, 0, "no %r in time; have %r" % (marker, data[-300:]))
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                piece = os.read(fd, 65536)
                self.assertTrue(piece, "output ended before %r: %r" % (marker, data[-300:]))
                data += piece
        return data

    def read_rest(self, fd):
        data = b""
        while True:
            piece = os.read(fd, 65536)
            if not piece:
                return data
            data += piece

    def expect_prefix(self, part, whole):
        self.assertTrue(whole.startswith(part),
                        "not the start of the whole listing; ends %r" % part[-200:])


class output(in_temp_dir):
    """Standard output that fails: a full disk, a closed descriptor."""

    def test_a_full_disk_ends_with_101_and_one_line_on_standard_error(self):
        self.write("small.p22", small_entry("ONE") + small_entry("TWO"))
        self.write_big_library()
        # A small listing fails at the final flush, a big one while it lists.
        for args in (["small.p22"], ["small.p22", "/d"], ["big.p22"], ["big.p22", "/a/q"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                result = run(args, self.dir, stdout=full)
                self.assertEqual(result.returncode, 101)
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                self.assertTrue(result.stderr.endswith(b"\n"))
                self.assertIn(b"Disk full", result.stderr)

    def test_a_full_disk_keeps_a_status_that_is_not_0(self):
        with open("/dev/full", "wb") as full:
            for args, status in ((["HELP"], 1), (["missing.p22"], 2)):
                with self.subTest(args=args):
                    result = run(args, self.dir, stdout=full)
                    self.assertEqual(result.returncode, status)
                    self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)

    def test_a_closed_standard_output_fails_without_a_crash(self):
        self.write("small.p22", small_entry("ONE"))
        self.write_big_library()
        for args in ("small.p22", "big.p22 /d"):
            with self.subTest(args=args):
                result = subprocess.run(["sh", "-c", 'exec "$0" %s >&-' % args, binary],
                                        cwd=self.dir, env=environment, capture_output=True,
                                        timeout=60)
                # A status of its own, not 0 and not a signal.
                self.assertGreater(result.returncode, 0)
                self.assertLess(result.returncode, 128)
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)


class non_blocking_output(in_temp_dir):
    """Standard output or input inherited with O_NONBLOCK: a full pipe is waited for, nothing is
    lost; an empty one is waited for as a blocking one is."""

    def test_a_slow_reader_of_a_non_blocking_pipe_gets_the_whole_listing(self):
        self.write_big_library()
        whole = run(["big.p22", "/a"], self.dir).stdout
        reader, writer = os.pipe()
        os.set_blocking(writer, False)
        try:
            p = self.start(["big.p22", "/a"], stdout=writer, stderr=subprocess.PIPE)
            os.close(writer)
            writer = None
            time.sleep(0.5)  # the pipe fills and stays full for a while
            output = self.read_rest(reader)
            self.assertEqual(p.wait(timeout=20), 0, p.stderr.read())
            self.assertEqual(p.stderr.read(), b"")
            self.assertEqual(len(output), len(whole))
            self.assertEqual(output, whole)
        finally:
            if writer is not None:
                os.close(writer)
            os.close(reader)

    def test_a_key_from_a_non_blocking_standard_input_is_waited_for(self):
        self.write("two.p22", small_entry("ONE") + small_entry("TWO"))
        reader, writer = os.pipe()
        os.set_blocking(reader, False)
        try:
            p = self.start(["two.p22", "/t"], stdin=reader, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        finally:
            os.close(reader)
        try:
            have = self.read_until(p.stdout.fileno(), prompt)
            time.sleep(0.3)
            self.assertIsNone(p.poll(), "the pause did not wait for its key")
            self.assertNotIn(module_line(2, "TWO", 52), have)
            os.write(writer, b"xy")
        finally:
            os.close(writer)
        output = have + self.read_rest(p.stdout.fileno())
        self.assertEqual(p.wait(timeout=20), 0)
        self.assertIn(module_line(2, "TWO", 52), output)


class standard_handles(in_temp_dir):
    """A process started with standard input, output or error closed."""

    def entry_of_2048_bytes(self, name):
        # 44 descriptor bytes, a code area of 1984 and an externals section of 20.
        return (descriptor(name, 1, 1984, 1984) + code_words() + bytes(1980) +
                word(1) + b"SUB#########" + word(0) + word(0) + word(0))

    def closed(self, redirection, args):
        return subprocess.run(["sh", "-c", 'exec "$0" "$@" ' + redirection, binary] + args,
                              cwd=self.dir, env=environment, capture_output=True, timeout=60)

    def test_a_closed_standard_input_never_carries_the_library_or_the_keys(self):
        names = ["M%03d" % i for i in range(100)]
        self.write("f1.p22", b"".join(self.entry_of_2048_bytes(n) for n in names))
        whole = run(["f1", "/q/t"], self.dir, stdin=subprocess.DEVNULL)
        self.assertEqual(whole.returncode, 0)
        result = self.closed("0<&-", ["f1", "/q/t"])
        self.assertEqual(result.returncode, 0, result.stdout[-300:])
        self.assertEqual(result.stdout, whole.stdout)
        for nr, name in enumerate(names, 1):
            self.assertIn(module_line(nr, name, 2028), result.stdout)

    def test_a_closed_standard_input_as_the_library_is_a_failed_read(self):
        result = self.closed("0<&-", ["/a"])
        self.assertNotEqual(result.returncode, 0)
        self.assertLess(result.returncode, 128)

    def test_closed_output_and_error_end_with_a_status_that_is_not_0(self):
        self.write("small.p22", small_entry("ONE"))
        for redirection in (">&-", ">&- 2>&-"):
            with self.subTest(redirection=redirection):
                result = self.closed(redirection, ["small.p22"])
                self.assertGreater(result.returncode, 0)
                self.assertLess(result.returncode, 128)


class silent_stops(in_temp_dir):
    """The report ends without a word where a skip would leave the file; standard error says why,
    once, and standard output stays exactly the report."""

    def test_a_skip_past_the_end_is_said_on_standard_error(self):
        cut = (descriptor("ONE", 1, 512, 8) + code_words() + bytes(4) + word(1) +
               b"SUB#########" + word(0) + word(100))
        self.write("cut.p22", cut)
        result = run(["cut.p22", "/a"], self.dir)
        self.assertEqual(result.returncode, 100)
        self.assertTrue(result.stdout.endswith(
            b"               SUB  external called 100 time(s)\r\n"), result.stdout[-200:])
        self.assertEqual(result.stderr, b"rizizazi: cut.p22: entry 1 at byte 0 runs past the end "
                                        b"of the file at byte %d; the listing stops there\n" % len(cut))

    def test_an_image_file_listed_as_a_library_names_the_entry(self):
        self.write("two.b22", small_entry("ONE", image=True) + small_entry("TWO", image=True))
        result = run(["two.b22", "/q"], self.dir)
        self.assertEqual(result.returncode, 100)
        self.assertTrue(result.stdout.endswith(module_line(1, "ONE", 52)), result.stdout[-200:])
        self.assertRegex(result.stderr, rb"^rizizazi: two.b22: entry 1 at byte 0 runs past the end "
                                        rb"of the file at byte 104; the listing stops there\n$")

    def test_a_stop_with_a_message_of_its_own_adds_nothing(self):
        self.write("half.p22", small_entry("ONE") + b"\x00")
        result = run(["half.p22"], self.dir)
        self.assertEqual(result.returncode, 100)
        self.assertIn(b"Read past end of file", result.stdout)
        self.assertEqual(result.stderr, b"")


class pipe(in_temp_dir):
    """Output into a pipe whose reader goes away: the default SIGPIPE ends the process."""

    def test_a_pipe_closed_early_ends_the_process_quietly_and_promptly(self):
        self.write_big_library()
        started = time.monotonic()
        result = subprocess.run(
            ["bash", "-c", 'set -o pipefail; "$0" big.p22 2>err | head -1 >first; '
                           'echo "${PIPESTATUS[0]}"', binary],
            cwd=self.dir, env=environment, capture_output=True, timeout=60)
        self.assertLess(time.monotonic() - started, 20)
        self.assertEqual(result.stdout, b"141\n")
        with open(self.path("err"), "rb") as f:
            self.assertEqual(f.read(), b"")
        with open(self.path("first"), "rb") as f:
            self.assertEqual(f.read(), b"       RAREroruro,  rel. 1.23,   1992.10.16\r\n")

    def test_the_process_is_ended_by_sigpipe(self):
        self.write_big_library()
        p = self.start(["big.p22", "/a"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.read_until(p.stdout.fileno(), b"\r\n")
        p.stdout.close()
        self.assertEqual(p.wait(timeout=20), -signal.SIGPIPE)
        self.assertEqual(p.stderr.read(), b"")


class break_request(in_temp_dir):
    """SIGINT is a normal stop with status 255: nothing reported, the output so far written."""

    def expect_quiet_break(self, p, output, whole):
        self.assertEqual(p.wait(timeout=20), 255)
        self.assertEqual(p.stderr.read(), b"")
        self.assertNotIn(b"Runtime error", output)
        self.assertNotIn(b"end of job", output)
        self.expect_prefix(output, whole)

    def test_sigint_while_listing_into_a_slow_pipe(self):
        self.write_big_library()
        whole = run(["big.p22"], self.dir).stdout
        p = self.start(["big.p22"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # Output arrives once the 64 KiB buffer has filled: the listing runs, and with nobody
        # reading it soon waits for the pipe.
        have = self.read_until(p.stdout.fileno(), b"\r\n")
        time.sleep(0.3)
        p.send_signal(signal.SIGINT)
        output = have + self.read_rest(p.stdout.fileno())
        self.expect_quiet_break(p, output, whole)
        # Everything listed before the break was flushed, up to the end of a line.
        self.assertGreater(len(output), 65536)
        self.assertTrue(output.endswith(b"\r\n"))
        self.assertLess(len(output), len(whole))

    def test_sigint_while_the_reader_has_stopped_reading(self):
        # The tool waits on a full pipe that nobody drains, as under a pager left open.
        self.write_big_library()
        reader, writer = os.pipe()
        try:
            p = self.start(["big.p22"], stdout=writer, stderr=subprocess.PIPE)
            os.close(writer)
            writer = None
            wait_until_breaks_are_taken(p)
            time.sleep(0.5)
            p.send_signal(signal.SIGINT)
            self.assertEqual(p.wait(timeout=20), 255)
            self.assertEqual(p.stderr.read(), b"")
        finally:
            if writer is not None:
                os.close(writer)
            os.close(reader)

    def test_sigint_while_a_pause_waits_for_a_key_from_a_pipe(self):
        self.write("two.p22", small_entry("ONE") + small_entry("TWO"))
        whole = run(["two.p22", "/t"], self.dir, input=b"x").stdout
        p = self.start(["two.p22", "/t"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
        have = self.read_until(p.stdout.fileno(), prompt)
        p.send_signal(signal.SIGINT)
        output = have + self.read_rest(p.stdout.fileno())
        self.expect_quiet_break(p, output, whole)
        self.assertTrue(output.endswith(prompt), output)
        self.assertIn(module_line(1, "ONE", 52), output)

    def test_a_pause_on_a_terminal_reads_raw_keys_and_a_break_restores_the_terminal(self):
        entries = ["E%d" % i for i in range(1, 6)]
        self.write("five.p22", b"".join(small_entry(name) for name in entries))
        whole = run(["five.p22", "/t"], self.dir, input=b"abcde").stdout
        master, slave = pty.openpty()
        try:
            before = termios.tcgetattr(slave)
            p = self.start(["five.p22", "/t"], stdin=slave, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
            out = p.stdout.fileno()
            have = self.read_until(out, prompt)
            # While it waits the terminal is raw: one key, no line end, no echo. The prompt is
            # flushed just before the terminal is switched, so give the switch a moment.
            deadline = time.monotonic() + 10
            while termios.tcgetattr(slave)[3] & termios.ICANON and time.monotonic() < deadline:
                time.sleep(0.01)
            lflag = termios.tcgetattr(slave)[3]
            self.assertFalse(lflag & termios.ICANON)
            self.assertFalse(lflag & termios.ECHO)
            os.write(master, b"x")
            have = self.read_until(out, prompt, have, count=2)
            # A cursor key is one key of two characters: the second ends the next pause at once.
            os.write(master, b"\x1b[A")
            have = self.read_until(out, prompt, have, count=4)
            time.sleep(0.3)
            while select.select([out], [], [], 0)[0]:
                have += os.read(out, 65536)
            self.assertEqual(have.count(prompt), 4, "the fourth pause must wait")
            p.send_signal(signal.SIGINT)
            output = have + self.read_rest(out)
            self.expect_quiet_break(p, output, whole)
            self.assertIn(module_line(4, "E4", 52), output)
            # The header names the temporary folder, whose random name may hold any letters: look
            # for the fifth module's line itself.
            self.assertNotIn(b"  5  PROGRAM   E5", output)
            self.assertEqual(termios.tcgetattr(slave)[3], before[3],
                             "the terminal's modes are restored")
        finally:
            os.close(master)
            os.close(slave)


class endless_input(in_temp_dir):
    """Input that never ends, as a parameter file and as a library on a stream: a break ends it."""

    def expect_break_ends(self, p, errors=b""):
        wait_until_breaks_are_taken(p)
        time.sleep(0.3)
        self.assertIsNone(p.poll(), "still reading when the break comes")
        p.send_signal(signal.SIGINT)
        self.assertEqual(p.wait(timeout=20), 255)
        self.assertEqual(p.stderr.read(), errors)

    def test_a_break_ends_an_endless_parameter_file(self):
        for args, stdin in ((["paramin-\\dev\\zero"], subprocess.DEVNULL),
                            (["paramin-"], "/dev/zero")):
            with self.subTest(args=args, stdin=stdin):
                source = open(stdin, "rb") if isinstance(stdin, str) else stdin
                try:
                    p = self.start(args, stdin=source, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
                finally:
                    if isinstance(stdin, str):
                        source.close()
                self.expect_break_ends(p)
                self.assertEqual(p.stdout.read(), b"")

    def test_a_break_while_a_library_or_parameter_file_on_standard_input_is_awaited(self):
        master, slave = pty.openpty()
        idle_reader, idle_writer = os.pipe()
        try:
            for args in ([""], ["/a"], ["paramin-"]):
                for stdin in ("terminal", "idle pipe"):
                    with self.subTest(args=args, stdin=stdin):
                        p = self.start(args, stdin=slave if stdin == "terminal" else idle_reader,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                        # A library awaited from a terminal is announced, once, on standard error.
                        hinted = stdin == "terminal" and args != ["paramin-"]
                        self.expect_break_ends(p, stdin_hint if hinted else b"")
                        output = p.stdout.read()
                        self.assertNotIn(b"Error", output)
                        self.assertNotIn(b"not found", output)
                        self.assertNotIn(b"end of job", output)
        finally:
            for fd in (master, slave, idle_reader, idle_writer):
                os.close(fd)

    def test_a_break_ends_a_long_skip_over_a_stream(self):
        # An image entry whose code area is 4 GiB long, on standard input that never ends.
        self.write("far.b22", descriptor("FAR", 65535, 65535, 65535) + code_words())
        feeder = self.start_feeder('cat far.b22; exec cat /dev/zero')
        p = self.start(["/i/q"], stdin=feeder.stdout, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
        self.expect_break_ends(p)
        self.assertNotIn(b"Runtime error", p.stdout.read())

    def start_feeder(self, script):
        feeder = subprocess.Popen(["sh", "-c", script], cwd=self.dir, stdout=subprocess.PIPE)
        self.processes.append(feeder)
        return feeder


class out_of_memory(in_temp_dir):
    """A build of the tool whose allocations fail from the N-th on, run for every N until a run
    completes: memory that runs out ends with 203 and the report that fits the moment, never with
    an abort."""

    bare_line = b"Runtime error 203 at 0001:0010.\r\n"

    def setUp(self):
        super().setUp()
        self.build = os.environ.get("RIZIZAZI_FAILING_ALLOCATION_BUILD")
        if not self.build:
            self.skipTest("RIZIZAZI_FAILING_ALLOCATION_BUILD names no build with a failing allocator")
        self.build = os.path.abspath(self.build)

    def run_failing(self, args, first, stdout=subprocess.PIPE):
        env = dict(environment, RIZIZAZI_FAIL_ALLOCATION=str(first))
        return subprocess.run([self.build] + args, cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                              stdout=stdout, stderr=subprocess.PIPE, timeout=60)

    def test_memory_that_runs_out_before_the_main_program_gives_the_bare_line(self):
        # No exit procedure is installed yet to report it: the line alone, or the status alone
        # where even that cannot be written.
        for first in (1, 2):
            with self.subTest(first=first):
                result = self.run_failing(["HELP"], first)
                self.assertEqual(result.returncode, 203, result.stderr)
                self.assertEqual(result.stdout, self.bare_line)
                self.assertEqual(result.stderr, b"")
                with open("/dev/full", "wb") as full:
                    result = self.run_failing(["HELP"], first, stdout=full)
                self.assertEqual(result.returncode, 203, result.stderr)
                self.assertEqual(result.stderr, b"")

    def test_memory_that_runs_out_at_any_moment_never_aborts(self):
        self.write("small.p22", small_entry("ONE") + small_entry("TWO"))
        self.write("job.txt", b"small /p\n")
        for args in (["small.p22", "/a"], ["small", "/d"], ["paramin-job.txt"], ["missing"]):
            for sink in (subprocess.PIPE, "/dev/full"):
                with self.subTest(args=args, sink=sink):
                    self.walk(args, sink)

    def test_the_long_command_line_out_of_memory_is_trouble_never_an_abort(self):
        self.write("small.p22", small_entry("ONE") + small_entry("TWO"))
        for args in (["--format=jsonl", "small.p22"], ["--xref", "--format=json", "small.p22"]):
            with self.subTest(args=args):
                complete = self.run_failing(args, 0)
                self.assertEqual(complete.returncode, 0, complete.stderr)
                for first in range(1, 2000):
                    result = self.run_failing(args, first)
                    if (result.returncode, result.stdout) == (0, complete.stdout):
                        break
                    self.assertEqual(result.returncode, 2, "allocations fail from the %dth on: %r"
                                     % (first, result.stderr))
                    self.assertEqual(result.stderr, b"rizizazi: out of memory\n")
                else:
                    self.fail("the run never completed")

    def walk(self, args, sink):
        def run_with(first):
            if sink == subprocess.PIPE:
                return self.run_failing(args, first)
            with open(sink, "wb") as full:
                return self.run_failing(args, first, stdout=full)

        complete = run_with(0)
        for first in range(1, 1000):
            result = run_with(first)
            self.assertIn(result.returncode, (203, complete.returncode),
                          "allocations fail from the %dth on: %r" % (first, result.stderr))
            self.assertLessEqual(result.stderr.count(b"\n"), 1, result.stderr)
            if (result.returncode, result.stdout) == (complete.returncode, complete.stdout):
                return
            if sink == subprocess.PIPE:
                self.assertTrue(result.stdout == self.bare_line or
                                b"Heap overflow" in result.stdout, result.stdout[-300:])
        self.fail("the run never completed")


def shown_on_a_terminal(data):
    """`data` as a terminal gets it: control characters (C0, DEL and C1, as a byte or as the two
    bytes of UTF-8) as '?', one a byte."""
    def control(i):
        b = data[i]
        return b < 32 or 127 <= b < 160 or (b == 0xC2 and i + 1 < len(data) and
                                              0x80 <= data[i + 1] < 0xA0)
    return bytes(b"?"[0] if control(i) else data[i] for i in range(len(data)))


class terminal_run(in_temp_dir):
    """Libraries with names that would act on a terminal, and runs with a terminal as standard
    output."""

    title = b"\x1b]0;X\x07AB"   # sets the terminal's title
    clear = b"C\x9b2J\x7f"       # C1 control sequence introducer, DEL
    external = b"E\x01\x80\x9f\xa0"

    def entry(self, name, params=0, des_length=None, externals=(b"SUB",)):
        des_length = des_length or 44 + 4 * params
        entry = (word(des_length) + word(1) + word(512) + word(8) + word(1) +
                 name.ljust(12, b"#") + word(0) * 6 + word(pack_date(1992, 10, 16)) +
                 word(pack_time(14, 30, 0)) + bytes([1, 0, 0, 0]) + word(params) +
                 (word(1) + word(2)) * params)
        entry = entry.ljust(des_length, b"\0") + code_words() + bytes(4)
        entry += word(len(externals))
        for external in externals:
            entry += external.ljust(12, b"#") + word(0) + word(1) + bytes(4)
        return entry + word(0)

    def on_a_terminal(self, args):
        master, slave = pty.openpty()
        try:
            tty.setraw(slave)
            p = self.start(args, stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.PIPE)
            os.close(slave)
            slave = None
            data = b""
            while True:
                try:
                    piece = os.read(master, 65536)
                except OSError:  # EIO: the terminal's last writer has closed it
                    break
                if not piece:
                    break
                data += piece
            return p.wait(timeout=20), data
        finally:
            os.close(master)
            if slave is not None:
                os.close(slave)


class terminal_text(terminal_run):
    """Bytes of names and file data that would act on a terminal (retitle it, move its cursor,
    clear it) are shown as '?' there; into a pipe or a file they stay exactly as they are."""

    def test_names_and_file_data_reach_a_terminal_with_their_control_bytes_as_question_marks(self):
        heading_name = "e\x1b[7m"
        self.write(heading_name + ".p22", self.entry(self.title) +
                   self.entry(self.clear, externals=(self.external, b"SUB")))
        self.write("many.p22", self.entry(self.title, params=31))
        self.write("long.p22", self.entry(self.clear, des_length=32001))
        # A parameter file names another that does not exist (its tokens come in lower case).
        self.write("job.txt", b"paramin-" + self.clear + b"\n")
        raw_texts = (self.title, self.clear, self.clear.lower(), self.external,
                     heading_name.upper().encode())
        for args in ([heading_name, "/a"], [heading_name, "/d"], [heading_name, "/p"],
                     ["many", "/p"], ["long"], ["paramin-job.txt"], [self.clear]):
            with self.subTest(args=args):
                piped = run(args, self.dir, stdin=subprocess.DEVNULL)
                status, shown = self.on_a_terminal(args)
                self.assertEqual(status, piped.returncode)
                # Into a pipe every byte stays as it is.
                self.assertTrue(any(text in piped.stdout for text in raw_texts[:3]))
                expected = piped.stdout
                for text in raw_texts:
                    expected = expected.replace(text, shown_on_a_terminal(text))
                self.assertNotEqual(expected, piped.stdout)
                self.assertEqual(shown, expected)


class terminal_text_of_the_second_command_line(terminal_run):
    """Every text output of the second command line shows the control bytes of names and paths as
    '?' on a terminal; into a pipe the cross-reference and the comparison write them \\xNN."""

    formula = b"=1+1"

    def control_bytes(self, data, layout):
        """The bytes of `data` that a terminal takes as controls, but those of the layout."""
        return [b for b in data if (b < 32 or 127 <= b < 160) and b not in layout]

    def test_names_and_paths_reach_a_terminal_with_their_control_bytes_as_question_marks(self):
        old = "o\x1b]0;T\x07\x9b.p22"
        new = "n\x1b[2J.p22"
        self.write(old, self.entry(self.title) + self.entry(self.formula, externals=(self.clear,)))
        self.write(new, self.entry(self.title, externals=(self.external,)) + self.entry(self.clear))
        lf, crlf, tab = b"\n", b"\r\n", b"\t\n"
        for args, layout in ((["--format=text", old], lf), (["--format=csv", old, new], crlf),
                             (["--format=tsv", old, new], tab), (["--xref", old, new], lf),
                             (["--diff", old, new], lf)):
            with self.subTest(args=args):
                piped = run(args, self.dir, stdin=subprocess.DEVNULL)
                status, shown = self.on_a_terminal(args)
                self.assertEqual(status, piped.returncode, piped.stderr)
                self.assertEqual(self.control_bytes(shown, layout), [], shown)
                # BEL, then U+009B as C2 9B (the report's heading has the name in capitals)
                self.assertIn(b"O?]0;T???.P22", shown.upper())
                self.assertIn(b"?]0;X?AB", shown)
                if args[0] in ("--xref", "--diff"):
                    # Off the terminal, the names and paths are written \xNN.
                    self.assertIn(b"o\\x1B]0;T\\x07\\xC2\\x9B.p22", piped.stdout)
                    self.assertEqual(self.control_bytes(piped.stdout, layout), [])
                else:
                    # The report, CSV and TSV go into a pipe exactly as they are.
                    self.assertIn(self.title, piped.stdout)
                    self.assertIn(old.encode().upper(), piped.stdout.upper())
                    expected = piped.stdout
                    # Names reach CSV and TSV as UTF-8, each byte the code point of its number.
                    as_utf8 = [text.decode("latin-1").encode() for text in
                               (self.title, self.clear, self.external)]
                    paths = [old.encode(), new.encode(), old.encode().upper()]
                    for text in paths + as_utf8:
                        expected = expected.replace(text, shown_on_a_terminal(text))
                    self.assertEqual(shown, expected)
                if args[0] == "--format=csv":
                    self.assertIn(b",\"'=1+1\",", shown)


def heading_of(listing):
    return next(line for line in listing.split(b"\r\n") if line.startswith(b"--   RIZIZAZI"))


class current_directory(in_temp_dir):
    """A current directory that the system cannot name: the heading shows the name as given, never
    a directory made up for it."""

    def test_a_current_directory_too_deep_to_name(self):
        home = os.getcwd()
        try:
            os.chdir(self.dir)
            for _ in range(24):  # 24 * 201 bytes: deeper than a path can be
                os.mkdir("d" * 200)
                os.chdir("d" * 200)
            with open("small.p22", "wb") as f:
                f.write(small_entry("ONE"))
            result = subprocess.run([binary, "small", "/q"], env=environment,
                                    capture_output=True, timeout=60)
        finally:
            os.chdir(home)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertTrue(heading_of(result.stdout).startswith(
            b"--   RIZIZAZI  of file: SMALL.P22   "), result.stdout)
        self.assertIn(module_line(1, "ONE", 52), result.stdout)

    def test_a_deleted_current_directory(self):
        self.write("small.p22", small_entry("ONE"))
        os.mkdir(self.path("gone"))
        result = subprocess.run(["sh", "-c", 'cd gone && rmdir ../gone && exec "$0" /q < "$1"',
                                 binary, self.path("small.p22")],
                                cwd=self.dir, env=environment, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertRegex(heading_of(result.stdout), rb"^--   RIZIZAZI  of file: +\d+-\d+-\d+ ")
        self.assertIn(module_line(1, "ONE", 52), result.stdout)


class dos_name_paths(in_temp_dir):
    """How a DOS name finds its file: the one the heading names, whatever links and case do."""

    def test_dot_dot_after_a_linked_folder_goes_back_to_the_folder_the_name_shows(self):
        self.write("small.p22", small_entry("HERE"))
        os.makedirs(self.path("lt/sub"))
        self.write("lt/small.p22", small_entry("THERE"))
        os.symlink("lt/sub", self.path("L"))
        result = run(["L\\..\\small", "/q"], self.dir)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertTrue(heading_of(result.stdout).startswith(
            b"--   RIZIZAZI  of file: " + os.path.realpath(self.dir).upper().encode() +
            b"/SMALL.P22   "), result.stdout)
        self.assertIn(module_line(1, "HERE", 52), result.stdout)

    def test_names_that_differ_only_in_case(self):
        # Each library holds one module named after the path it has here. Names on the command
        # line come in lower case, and ".P22" is put behind them.
        made = {}
        for path in ("Case.P22/", "case.p22", "sub/", "SUB/y.p22", "lib", "Lib/z.p22",
                     "deep/", "DEEP/in/", "Deep/IN/w.p22", "Two.p22", "TWO.p22", "three.p22",
                     "THREE.p22"):
            if path.endswith("/"):
                os.makedirs(self.path(path), exist_ok=True)
                continue
            os.makedirs(os.path.dirname(self.path(path)), exist_ok=True)
            name = "M%d" % len(made)
            made[path] = name
            self.write(path, small_entry(name))
        for args, opens, others in (
                (["CASE"], "case.p22", False),       # the folder Case.P22 is no library
                (["sub\\y"], "SUB/y.p22", False),   # sub holds no y: SUB is tried next
                (["lib\\z"], "Lib/z.p22", False),   # the file lib is no folder
                (["deep\\in\\w"], "Deep/IN/w.p22", False),  # DEEP/in holds no w
                (["two"], "TWO.p22", True),          # first in byte order, and not alone
                (["Three.p22"], "three.p22", False)):  # as written: no question
            with self.subTest(args=args):
                result = run(args + ["/q"], self.dir)
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertIn(module_line(1, made[opens], 52), result.stdout)
                if others:
                    self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                    self.assertIn(opens.encode(), result.stderr)
                    self.assertIn(b"case", result.stderr)
                else:
                    self.assertEqual(result.stderr, b"")
        # A device is a file for this: anything but a folder ends a name.
        result = run(["\\DEV\\NULL", "/q"], self.dir)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn(b"of file: /DEV/NULL ", result.stdout)


class long_command_line_names(in_temp_dir):
    """The long command line names a file as the system opened it: its heading, its messages, and
    the files its cross-reference counts."""

    def cli_heading(self, result):
        return next(line for line in result.stdout.split(b"\n") if line.startswith(b"--   RIZIZAZI"))

    def test_the_heading_names_the_file_that_was_opened(self):
        self.write("small.p22", small_entry("HERE"))
        os.makedirs(self.path("lt/sub"))
        self.write("lt/small.p22", small_entry("THERE"))
        os.symlink("lt/sub", self.path("L"))
        here = os.path.realpath(self.dir).upper().encode()
        for name, shown, module in (
                # The system takes ".." behind a link from where the link leads: the heading
                # keeps it.
                ("L/../small.p22", here + b"/L/../SMALL.P22", "THERE"),
                # Behind a real folder ".." folds, as do "." and doubled slashes.
                ("lt/sub/..//./small.p22", here + b"/LT/SMALL.P22", "THERE"),
                ("lt/../small.p22", here + b"/SMALL.P22", "HERE")):
            with self.subTest(name=name):
                result = run(["--format=text", name], self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(self.cli_heading(result).startswith(
                    b"--   RIZIZAZI  of file: " + shown + b"   "), result.stdout)
                self.assertIn(module.encode() + b" ", result.stdout)

    def test_a_current_directory_too_deep_to_name_shows_the_name_as_given(self):
        home = os.getcwd()
        try:
            os.chdir(self.dir)
            for _ in range(24):  # 24 * 201 bytes: deeper than a path can be
                os.mkdir("d" * 200)
                os.chdir("d" * 200)
            with open("small.p22", "wb") as f:
                f.write(small_entry("ONE"))
            result = subprocess.run([binary, "--format=text", "small.p22"], env=environment,
                                    capture_output=True, timeout=60)
        finally:
            os.chdir(home)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(self.cli_heading(result).startswith(
            b"--   RIZIZAZI  of file: SMALL.P22   "), result.stdout)

    def test_a_missing_file_is_named_once_in_its_message(self):
        name = "caf\u00e9.p22"
        result = run([b"--format=json", name.encode()], self.dir)
        self.assertEqual(result.returncode, 2)
        error = json.loads(result.stdout)["files"][0]["error"]
        self.assertEqual(error["message"], "*** File does not exist: " + name)

    def test_a_name_too_long_says_so(self):
        result = run(["--format=json", "n" * 5000 + ".p22"], self.dir)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr[-200:])
        self.assertTrue(result.stderr.endswith(b": the name is too long\n"), result.stderr[-200:])

    def test_the_cross_reference_counts_the_files_it_read_and_names_the_others(self):
        self.write("two.p22", small_entry("TWO"))
        result = run(["--xref", "missing.p22", "two.p22", "gone.p22"], self.dir)
        self.assertEqual(result.returncode, 2)
        lines = result.stdout.split(b"\n")
        self.assertTrue(lines[0].startswith(b"Cross-reference of 1 file: 1 module"), lines[0])
        self.assertEqual(lines[1], b"Not opened: missing.p22, gone.p22")


class fifo(in_temp_dir):
    """A library or a parameter file that is a FIFO."""

    def test_a_break_while_the_open_waits_for_a_writer(self):
        os.mkfifo(self.path("lib.p22"))
        os.mkfifo(self.path("job.txt"))
        for args in (["lib"], ["lib.p22", "/a"], ["paramin-job.txt"]):
            with self.subTest(args=args):
                p = self.start(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
                wait_until_breaks_are_taken(p)
                time.sleep(0.3)
                self.assertIsNone(p.poll(), "the open waits for a writer")
                p.send_signal(signal.SIGINT)
                self.assertEqual(p.wait(timeout=20), 255)
                self.assertEqual(p.stdout.read(), b"")
                self.assertEqual(p.stderr.read(), b"")

    def test_a_quick_writer_is_read_through_the_open_that_found_the_fifo(self):
        # The writer writes all and goes before the program could open the FIFO a second time.
        data = small_entry("ONE") + small_entry("TWO")
        os.mkfifo(self.path("lib.p22"))
        for args in (["lib.p22", "/q"], ["lib"]):
            with self.subTest(args=args):
                p = self.start(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
                with open(self.path("lib.p22"), "wb") as writer:
                    writer.write(data)
                try:
                    output, errors = p.communicate(timeout=10)
                except subprocess.TimeoutExpired:
                    self.fail("the program waits for a second writer")
                self.assertEqual(p.returncode, 0, output)
                self.assertEqual(errors, b"")
                self.assertIn(module_line(1, "ONE", 52) + module_line(2, "TWO", 52), output)


class terminal_signals(in_temp_dir):
    """Signals that end or stop the program while a pause has the terminal raw: the terminal's
    modes are put back first, then the signal has its usual effect."""

    def setUp(self):
        super().setUp()
        self.write("five.p22", b"".join(small_entry("E%d" % i) for i in range(1, 6)))
        self.master, self.slave = pty.openpty()
        self.before = termios.tcgetattr(self.slave)

    def tearDown(self):
        super().tearDown()
        os.close(self.master)
        os.close(self.slave)

    def start_pause(self):
        termios.tcsetattr(self.slave, termios.TCSANOW, self.before)
        # A process group of its own in this session, so that a stop is not discarded.
        p = self.start(["five.p22", "/t"], stdin=self.slave, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, process_group=0,
                       preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
        have = self.read_until(p.stdout.fileno(), prompt)
        self.wait_for_modes(lambda lflag: not lflag & termios.ICANON, "raw")
        return p, have

    def wait_for_modes(self, wanted, what):
        deadline = time.monotonic() + 10
        while not wanted(termios.tcgetattr(self.slave)[3]):
            self.assertLess(time.monotonic(), deadline, "the terminal never became " + what)
            time.sleep(0.01)

    def state_of(self, p):
        with open("/proc/%d/stat" % p.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def test_a_signal_that_ends_the_program_restores_the_terminal_first(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=number):
                p, _ = self.start_pause()
                p.send_signal(number)
                self.assertEqual(p.wait(timeout=20), -number)
                self.assertEqual(termios.tcgetattr(self.slave)[3], self.before[3])

    def test_a_stop_restores_the_terminal_and_going_on_takes_it_raw_again(self):
        if not os.path.exists("/proc/self/stat"):
            self.skipTest("no /proc to see a stopped process")
        p, have = self.start_pause()
        p.send_signal(signal.SIGTSTP)
        deadline = time.monotonic() + 10
        while self.state_of(p) != "T":
            self.assertLess(time.monotonic(), deadline, "the process never stopped")
            time.sleep(0.01)
        self.assertEqual(termios.tcgetattr(self.slave)[3], self.before[3])
        p.send_signal(signal.SIGCONT)
        self.wait_for_modes(lambda lflag: not lflag & termios.ICANON, "raw again")
        os.write(self.master, b"x")
        self.read_until(p.stdout.fileno(), prompt, have, count=2)
        p.send_signal(signal.SIGINT)
        self.assertEqual(p.wait(timeout=20), 255)
        self.assertEqual(termios.tcgetattr(self.slave)[3], self.before[3])


class cut_while_mapped(in_temp_dir):
    """A library of more than two mebibytes is read in place; another program cuts it meanwhile."""

    def test_a_library_cut_during_a_pause_ends_as_a_cut_file_never_in_a_signal(self):
        code_length = 4999 * 512 + 512
        big = (descriptor("BIG", 5000, 512, 512) + code_words() + bytes(code_length - 4) +
               word(0) + word(0))
        library = small_entry("ONE") + big + small_entry("THREE")
        # Cut behind the second entry's descriptor: the walk then skips its code area to a place
        # the file no longer reaches, and reads past the end (100). Cut inside that descriptor:
        # the rest of it reads as zeros, and the read fault (30) says the listing is not the file.
        for cut, status in ((2000, 100), (60, 30)):
            with self.subTest(cut=cut):
                self.write("big.p22", library)
                p = self.start(["big.p22", "/t"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
                have = self.read_until(p.stdout.fileno(), prompt)
                self.assertIn(module_line(1, "ONE", 52), have)
                os.truncate(self.path("big.p22"), cut)
                p.stdin.write(b"xxxx")
                p.stdin.close()
                output = have + self.read_rest(p.stdout.fileno())
                self.assertEqual(p.wait(timeout=20), status, output[-400:])
                self.assertNotIn(module_line(3, "THREE", 52), output)


class files(in_temp_dir):
    """Libraries the host cannot give as files."""

    def test_standard_input_named_twice_is_a_usage_error_before_anything_is_read(self):
        self.write("demo.p22", small_entry("M"))
        for args in (["--diff", "-", "-"], ["--xref", "-", "demo.p22", "-"],
                     ["--format=csv", "-", "-"]):
            with self.subTest(args=args):
                with open(self.path("demo.p22"), "rb") as source:
                    result = run(args, self.dir, stdin=source)
                    # Nothing of standard input was taken.
                    self.assertEqual(source.tell(), 0)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                self.assertIn(b"standard input ('-') can be named only once", result.stderr)

    def test_a_directory_is_no_library_file(self):
        os.mkdir(self.path("sub.p22"))
        os.mkdir(self.path("params"))
        for args, stdin, text in (
                (["sub.p22"], None, b"*** File does not exist: sub.p22\r\n"),
                (["sub"], None, b"*** File does not exist: sub\r\n"),
                (["/a"], "sub.p22", b"*** File does not exist: \r\n"),
                (["paramin-params"], None, b"!!  Paramin file params  not found.\r\n")):
            with self.subTest(args=args, stdin=stdin):
                # os.open, not open: Python refuses to open a directory as a file.
                source = os.open(self.path(stdin) if stdin else os.devnull, os.O_RDONLY)
                try:
                    result = run(args, self.dir, stdin=source)
                finally:
                    os.close(source)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, text)
                self.assertEqual(result.stderr, b"")

    def test_a_file_without_read_permission_is_not_found(self):
        self.write("locked.p22", small_entry("LOCKED"))
        self.write("locked.txt", b"locked.p22 /a")
        os.chmod(self.path("locked.p22"), 0)
        os.chmod(self.path("locked.txt"), 0)
        prefix = without_root(self)
        for args, text in ((["locked.p22"], b"*** File does not exist: locked.p22\r\n"),
                           (["locked"], b"*** File does not exist: locked\r\n"),
                           (["paramin-locked.txt"], b"!!  Paramin file locked.txt  not found.\r\n")):
            with self.subTest(args=args):
                result = subprocess.run(prefix + [binary] + args, cwd=self.dir, env=environment,
                                        capture_output=True, timeout=60)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, text)
                self.assertEqual(result.stderr, b"")


class folders(in_temp_dir):
    """A folder walk that meets a folder it may not read."""

    def test_an_unreadable_folder_is_one_error_and_the_run_goes_on(self):
        os.makedirs(self.path("est/open"))
        os.makedirs(self.path("est/shut"))
        self.write("est/open/a.p22", small_entry("OPEN"))
        self.write("est/shut/b.p22", small_entry("SHUT"))
        os.chmod(self.path("est/shut"), 0)
        prefix = without_root(self)
        said = b"rizizazi: est/shut: the folder cannot be read: "
        for fmt in ("jsonl", "json", "csv", "text"):
            with self.subTest(format=fmt):
                result = subprocess.run(prefix + [binary, "-r", "--format=" + fmt, "est"],
                                        cwd=self.dir, capture_output=True, timeout=60)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.startswith(said), result.stderr)
                self.assertEqual(result.stderr.count(b"\n"), 1)
                self.assertIn(b"OPEN", result.stdout)
                if fmt == "jsonl":
                    lines = [json.loads(line) for line in result.stdout.splitlines()]
                    self.assertEqual([(r["record"], r["path"]) for r in lines[:-1]],
                                     [("file", "est/open/a.p22"), ("module", "est/open/a.p22"),
                                      ("file", "est/shut"),
                                      ("error", "est/shut")])
                    self.assertEqual((lines[-1]["record"], lines[-1]["files"],
                                      lines[-1]["complete"]), ("end", 2, False))
        result = subprocess.run(prefix + [binary, "-r", "--xref", "est"], cwd=self.dir,
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.startswith(said), result.stderr)
        self.assertNotIn(b"est/shut", result.stdout)
        os.chmod(self.path("est/shut"), 0o755)


class progress(in_temp_dir):
    """The progress line on standard error: on a terminal of its own, forced or turned off."""

    def setUp(self):
        super().setUp()
        for name in ("a.p22", "b.p22", "c.p22"):
            self.write(name, small_entry(name[0].upper() + "MOD"))

    def on_terminal(self, args, stdout_too=False):
        """Runs with standard error on a pseudo-terminal; gives the status, standard output (None
        when it went to the terminal too) and what the terminal showed."""
        leader, follower = pty.openpty()
        try:
            p = subprocess.Popen([binary] + args, cwd=self.dir, stdin=subprocess.DEVNULL,
                                 stdout=follower if stdout_too else subprocess.PIPE,
                                 stderr=follower)
            os.close(follower)
            follower = None
            output = None if stdout_too else p.stdout.read()
            shown = b""
            while True:
                try:
                    chunk = os.read(leader, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
            p.wait(timeout=60)
            if p.stdout:
                p.stdout.close()
            return p.returncode, output, shown
        finally:
            os.close(leader)
            if follower is not None:
                os.close(follower)

    def test_the_line_is_drawn_and_cleared_on_a_terminal_of_its_own(self):
        args = ["-fjsonl", "a.p22", "missing.p22", "b.p22", "c.p22"]
        plain = run(["--no-progress"] + args, self.dir)
        status, output, shown = self.on_terminal(args)
        self.assertEqual(status, 2)
        self.assertEqual(output, plain.stdout)
        self.assertTrue(shown.startswith(b"\rrizizazi: 0/4 files, "), shown)
        self.assertIn(b" left", shown)
        # The message is said on a line of its own, the progress blanked before it.
        self.assertRegex(shown, rb"\r +\rrizizazi: missing.p22: no such file\r\n\rrizizazi: 1/4")
        # Blanked at the end: the last bytes are blanks between carriage returns.
        self.assertRegex(shown, rb"\r +\r$")
        for jobs in (["-j1"], ["-j3"]):
            with self.subTest(jobs=jobs):
                status, output, shown = self.on_terminal(jobs + args)
                self.assertEqual(output, plain.stdout)
                self.assertIn(b"files, ", shown)

    def test_no_line_where_it_does_not_belong(self):
        args = ["-fjsonl", "a.p22", "b.p22"]
        cases = (
            (["--no-progress"] + args, False),     # turned off
            (["-fjsonl", "a.p22"], False),         # one file
        )
        for arguments, stdout_too in cases + ((args, True),):  # the same terminal as the output
            with self.subTest(arguments=arguments, stdout_too=stdout_too):
                status, output, shown = self.on_terminal(arguments, stdout_too)
                self.assertEqual(status, 0)
                self.assertNotIn(b"files, ", shown)
        # Standard error a file or a pipe: no line unless --progress forces it.
        with open(self.path("errors"), "wb") as errors:
            result = subprocess.run([binary] + args, cwd=self.dir, stdout=subprocess.PIPE,
                                    stderr=errors, timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(open(self.path("errors"), "rb").read(), b"")
        result = run(args, self.dir)
        self.assertEqual(result.stderr, b"")
        result = run(["--progress"] + args, self.dir)
        self.assertTrue(result.stderr.startswith(b"\rrizizazi: 0/2 files, "), result.stderr)
        self.assertNotIn(b"files, ", result.stdout)


def without_root(test):
    """What runs a command as user nobody where the test runs as root (whom no permission stops),
    else nothing; skips the test where nobody cannot be used."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if not setpriv or not nobody_can_run():
        test.skipTest("running as root, and user nobody cannot be used to drop the right")
    return [setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def nobody_can_run():
    try:
        result = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                 binary, "HELP"], capture_output=True, timeout=30)
    except OSError:
        return False
    return result.returncode == 1


class large_file(in_temp_dir):
    """A sparse library of 2 GiB + 1 byte, whose last entry reaches past the 2 GiB position."""

    size = 2 ** 31 + 1

    def write_sparse(self, name, pieces, size):
        with open(self.path(name), "wb") as f:
            for offset, data in pieces:
                f.seek(offset)
                f.write(data)
            f.truncate(size)
        if os.stat(self.path(name)).st_blocks * 512 > 64 * 1024 * 1024:
            self.skipTest("the file system does not keep the file sparse")

    def far_entry(self, start, externals_length):
        """The entry from `start` to the end of the file: its code area fills the gap to its
        externals section (none in an image), on 65535-byte pages."""
        code_length = self.size - start - 44 - externals_length
        pages, pagesize = 32769, 65535
        last = code_length - (pages - 1) * pagesize
        self.assertTrue(4 <= last <= 65535)
        return descriptor("FARAWAY", pages, pagesize, last) + code_words(), 44 + code_length

    def test_a_library_walk_reads_its_last_word_across_2_gib(self):
        near = small_entry("NEAR", uses=2)
        externals = word(1) + b"FAR#########" + word(0) + word(7) + bytes(28) + word(0)
        far, far_size = self.far_entry(len(near), len(externals))
        # The externals section ends the file: its last word takes the bytes at 2 GiB - 1 and 2 GiB.
        self.write_sparse("huge.p22", [(0, near + far), (self.size - len(externals), externals)],
                          self.size)
        for option in ("/l", "/a", "/p", "/c"):
            with self.subTest(option=option):
                result = run(["huge.p22", option], self.dir)
                self.assertEqual(result.returncode, 0, result.stdout[-500:])
                self.assertTrue(result.stdout.endswith(end_of_job))
                if option in ("/l", "/a", "/p"):
                    self.assertIn(module_line(1, "NEAR", 52), result.stdout)
                    self.assertIn(module_line(2, "FARAWAY", far_size), result.stdout)
                if option == "/a":
                    self.assertIn(b"\r\n               FAR  external called   7 time(s)\r\n",
                                  result.stdout)
        # One byte short, that word is cut: the read past the end is reported.
        os.truncate(self.path("huge.p22"), self.size - 1)
        result = run(["huge.p22"], self.dir)
        self.assertEqual(result.returncode, 100)
        self.assertIn(b"*** Runtime error ( 100): Read past end of file", result.stdout)

    def test_an_image_walk_skips_to_the_end_past_2_gib(self):
        near = small_entry("NEAR", image=True)
        far, far_size = self.far_entry(len(near), 0)
        self.write_sparse("huge.b22", [(0, near + far)], self.size)
        result = run(["huge", "/i"], self.dir)
        self.assertEqual(result.returncode, 0, result.stdout[-500:])
        self.assertIn(module_line(1, "NEAR", 52) + module_line(2, "FARAWAY", far_size),
                      result.stdout)
        self.assertTrue(result.stdout.endswith(end_of_job))
        # One byte short, the skip over the code area would leave the file: exit 100, no report.
        os.truncate(self.path("huge.b22"), self.size - 1)
        result = run(["huge", "/i"], self.dir)
        self.assertEqual(result.returncode, 100)
        self.assertNotIn(b"Runtime error", result.stdout)
        self.assertTrue(result.stdout.endswith(module_line(2, "FARAWAY", far_size)))


def run_groups():
    """Runs the groups named after the binary; 77 where every test that ran was skipped."""
    program = unittest.main(module="__main__", argv=[sys.argv[0]] + sys.argv[2:], exit=False,
                            verbosity=2)
    outcome = program.result
    ran = outcome.testsRun
    if not outcome.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if ran and len(outcome.skipped) == ran else 0)


if __name__ == "__main__":
    run_groups()
