#!/usr/bin/env python3
"""Runs the examples of the README and of the manual page as a user would type them, against a
small estate made here, and compares the output the README shows.

The examples are read from the docs on every run, so a new one is tested as soon as it is written:
- every line of every `sh` block of README.md (the Quick start's build lines aside), in order, in
  a fresh copy of the estate, so that the block's set-up lines run before its `rizizazi` lines;
  comment lines right below a command whose standard output is not redirected are that output;
- every block without a language that follows a paragraph ending in `:` whose last code span is a
  `rizizazi` command: the command's output, all of it, or its first lines where the paragraph says
  "(first ...)";
- every example of the manual's EXAMPLES section.

The docs' paths are mapped into the estate: the README's working directory /home/me/main, the
estate /srv/estate and the DOS path \\data\\libs. The heading's date is the file's time, which the
estate sets to the README's (1993-02-12 09:00 UTC). An example that needs a program this host
lacks (duckdb, say) is skipped with a word, and the others still run.

Usage: docs_examples_test.py RIZIZAZI SOURCE_DIR"""
import calendar
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

RIZIZAZI = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
README = os.path.join(SOURCE, "README.md")
MANUAL = os.path.join(SOURCE, "docs", "rizizazi.1")

# The README's listings were made at this time; the estate's files carry it.
LISTED_AT = calendar.timegm((1993, 2, 12, 9, 0, 0))
# Words at a command's place that are the shell's own.
SHELL_WORDS = {"for", "in", "do", "done", "if", "then", "else", "fi", "while", "wait", "cd",
               "echo", "printf", "true", "false", "set", "export", "test", "[", "!", "{", "}"}


# --- the estate -------------------------------------------------------------------------------

def make_estate(root):
    """The folders the docs name, under `root`: the README's working directory with the example
    libraries (in examples/, beside it, in libs/ and old/), a parameter file, /data/libs and an
    estate of libraries in nested folders."""
    examples = os.path.join(SOURCE, "examples")
    home = os.path.join(root, "home", "me", "main")
    places = {
        "examples/demo.p22": "demo.p22", "examples/demo2.p22": "demo2.p22",
        "examples/demo.b22": "demo.b22", "demo.p22": "demo.p22", "demo.b22": "demo.b22",
        "libs/demo.p22": "demo.p22", "libs/demo2.p22": "demo2.p22", "old/demo.p22": "demo2.p22",
        "../../../data/libs/demo.p22": "demo.p22",
        "../../../srv/estate/prod/ledger/demo.p22": "demo.p22",
        "../../../srv/estate/prod/ledger/demo.b22": "demo.b22",
        "../../../srv/estate/test/demo2.p22": "demo2.p22",
        "../../../srv/estate/archive/OLD.P22": "demo.p22",
    }
    for place, source in places.items():
        target = os.path.normpath(os.path.join(home, place))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(examples, source), target)
        os.utime(target, (LISTED_AT, LISTED_AT))
    with open(os.path.join(home, "job.txt"), "w") as f:
        f.write("demo\n/a\n")
    return home


def mapped(command, root):
    """The command with the docs' absolute paths moved into the estate at `root`."""
    dos_root = root.replace("/", "\\")
    return (command.replace("/srv/estate", root + "/srv/estate")
            .replace("\\data\\libs", dos_root + "\\data\\libs"))


def shown(output, root):
    """Output as the README shows it: LF line ends, and the estate's place as /home/me/main."""
    text = output.decode("utf-8", "replace").replace("\r\n", "\n")
    return text.replace(root.upper() + "/HOME/ME/MAIN", "/HOME/ME/MAIN").replace(root, "")


# --- reading the examples ---------------------------------------------------------------------

class command:
    def __init__(self, text, source, shown_output=None, first_lines=False):
        self.text = text                    # the shell text, as the docs write it
        self.source = source                # where it is: "README.md:123"
        self.shown_output = shown_output    # the output the docs show, or None
        self.first_lines = first_lines      # the docs show only the output's first lines


def complete(text):
    """True when `text` is a whole shell command (no open quote, loop or continuation)."""
    return subprocess.run(["bash", "-n", "-c", text], capture_output=True).returncode == 0


def words(text):
    lexer = shlex.shlex(text, posix=True, punctuation_chars=True)
    lexer.commenters = "#"
    lexer.whitespace_split = True
    return list(lexer)


def programs(text):
    """The programs a command runs: the words at a command's place."""
    found, expect_command, skip_to_do = [], True, False
    for w in words(text):
        if skip_to_do:
            skip_to_do = w != "do"
            expect_command = not skip_to_do
            continue
        if w and set(w) <= set("|&;()<>"):
            expect_command = w in {"|", "||", "&&", ";", "&", "(", "|&"}
            continue
        if expect_command and not re.match(r"^\w+=", w):
            if w == "for":
                skip_to_do = True
            elif w not in SHELL_WORDS:
                found.append(w)
            expect_command = w in {"do", "then", "else", "!", "{"}
    return found


def redirects_output(text):
    """True when the command sends its standard output to a file (2> is standard error's)."""
    tokens = words(text)
    return any(w in {">", ">>", "&>", ">|"} and not (i > 0 and tokens[i - 1] == "2")
               for i, w in enumerate(tokens))


def readme_commands():
    """The README's sh blocks as lists of commands, and the commands whose output it shows."""
    with open(README, encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks, shown_outputs = [], []
    section, i = "", 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("## "):
            section = line
        fence = re.match(r"^```(\S*)\s*$", line)
        if not fence:
            i += 1
            continue
        language, start = fence.group(1), i + 1
        end = next(j for j in range(start, len(lines)) if lines[j].startswith("```"))
        body = lines[start:end]
        if language == "sh" and not section.startswith("## Quick start"):
            blocks.append(block_commands(body, start + 1))
        elif language == "":
            introduced = introducing_command(lines, i)
            if introduced:
                text, first_lines = introduced
                shown_outputs.append(command(text, "README.md:%d" % (start + 1),
                                             "\n".join(body) + "\n", first_lines))
        i = end + 1
    return blocks, shown_outputs


def block_commands(body, first_line_number):
    """The commands of a sh block, each with the comment lines below it that show its output."""
    commands, pending, pending_at = [], [], 0
    for offset, line in enumerate(body):
        if not pending and line.startswith("#"):
            previous = commands[-1] if commands else None
            if previous and previous.shown_output is not None:
                previous.shown_output += line[1:].strip() + "\n"
            continue
        if not pending:
            pending_at = first_line_number + offset
        pending.append(line)
        text = "\n".join(pending)
        if complete(text):
            item = command(text, "README.md:%d" % pending_at)
            # Comment lines directly below a command that writes to standard output show it.
            nxt = body[offset + 1] if offset + 1 < len(body) else ""
            if nxt.startswith("#") and not redirects_output(text):
                item.shown_output = ""
            commands.append(item)
            pending = []
    if pending:
        raise AssertionError("README.md:%d: a command that does not end" % pending_at)
    return commands


def introducing_command(lines, fence_at):
    """The command of the paragraph above a fence, where it ends in ':' and names one."""
    j = fence_at - 1
    if j < 0 or lines[j].strip() != "":
        return None
    paragraph = []
    j -= 1
    while j >= 0 and lines[j].strip() and not lines[j].startswith(("#", "```", "|")):
        paragraph.insert(0, lines[j])
        j -= 1
    text = " ".join(paragraph).strip()
    if not text.endswith(":"):
        return None
    spans = [s for s in re.findall(r"`([^`]+)`", text) if s.startswith("rizizazi ")]
    if not spans:
        return None
    return spans[-1], "(first " in text


def manual_commands():
    """The examples of the manual's EXAMPLES section, as a shell reads them."""
    with open(MANUAL, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index(".SH EXAMPLES")
    found = []
    for n in range(start + 1, len(lines)):
        if lines[n].startswith(".SH"):
            break
        if lines[n] == ".TP" and lines[n + 1].startswith(".B "):
            found.append(command(unescaped_roff(lines[n + 1][3:]), "rizizazi.1:%d" % (n + 2)))
    return found


def unescaped_roff(text):
    if text.startswith('"') and text.endswith('"'):
        text = text[1:-1]
    for escape, plain in (("\\(aq", "'"), ("\\(dq", '"'), ("\\&", ""), ("\\-", "-"),
                          ("\\e", "\\")):
        text = text.replace(escape, plain)
    return text


# --- running them -----------------------------------------------------------------------------

class docs_examples(unittest.TestCase):
    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="rizizazi-docs-"))
        self.tools = os.path.join(self.root, "bin")
        os.mkdir(self.tools)
        os.symlink(RIZIZAZI, os.path.join(self.tools, "rizizazi"))
        self.estates = 0

    def tearDown(self):
        shutil.rmtree(self.root)

    def fresh_estate(self):
        self.estates += 1
        root = os.path.join(self.root, "estate%d" % self.estates)
        return root, make_estate(root)

    def run_example(self, item, root, home):
        """Runs one example in `home`; returns its standard output, or skips it."""
        missing = [p for p in programs(item.text)
                   if p != "rizizazi" and shutil.which(p) is None]
        if missing:
            print("%s: skipped, needs %s: %s" % (item.source, ", ".join(missing), item.text),
                  file=sys.stderr)
            self.skipTest("needs " + ", ".join(missing))
        environment = {"PATH": self.tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                       "HOME": os.path.join(root, "home", "me"), "TZ": "UTC", "LC_ALL": "C"}
        run = subprocess.run(["bash", "-c", "set -o pipefail\n" + mapped(item.text, root)],
                             cwd=home, stdin=subprocess.DEVNULL, capture_output=True,
                             env=environment, timeout=60)
        # --diff ends 1 when the files differ, which its examples show.
        allowed = {0, 1} if "rizizazi --diff" in item.text else {0}
        self.assertIn(run.returncode, allowed, "%s: %s\nstdout: %s\nstderr: %s" % (
            item.source, item.text, run.stdout[:2000], run.stderr.decode("utf-8", "replace")))
        self.assertEqual(run.stderr.decode("utf-8", "replace"), "",
                         "%s: %s writes on standard error" % (item.source, item.text))
        return shown(run.stdout, root)

    def check_output(self, item, output):
        """The output against what the docs show, line by line; the blank lines a listing opens
        with are not shown."""
        if item.shown_output is None:
            return
        expected = item.shown_output.split("\n")
        lines = output.lstrip("\n").split("\n")
        if item.first_lines:
            lines = lines[:len(expected) - 1] + [""]
        self.maxDiff = None
        self.assertEqual(lines, expected, "%s: %s shows other output" % (item.source, item.text))

    def test_the_readme_sh_blocks(self):
        blocks, _ = readme_commands()
        self.assertGreater(sum(len(b) for b in blocks), 10, "the README's sh blocks were not found")
        for block in blocks:
            root, home = self.fresh_estate()
            for item in block:
                with self.subTest(example=item.source, command=item.text):
                    self.check_output(item, self.run_example(item, root, home))

    def test_the_readme_outputs_shown_below_a_command(self):
        _, outputs = readme_commands()
        self.assertGreater(len(outputs), 5, "the README's shown outputs were not found")
        root, home = self.fresh_estate()
        for item in outputs:
            with self.subTest(example=item.source, command=item.text):
                self.check_output(item, self.run_example(item, root, home))

    def test_the_manual_examples(self):
        examples = manual_commands()
        self.assertGreater(len(examples), 10, "the manual's EXAMPLES were not found")
        for item in examples:
            root, home = self.fresh_estate()
            with self.subTest(example=item.source, command=item.text):
                self.run_example(item, root, home)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
