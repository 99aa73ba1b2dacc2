#!/usr/bin/env python3
"""Replays the fuzz targets' seed corpora and every past fuzz finding through the built tool, on the
real host: each input is listed from a real file, from a pipe (cat f | rizizazi ...) and from
standard input redirected from the file (rizizazi ... < f), and the three runs must end with the
same status and write the same output. The input's own argument list is run a fourth way too,
from a pipe in non-blocking mode whose writer comes late and writes in pieces: a read that would
block must wait, never fail. Only the heading line may differ (a stream has no name and
no date of its own), and in a catalog the fields that name the file, its size and its date. No run
has a terminal, so every key wait ends at once in all three.

Each run is bounded by a timeout, a run that dies by a signal or whose standard error holds a
sanitizer's report fails, and when the corpora hold more inputs than --most, a seeded sample of
the corpus inputs is replayed (every finding always is).

Usage: replay_corpora.py RIZIZAZI SOURCE_DIR [--most N] [--seed S] [--jobs J]"""
import argparse
import concurrent.futures
import difflib
import json
import os
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

modes = ["", "/a", "/i", "/p", "/c", "/d"]
run_seconds = 20
sanitizer_report = re.compile(rb"(ERROR: \w+Sanitizer|runtime error:|SUMMARY: \w+Sanitizer)")
heading = re.compile(rb"^--   RIZIZAZI [A-Z ]*of file: .*$")


class replay_case:
    """One input under one argument list, run the three ways."""

    def __init__(self, source, label, files, file_args, stream_args, stream_bytes,
                 slow_writer=False):
        self.source = source            # the input's path in the tree
        self.label = label              # what the arguments are, for the report
        self.files = files              # name -> bytes, written into the run's directory
        self.file_args = file_args      # the arguments for the run on a named file
        self.stream_args = stream_args  # the arguments for the runs on standard input
        self.stream_bytes = stream_bytes
        self.slow_writer = slow_writer  # run from a non-blocking pipe with a late writer as well


def legacy_options(mode, header_flags):
    options = modes[mode]
    if header_flags & 0x01:
        options += "/t"
    if header_flags & 0x02:
        options += "/q"
    return options


def library_cases(source, data):
    """A fuzz_library input: byte 0 the mode, byte 1 the flags, then the keys, then the library.
    The library is listed in every legacy mode with the input's /t, /q and options-on-the-name,
    and as a catalog of a library and of an image. Its keys are not given: the three ways could
    not all be given them, and with none every wait ends at once."""
    mode = data[0] % 6 if len(data) > 0 else 0
    flags = data[1] if len(data) > 1 else 0
    used = min(len(data), 2)
    used += min(flags >> 5, len(data) - used)
    library = data[used:]
    cases = []
    for m in [mode] + [m for m in range(6) if m != mode]:
        options = legacy_options(m, flags)
        if flags & 0x04:
            file_args = ["lib.p22" + options]
        else:
            file_args = ["lib.p22"] + ([options] if options else [])
        # Without a file parameter the library is standard input; "=" keeps the command line from
        # being empty, which would ask for the help text.
        stream_args = [options or "=input"]
        cases.append(replay_case(source, " ".join(file_args), {"lib.p22": library}, file_args,
                                 stream_args, library, slow_writer=not cases))
    for kind, fmt in (("--library", "--format=jsonl"), ("--image", "--format=json")):
        cases.append(replay_case(source, "%s %s" % (fmt, kind), {"lib.p22": library},
                                 [fmt, kind, "lib.p22"], [fmt, kind, "-"], library))
    return cases


def catalog_cases(source, data):
    """A fuzz_catalog input: byte 0 chooses an image (bit 0) and JSON Lines (bit 2), the rest is
    the file. Listed as that catalog, in the other format, and by the legacy report of its kind."""
    choice = data[0] if data else 0
    body = data[1:]
    kind = "--image" if choice & 1 else "--library"
    cases = []
    for fmt in ("--format=jsonl", "--format=json") if choice & 4 else ("--format=json",
                                                                        "--format=jsonl"):
        cases.append(replay_case(source, "%s %s" % (fmt, kind), {"lib.p22": body},
                                 [fmt, kind, "lib.p22"], [fmt, kind, "-"], body,
                                 slow_writer=not cases))
    legacy = "/i" if choice & 1 else "/a"
    cases.append(replay_case(source, "lib.p22 " + legacy, {"lib.p22": body}, ["lib.p22", legacy],
                             [legacy], body))
    return cases


def param_file_cases(source, data, demo):
    """A fuzz_param_file input: the bytes as the parameter file p.txt beside demo.p22, read as
    paramin-p.txt, and as paramin- from a pipe and from standard input. The named-file run has an
    empty standard input, which is where the two others stand once the parameter file is read,
    so a "paramin-" inside it, or a library read from standard input, finds the same in all three."""
    return [replay_case(source, "paramin-p.txt", {"p.txt": data, "demo.p22": demo},
                        ["paramin-p.txt"], ["paramin-"], data, slow_writer=True)]


def inputs_in(folder):
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                  if os.path.isfile(os.path.join(folder, name)))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def normalised_listing(output):
    lines = output.split(b"\r\n")
    return b"\r\n".join(b"<heading>" if heading.match(line) else line for line in lines)


def normalised_catalog(output):
    """The catalog with the fields that name the input, give its size and date, and the digests
    and the count behind the end mark that need the input read again, taken out: a named file and
    a stream differ there by design.
    Output that is not JSON stays as it is."""
    def strip(value):
        if isinstance(value, dict):
            return {k: strip(v) for k, v in value.items()
                    if k not in ("path", "path_hex", "bytes", "modified", "digest",
                                 "entry_digest", "trailing_bytes")}
        if isinstance(value, list):
            return [strip(v) for v in value]
        return value

    out = []
    for line in output.split(b"\n"):
        try:
            out.append(json.dumps(strip(json.loads(line)), sort_keys=True).encode())
        except ValueError:
            out.append(line)
    return b"\n".join(out)


def late_writer(fd, data):
    """Writes data into fd after a pause, in two pieces with a pause between, and closes it."""
    def write():
        try:
            for piece in (data[:len(data) // 2], data[len(data) // 2:]):
                time.sleep(0.02)
                view = memoryview(piece)
                while view:
                    try:
                        view = view[os.write(fd, view):]
                    except BlockingIOError:
                        select.select([], [fd], [])
        except BrokenPipeError:
            pass  # the run ended before it read all; its status tells
        finally:
            os.close(fd)
    return threading.Thread(target=write)


def run_one(binary, args, cwd, stdin_bytes=None, stdin_path=None, slow=False):
    """One run with no terminal (its own session), standard input a pipe holding stdin_bytes, the
    file stdin_path, or else /dev/null; with slow, a pipe in non-blocking mode that a late writer
    fills with stdin_bytes. Returns (status, stdout, stderr, problem)."""
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            environment[name] = os.environ[name]
    writer = None
    if slow:
        stdin, write_end = os.pipe()
        os.set_blocking(stdin, False)
        writer = late_writer(write_end, stdin_bytes)
        stdin_bytes = None
    elif stdin_bytes is not None:
        stdin = subprocess.PIPE
    else:
        stdin = open(stdin_path or os.devnull, "rb")
    try:
        p = subprocess.Popen([binary] + args, cwd=cwd, env=environment, stdin=stdin,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             start_new_session=True)
        if writer:
            # Only the child holds the read end, so the writer finds a run that ended early.
            os.close(stdin)
            writer.start()
        try:
            out, err = p.communicate(stdin_bytes, timeout=run_seconds)
        except subprocess.TimeoutExpired:
            p.kill()
            out, err = p.communicate()
            return None, out, err, "no end within %d s" % run_seconds
    finally:
        if writer:
            if writer.is_alive():
                writer.join()
        elif stdin_bytes is None:
            stdin.close()
    problem = None
    if p.returncode < 0:
        problem = "ended by signal %d" % -p.returncode
    elif sanitizer_report.search(err):
        problem = "a sanitizer report on standard error"
    return p.returncode, out, err, problem


def replay(binary, case, scratch):
    """The case's three runs; a list of what is wrong with them."""
    cwd = tempfile.mkdtemp(dir=scratch)
    try:
        for name, data in case.files.items():
            with open(os.path.join(cwd, name), "wb") as f:
                f.write(data)
        stream = os.path.join(cwd, "stream.in")
        with open(stream, "wb") as f:
            f.write(case.stream_bytes)
        ways = {
            "file": run_one(binary, case.file_args, cwd),
            "pipe": run_one(binary, case.stream_args, cwd, stdin_bytes=case.stream_bytes),
            "stdin": run_one(binary, case.stream_args, cwd, stdin_path=stream),
        }
        if case.slow_writer:
            ways["non-blocking pipe"] = run_one(binary, case.stream_args, cwd,
                                                stdin_bytes=case.stream_bytes, slow=True)
    finally:
        shutil.rmtree(cwd, ignore_errors=True)
    catalog = case.file_args[0].startswith("--")
    normalise = normalised_catalog if catalog else normalised_listing
    problems = []
    for way, (status, out, err, problem) in ways.items():
        if problem:
            problems.append("%s: %s\n%s" % (way, problem, err.decode("latin-1")[-2000:]))
    if problems:
        return problems
    status, out, _, _ = ways["file"]
    expected = normalise(out)
    for way in [w for w in ways if w != "file"]:
        other_status, other_out, _, _ = ways[way]
        if other_status != status:
            problems.append("%s ends with %d, the named file with %d" % (way, other_status, status))
        got = normalise(other_out)
        if got != expected:
            diff = difflib.unified_diff(expected.decode("latin-1").splitlines(),
                                        got.decode("latin-1").splitlines(), "file", way,
                                        lineterm="", n=1)
            problems.append("%s writes another output:\n%s" % (way, "\n".join(list(diff)[:30])))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("source_dir")
    parser.add_argument("--most", type=int, default=int(os.environ.get("RIZIZAZI_REPLAY_MOST",
                                                                       "300")),
                        help="the most corpus inputs replayed; findings are always replayed")
    parser.add_argument("--seed", type=int, default=int(os.environ.get("RIZIZAZI_REPLAY_SEED",
                                                                       "14")))
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    source = options.source_dir

    demo = read(os.path.join(source, "examples", "demo.p22"))
    makers = {
        "library": library_cases,
        "catalog": catalog_cases,
        "param_file": lambda path, data: param_file_cases(path, data, demo),
    }
    corpus, findings = [], []
    for target in makers:
        corpus += [(target, p) for p in inputs_in(os.path.join(source, "fuzz", "corpus", target))]
        findings += [(target, p) for p in
                     inputs_in(os.path.join(source, "tests", "hostile", "findings", target))]
    if not corpus:
        print("replay_corpora: no corpus under %s/fuzz/corpus" % source, file=sys.stderr)
        return 1
    sampled = ""
    if len(corpus) > options.most:
        corpus = sorted(random.Random(options.seed).sample(corpus, options.most))
        sampled = " (a sample of seed %d)" % options.seed
    cases = []
    for target, path in corpus + findings:
        cases += makers[target](os.path.relpath(path, source), read(path))

    started = time.monotonic()
    failures = 0
    scratch = tempfile.mkdtemp(prefix="rizizazi-replay-")
    os.chmod(scratch, 0o755)
    try:
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            results = pool.map(lambda case: (case, replay(binary, case, scratch)), cases)
            for case, problems in results:
                for problem in problems:
                    failures += 1
                    print("FAIL %s [%s]: %s" % (case.source, case.label, problem))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("replay_corpora: %d inputs%s and %d findings, %d argument lists, %d runs in %.1f s, "
          "%d problems" % (len(corpus), sampled, len(findings), len(cases),
                           sum(4 if case.slow_writer else 3 for case in cases),
                           time.monotonic() - started, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
