#!/usr/bin/env python3
"""--output=FILE as a real process: the exit status of each command with its output in a file, the
file's mode (the old file's, or the umask's), a break or a signal while a read waits or as the run
ends, writes and spills that fail as on a full disk, and runs short of threads or memory. Each
leaves either the whole new file or the old one, and never a temporary beside it; a temporary that a
killed run left goes with the next run. A replaced database goes with its old journal and WAL, and
a reader of the old one keeps its data. The syncs, seen through strace.

Usage: output_file_test.py RIZIZAZI [GROUP...]
RIZIZAZI_FAILING_ALLOCATION_BUILD names the tool built with an allocator that fails from the N-th
request on; RIZIZAZI_SANITIZED says the tool cannot run under an address-space limit."""
import os
import pwd
import random
import resource
import shutil
import signal
import sqlite3
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

RIZIZAZI = os.path.abspath(sys.argv[1])
ENVIRONMENT = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C"}
# A sanitizer build checks for leaks at its end from a thread of its own, which neither a tracer
# nor a limit of one process lets it have: those runs go without the check, the others keep it.
UNCHECKED_FOR_LEAKS = dict(ENVIRONMENT, ASAN_OPTIONS="detect_leaks=0")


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


def no_core():
    """A signal whose default action dumps core leaves none in the test's folder."""
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
def remove(path):
    shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)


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

    def run_here(self, *arguments, env=ENVIRONMENT, **options):
        return subprocess.run([RIZIZAZI, *arguments], cwd=self.folder.name, capture_output=True,
                              env=env, timeout=120, **options)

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

    def test_a_replaced_file_keeps_its_mode_and_a_new_one_gets_the_umasks(self):
        # (umask, the old file's mode or none, the mode after the run)
        cases = [(0o022, None, 0o644), (0o027, None, 0o640), (0o077, None, 0o600), (0, None, 0o666),
                 (0o022, 0o600, 0o600), (0, 0o600, 0o600), (0o022, 0o400, 0o400),
                 (0o077, 0o664, 0o664)]
        for arguments in (["--xref"], ["--format=sqlite"]):
            for umask, old, mode in cases:
                with self.subTest(arguments=arguments, umask=oct(umask), old=old):
                    if os.path.exists(self.path("out")):
                        os.remove(self.path("out"))
                    if old is not None:
                        self.write("out", b"old")
                        os.chmod(self.path("out"), old)
                    done = self.run_here(*arguments, "-o", "out", "few.p22",
                                         preexec_fn=lambda: os.umask(umask))
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(stat.S_IMODE(os.stat(self.path("out")).st_mode), mode)
                    self.expect_only("many.p22", "few.p22", "out")

    def test_a_replaced_folder_of_tables_keeps_its_mode(self):
        os.mkdir(self.path("tables"), 0o700)
        os.chmod(self.path("tables"), 0o710)
        done = self.run_here("--format=tables", "-o", "tables", "few.p22",
                             preexec_fn=lambda: os.umask(0o022))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("tables")).st_mode), 0o710)

    def test_a_name_as_long_as_the_folder_takes(self):
        """The temporary's own name fits where the target's does; one byte more is the system's
        error, said in one line."""
        longest = os.pathconf(self.folder.name, "PC_NAME_MAX")
        for arguments in (["--format=json"], ["--format=sqlite"], ["--format=tables"]):
            for length in (longest - 15, longest - 1, longest):
                name = "n" * length
                with self.subTest(arguments=arguments, length=length):
                    plain = self.run_here("--format=json", "few.p22")
                    done = self.run_here(*arguments, "-o", name, "few.p22")
                    self.assertEqual(done.returncode, 0, done.stderr)
                    if arguments == ["--format=json"]:
                        self.assertEqual(self.read(name), plain.stdout)
                    self.expect_only("many.p22", "few.p22", name)
                    remove(self.path(name))
            with self.subTest(arguments=arguments, length=longest + 1):
                done = self.run_here(*arguments, "-o", "n" * (longest + 1), "few.p22")
                self.assertEqual(done.returncode, 2)
                self.assertIn(b"File name too long", done.stderr)
                self.expect_only("many.p22", "few.p22")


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
        # SIGXFSZ keeps its default action (an end with a core): the program itself takes the
        # write past the limit as a write that fails (EFBIG).
        limit = lambda: (no_core(), resource.setrlimit(resource.RLIMIT_FSIZE, (16384, 16384)))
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
        for format in ("--format=sqlite", "--format=tables"):
            with self.subTest(format=format):
                done = self.run_here("-o", "out", format, "many.p22", preexec_fn=limit)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertTrue(done.stderr.startswith(b"rizizazi: out: "), done.stderr)
                self.assertEqual(done.stderr.count(b"\n"), 1, done.stderr)
                self.assertEqual(self.read("out"), b"old")
                self.expect_only("many.p22", "few.p22", "out")

    def test_a_part_that_cannot_be_held_aside(self):
        # The output of a file read ahead of its turn goes past what is held in memory into a
        # temporary file, which cannot be made: the run ends there with status 2, the document
        # is never closed, and the old file stays.
        self.write("big.p22", many_modules(30000))
        folder = dict(ENVIRONMENT, TMPDIR=self.path("none"))
        for format in ("--format=json", "--format=csv", "--mode=detail", "--format=jsonl"):
            with self.subTest(format=format):
                self.write("out", b"old")
                done = subprocess.run([RIZIZAZI, "-j3", format, "-o", "out", "few.p22", "big.p22",
                                       "big.p22", "few.p22"], cwd=self.folder.name,
                                      capture_output=True, env=folder, timeout=120)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(b"rizizazi: a temporary file for the output: ", done.stderr)
                self.assertEqual(self.read("out"), b"old")
                self.expect_only("many.p22", "few.p22", "big.p22", "out")


class signals(in_folder):
    """SIGTERM, SIGHUP, SIGQUIT and SIGPIPE while a run writes an output file: the temporary is
    removed, the old file kept, and the process ends by the signal; without an output file each
    keeps its default action."""

    def start(self, arguments, stdin):
        p = subprocess.Popen([RIZIZAZI, *arguments], cwd=self.folder.name, stdin=stdin,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENVIRONMENT,
                             preexec_fn=no_core)
        # A run that a failed check left waiting does not outlive the test.
        self.addCleanup(lambda: p.poll() is None and (p.kill(), p.wait()))
        return p

    def wait_for_names(self, count):
        deadline = time.monotonic() + 10
        while len(os.listdir(self.folder.name)) < count and time.monotonic() < deadline:
            time.sleep(0.02)
        return len(os.listdir(self.folder.name))

    def test_a_signal_while_a_read_waits(self):
        os.mkfifo(self.path("fifo"))
        library = many_modules(3)
        # The target, what the folder holds before, and whether a read waits on standard input
        # (else on the FIFO, which no writer opens, in a job of its own).
        cases = [(["--format=jsonl"], "out", True), (["--format=sqlite"], "out", True),
                 (["--format=tables"], "tables", True), (["-j2", "-fcsv"], "out", False),
                 (["--xref", "-fhtml"], "out", False)]
        for arguments, target, from_input in cases:
            for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE):
                with self.subTest(arguments=arguments, signal=number):
                    before = ["many.p22", "few.p22", "fifo"]
                    if os.path.exists(self.path("out")):
                        os.unlink(self.path("out"))
                    if target == "out":
                        self.write("out", b"old")
                        before.append("out")
                    files = ["few.p22", "-" if from_input else "fifo"]
                    p = self.start(["-o", target, *arguments, *files],
                                   subprocess.PIPE if from_input else subprocess.DEVNULL)
                    if from_input:
                        p.stdin.write(library[:70])  # the read waits inside the first entry
                        p.stdin.flush()
                    # The temporary is there while the run waits.
                    self.assertEqual(self.wait_for_names(len(before) + 1), len(before) + 1)
                    time.sleep(0.2)
                    p.send_signal(number)
                    self.assertEqual(p.wait(timeout=20), -number)
                    self.assertEqual(p.stdout.read(), b"")
                    self.assertEqual(p.stderr.read(), b"")
                    for stream in (p.stdin, p.stdout, p.stderr):
                        if stream:
                            stream.close()
                    if target == "out":
                        self.assertEqual(self.read("out"), b"old")
                    self.expect_only(*before)

    def test_without_an_output_file_a_signal_keeps_its_default_action(self):
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number):
                p = self.start(["--format=jsonl", "few.p22", "-"], subprocess.PIPE)
                p.stdin.write(many_modules(3)[:70])
                p.stdin.flush()
                time.sleep(0.3)
                p.send_signal(number)
                self.assertEqual(p.wait(timeout=20), -number)
                for stream in (p.stdin, p.stdout, p.stderr):
                    stream.close()

    def test_a_signal_as_the_database_is_finished(self):
        # A signal at any moment of the run, the final index build and the rename included: the
        # run ends by it (or with 255 for SIGINT) and the old file is there, or it ends with 0
        # and the new database is there whole; never a status that says the run was cut with the
        # new file in place.
        self.write("big.p22", many_modules(20000))
        started = time.monotonic()
        done = self.run_here("--format=sqlite", "-o", "out", "big.p22", "big.p22")
        self.assertEqual(done.returncode, 0, done.stderr)
        length = time.monotonic() - started
        chooser = random.Random(31)
        cut = 0
        for run in range(24):
            number = (signal.SIGINT, signal.SIGTERM)[run % 2]
            with self.subTest(run=run, signal=number):
                self.write("out", b"old")
                p = self.start(["--format=sqlite", "-o", "out", "big.p22", "big.p22"],
                               subprocess.DEVNULL)
                time.sleep(length * chooser.uniform(0.3, 1.2))
                p.send_signal(number)
                status = p.wait(timeout=60)
                p.stdout.close()
                p.stderr.close()
                if status == 0:
                    with sqlite3.connect("file:%s?mode=ro" % self.path("out"), uri=True) as db:
                        self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok")
                else:
                    cut += 1
                    self.assertEqual(status, 255 if number == signal.SIGINT else -number)
                    self.assertEqual(self.read("out"), b"old")
                self.expect_only("many.p22", "few.p22", "big.p22", "out")
        self.assertGreater(cut, 0, "no signal came before the run ended")


def as_unprivileged(limits):
    """A preexec function that sets `limits` and, when run as root, becomes nobody: a limit on the
    number of processes does not hold for root. None where neither can be done."""
    def set_limits():
        for which, value in limits:
            resource.setrlimit(which, (value, value))
    if os.geteuid() != 0:
        return set_limits
    try:
        nobody = pwd.getpwnam("nobody")
    except KeyError:
        return None

    def become_nobody():
        set_limits()
        os.setgroups([])
        os.setgid(nobody.pw_gid)
        os.setuid(nobody.pw_uid)
    return become_nobody


class limits(in_folder):
    """A run short of threads reads its files with fewer jobs, down to one; a run short of memory
    ends with one line and status 2, never an abort, and leaves the old file."""

    def setUp(self):
        super().setUp()
        # nobody must be able to write the temporary beside the target.
        os.chmod(self.folder.name, 0o777)

    def test_no_thread_to_be_had(self):
        preexec = as_unprivileged([(resource.RLIMIT_NPROC, 1)])
        if preexec is None:
            self.skipTest("no unprivileged user to run as")
        files = ["few.p22", "many.p22", "missing.p22", "few.p22"]
        for format in ("--format=jsonl", "--format=text"):
            with self.subTest(format=format):
                one = self.run_here("-j1", format, *files)
                self.write("out", b"old")
                os.chmod(self.path("out"), 0o666)
                done = self.run_here("-j4", "-o", "out", format, *files, preexec_fn=preexec,
                                     env=UNCHECKED_FOR_LEAKS)
                self.assertEqual(done.returncode, one.returncode, done.stderr)
                self.assertEqual(done.stderr, one.stderr)
                self.assertEqual(self.read("out"), one.stdout)
                self.expect_only("many.p22", "few.p22", "out")

    def expect_out_of_memory_or_whole(self, done, whole):
        """The run ended whole, or as out of memory with the old file; never by a signal."""
        self.assertGreaterEqual(done.returncode, 0, done.stderr[-300:])
        if done.returncode == 0:
            self.assertEqual(self.read("out"), whole)
            return False
        self.assertEqual(done.returncode, 2, done.stderr[-300:])
        self.assertTrue(done.stderr.endswith(b"rizizazi: out of memory\n"), done.stderr[-300:])
        self.assertEqual(self.read("out"), b"old")
        self.expect_only(*self.libraries, "many.p22", "few.p22", "out")
        return True

    def make_libraries(self, count, modules):
        self.libraries = ["b%d.p22" % i for i in range(1, count + 1)]
        data = many_modules(modules)
        for name in self.libraries:
            self.write(name, data)

    def test_memory_that_runs_out_in_a_job(self):
        build = os.environ.get("RIZIZAZI_FAILING_ALLOCATION_BUILD")
        if not build:
            self.skipTest("RIZIZAZI_FAILING_ALLOCATION_BUILD names no build with a failing allocator")
        self.make_libraries(4, 300)
        arguments = ["-j4", "--mode=detail", "-o", "out", *self.libraries]
        whole = self.run_here("--mode=detail", *self.libraries).stdout
        ran_out = 0
        first = 1
        while True:
            self.write("out", b"old")
            done = subprocess.run([os.path.abspath(build), *arguments], cwd=self.folder.name,
                                  capture_output=True, timeout=120,
                                  env=dict(ENVIRONMENT, RIZIZAZI_FAIL_ALLOCATION=str(first)))
            with self.subTest(first=first):
                if not self.expect_out_of_memory_or_whole(done, whole):
                    break
                ran_out += 1
            first += 1 + first // 32
        self.assertGreater(ran_out, 10)

    @unittest.skipIf(os.environ.get("RIZIZAZI_SANITIZED"),
                     "a build with sanitizers needs more address space than any limit here")
    def test_an_address_space_limit(self):
        # Four libraries of 2.9 MB, whose reports are held aside while the first is written.
        self.make_libraries(4, 30000)
        arguments = ["-j4", "--mode=detail", "-o", "out", *self.libraries]
        whole = self.run_here("-j1", "--mode=detail", *self.libraries).stdout
        ran_out = 0
        # Under the smaller limits no thread can be made (the files are read in turn, in little
        # memory); under the middle ones the jobs and what they hold aside run out.
        for mib in (4, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256):
            self.write("out", b"old")
            limit = lambda: (no_core(), resource.setrlimit(resource.RLIMIT_AS,
                                                          (mib << 20, mib << 20)))
            done = self.run_here(*arguments, preexec_fn=limit)
            if done.returncode == 127 and b"error while loading shared libraries" in done.stderr:
                continue  # the program could not even be loaded
            with self.subTest(mib=mib):
                ran_out += self.expect_out_of_memory_or_whole(done, whole)
        self.assertGreater(ran_out, 0, "no limit made the run run out of memory")


def sqlite_built():
    """Whether this build writes databases (the Windows build does not)."""
    with tempfile.TemporaryDirectory() as folder:
        done = subprocess.run([RIZIZAZI, "--format=sqlite", "-o", os.path.join(folder, "t.db"),
                               "-"], input=b"", capture_output=True, env=ENVIRONMENT)
        return b"no SQLite" not in done.stderr


class replaced_database(in_folder):
    """A database replaced by --format=sqlite: the new one opens whole whatever the old one left
    beside it, and whoever holds the old one open keeps reading it whole."""

    def setUp(self):
        super().setUp()
        if not sqlite_built():
            self.skipTest("this build writes no database")

    def expect_new_catalog(self, name):
        with sqlite3.connect(self.path(name)) as db:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
            self.assertEqual(db.execute("SELECT count(*) FROM modules").fetchone(), (3,))
            self.assertEqual(db.execute("SELECT count(*) FROM sqlite_master WHERE name = 'old'")
                             .fetchone(), (0,))
        db.close()

    def test_a_hot_journal_left_by_a_writer_that_died(self):
        for journal_mode in ("DELETE", "PERSIST", "TRUNCATE"):
            with self.subTest(journal_mode=journal_mode):
                target = self.path("cat.db")
                pid = os.fork()
                if pid == 0:  # a writer that dies inside a transaction it has partly written
                    try:
                        db = sqlite3.connect(target, isolation_level=None)
                        db.execute("PRAGMA journal_mode=" + journal_mode)
                        db.execute("CREATE TABLE old(x TEXT)")
                        db.execute("BEGIN")
                        db.executemany("INSERT INTO old VALUES (?)", [("a" * 300,)] * 3000)
                        db.execute("COMMIT")
                        db.execute("PRAGMA cache_size=2")
                        db.execute("BEGIN")  # the schema's page is in the journal too
                        db.execute("CREATE TABLE later(x)")
                        db.execute("UPDATE old SET x = 'b' || x")
                    finally:
                        os._exit(0)
                os.waitpid(pid, 0)
                self.assertGreater(os.path.getsize(target + "-journal"), 0)
                # A second name for the old file, as a program that holds it open sees it.
                os.link(target, self.path("held.db"))
                done = self.run_here("--format=sqlite", "-o", "cat.db", "few.p22")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, b"")
                self.expect_only("many.p22", "few.p22", "cat.db", "held.db")
                self.expect_new_catalog("cat.db")
                with sqlite3.connect(self.path("held.db")) as old:
                    self.assertEqual(old.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
                    self.assertEqual(old.execute("SELECT count(*), min(x), max(x) FROM old")
                                     .fetchone(), (3000, "a" * 300, "a" * 300))
                old.close()
                for name in ("cat.db", "held.db", "held.db-journal"):
                    if os.path.exists(self.path(name)):
                        os.remove(self.path(name))

    def test_a_reader_in_wal_mode_that_holds_the_old_file(self):
        reader = sqlite3.connect(self.path("cat.db"), isolation_level=None)
        reader.execute("PRAGMA journal_mode=WAL")
        reader.execute("PRAGMA wal_autocheckpoint=0")
        reader.execute("CREATE TABLE old(x INTEGER)")
        reader.execute("BEGIN")
        reader.executemany("INSERT INTO old VALUES (?)", [(i,) for i in range(5000)])
        reader.execute("COMMIT")
        self.assertGreater(os.path.getsize(self.path("cat.db-wal")), 0)
        done = self.run_here("--format=sqlite", "-o", "cat.db", "few.p22")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.expect_only("many.p22", "few.p22", "cat.db")
        self.expect_new_catalog("cat.db")
        # The reader goes on with the old data, whole.
        self.assertEqual(reader.execute("SELECT count(*), sum(x) FROM old").fetchone(),
                         (5000, sum(range(5000))))
        self.assertEqual(reader.execute("PRAGMA integrity_check").fetchall(), [("ok",)])
        reader.close()
        # Its close leaves nothing beside the new file.
        self.expect_only("many.p22", "few.p22", "cat.db")
        self.expect_new_catalog("cat.db")

    @unittest.skipUnless(shutil.which("strace"), "no strace")
    def test_sqlites_own_temporaries_are_made_beside_the_database(self):
        """The sort of an index build larger than SQLite's cache spills to files beside the
        database, on the disk it fills, never in TMPDIR; they are gone at the end."""
        self.write("big.p22", many_modules(300000))
        scratch = tempfile.TemporaryDirectory(prefix="rizizazi-tmpdir-")
        log = self.path("trace")
        done = subprocess.run(["strace", "-f", "-qq", "-o", log, "-e", "trace=open,openat",
                               RIZIZAZI, "--format=sqlite", "-o", "cat.db", "big.p22"],
                              cwd=self.folder.name, capture_output=True,
                              env=dict(UNCHECKED_FOR_LEAKS, TMPDIR=scratch.name), timeout=120)
        if done.returncode != 0 and not os.path.exists(log):
            self.skipTest("strace cannot trace here")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(log) as f:
            opened = [line.split('"')[1] for line in f if '"' in line and "O_CREAT" in line]
        os.remove(log)
        self.assertEqual([name for name in opened if name.startswith(scratch.name)], [])
        self.assertGreater(len([name for name in opened if ".scratch-" in name]), 0, opened)
        self.expect_only("many.p22", "few.p22", "big.p22", "cat.db")
        self.assertEqual(os.listdir(scratch.name), [])
        scratch.cleanup()


class left_temporaries(in_folder):
    """A temporary that a run killed outright left (a power cut leaves the same) goes with the next
    run to the same target; one of a process that is still there, a name that only looks like
    one, a link, and another target's stay."""

    def killed_run(self, arguments, target):
        """A run killed while it waits for its standard input, and the temporary it left."""
        before = set(os.listdir(self.folder.name))
        p = subprocess.Popen([RIZIZAZI, "-o", target, *arguments, "few.p22", "-"],
                             cwd=self.folder.name, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=ENVIRONMENT)
        p.stdin.write(many_modules(3)[:70])
        p.stdin.flush()
        deadline = time.monotonic() + 10
        while set(os.listdir(self.folder.name)) == before and time.monotonic() < deadline:
            time.sleep(0.02)
        time.sleep(0.1)
        p.kill()
        p.wait(timeout=20)
        for stream in (p.stdin, p.stdout, p.stderr):
            stream.close()
        left = set(os.listdir(self.folder.name)) - before
        self.assertEqual(len(left), 1, left)
        return p.pid, left.pop()

    def test_the_next_run_removes_what_a_killed_run_left(self):
        kinds = [(["--format=jsonl"], "out"), (["--format=tables"], "tables")]
        if sqlite_built():
            kinds.append((["--format=sqlite"], "cat.db"))
        for arguments, target in kinds:
            with self.subTest(arguments=arguments):
                dead, left = self.killed_run(arguments, target)
                self.assertEqual(left, ".%s.tmp-%d-0" % (target, dead))
                stays = [".%s.tmp-%d-0" % (target, os.getpid()),  # a process that is there
                         ".%s.tmp-%d-0.old" % (target, dead), ".%s.tmp-%d-" % (target, dead),
                         ".%s.tmp-x%d-0" % (target, dead), ".other.tmp-%d-0" % dead,
                         ".rizizazi-%d-0.tmp" % dead]  # the short form is for long names only
                for name in stays:
                    self.write(name, b"keep")
                link = ".%s.tmp-%d-1" % (target, dead)
                os.symlink("few.p22", self.path(link))
                done = self.run_here(*arguments, "-o", target, "few.p22")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.expect_only("many.p22", "few.p22", target, link, *stays)
                self.assertEqual(self.read("few.p22"), many_modules(3))
                for name in stays + [link]:
                    os.remove(self.path(name))
                remove(self.path(target))

    def test_the_short_form_of_a_long_name(self):
        longest = os.pathconf(self.folder.name, "PC_NAME_MAX")
        target = "n" * longest
        dead, left = self.killed_run(["--format=jsonl"], target)
        self.assertEqual(left, ".rizizazi-%d-0.tmp" % dead)
        live = ".rizizazi-%d-0.tmp" % os.getpid()
        self.write(live, b"keep")
        done = self.run_here("--format=jsonl", "-o", target, "few.p22")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.expect_only("many.p22", "few.p22", target, live)


@unittest.skipUnless(shutil.which("strace"), "no strace")
class syncs(in_folder):
    """The new file reaches the disk before the rename and the folder after it; --no-sync makes
    neither wait."""

    def traced(self, *arguments):
        log = self.path("trace")
        done = subprocess.run(["strace", "-f", "-qq", "-o", log, "-e",
                               "trace=fsync,fdatasync,rename,renameat,renameat2",
                               RIZIZAZI, *arguments], cwd=self.folder.name, capture_output=True,
                              env=UNCHECKED_FOR_LEAKS, timeout=120)
        if done.returncode != 0 and not os.path.exists(log):
            self.skipTest("strace cannot trace here")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(log) as f:
            calls = [line.split(None, 1)[1].split("(", 1)[0] for line in f if "(" in line]
        os.remove(log)
        return ["rename" if c.startswith("rename") else "sync" for c in calls
                if not c.startswith("+++")]

    def test_synced_before_and_after_the_rename(self):
        kinds = [["--format=json"], ["--xref", "--format=html"], ["--format=tables"]]
        if sqlite_built():
            kinds.append(["--format=sqlite"])
        for arguments in kinds:
            with self.subTest(arguments=arguments):
                calls = self.traced(*arguments, "-o", "out", "few.p22")
                # Each file, then for the tables their folder's names, then the rename, then the
                # target's folder.
                before = len(os.listdir(self.path("out"))) + 1 if os.path.isdir(self.path("out")) \
                    else 1
                self.assertEqual(calls, ["sync"] * before + ["rename", "sync"])
                remove(self.path("out"))
                calls = self.traced(*arguments, "--no-sync", "-o", "out", "few.p22")
                self.assertEqual(calls, ["rename"])
                remove(self.path("out"))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=1)
