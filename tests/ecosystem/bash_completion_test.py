#!/usr/bin/env python3
"""Sources the bash completion as bash-completion would load it and asks it for completions, with
the words split as bash splits them (an "=" is a word of its own) and as a shell without "=" in
COMP_WORDBREAKS does. Usage: bash_completion_test.py COMPLETION_FILE"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

completion = os.path.abspath(sys.argv[1])

# Calls the function registered for rizizazi with the words given, prints one candidate a line.
driver = r"""
source "$1"
shift
function=$(complete -p rizizazi | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$function" rizizazi "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
"""


def complete(*words, cwd=None):
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", driver, "bash", completion,
                             "rizizazi", *words], capture_output=True, text=True, cwd=cwd,
                            timeout=30)
    if result.returncode != 0:
        raise AssertionError(f"bash ends with {result.returncode}: {result.stderr}")
    return sorted(line for line in result.stdout.split("\n") if line)


class bash_completion(unittest.TestCase):
    def test_a_long_option_is_completed_from_its_beginning(self):
        self.assertEqual(complete("--fo"), ["--focus=", "--format="])
        self.assertEqual(complete("--form"), ["--format="])
        self.assertEqual(complete("--w"), ["--why="])
        self.assertEqual(complete("--if"), ["--if-removed="])
        self.assertEqual(complete("--v"), ["--version"])
        self.assertEqual(complete("--no"), ["--no-pages", "--no-progress", "--no-sync"])
        self.assertEqual(complete("--files"), ["--files-from="])
        self.assertEqual(complete("--l"), ["--lf", "--library"])
        self.assertIn("--help", complete("-"))
        self.assertIn("--mode=", complete("--"))
        self.assertEqual(complete("--x"), ["--xref"])
        self.assertEqual(complete("--xref", "--fa"), ["--fail-unresolved"])
        self.assertEqual(complete("--pr"), ["--printer", "--progress"])
        # A first argument of "-" and a letter chooses the long options too.
        self.assertEqual(complete("-V", "--x"), ["--xref"])
        self.assertEqual(complete("--why", "SORT", "--format="), ["--format=json", "--format=text"])
        self.assertEqual(complete("--if-removed", "=", "A", "-f", ""), ["json", "text"])

    def test_the_values_of_format_and_mode(self):
        formats = ["csv", "json", "jsonl", "sqlite", "tables", "text", "tsv"]
        cases = [
            (("--format", "="), formats),
            (("--format", "=", "js"), ["json", "jsonl"]),
            (("--format=",), ["--format=" + f for f in formats]),
            (("--format=c",), ["--format=csv"]),
            (("--mode", "=", "c"), ["compiler"]),
            (("--mode=",), ["--mode=" + m for m in ("all", "compiler", "detail", "lookup", "params")]),
            (("--lf", "--format", "=", "t"), ["tables", "text", "tsv"]),
            (("--format=ts",), ["--format=tsv"]),
            (("--format", "j"), ["json", "jsonl"]),
            (("--mode", ""), ["all", "compiler", "detail", "lookup", "params"]),
            (("--xref", "--format", "=", ""), ["dot", "html", "json", "text"]),
            (("--diff", "--format="), ["--format=json", "--format=text"]),
            (("-f", ""), formats),
            (("--xref", "-f", "d"), ["dot"]),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(complete(*words), expected)

    def test_file_names_after_the_options_and_for_the_legacy_command_line(self):
        folder = tempfile.mkdtemp(prefix="rizizazi-completion-")
        try:
            for name in ("demo.p22", "demo.b22", "--odd.p22"):
                open(os.path.join(folder, name), "wb").close()
            self.assertEqual(complete("--format=json", "de", cwd=folder), ["demo.b22", "demo.p22"])
            # Behind "--" a name that begins with "--" is a file.
            self.assertEqual(complete("--", "--o", cwd=folder), ["--odd.p22"])
            # --output names a file or a folder, in any of its forms.
            for words in (("--output=de",), ("--output", "=", "de"), ("-o", "de")):
                expected = ["demo.b22", "demo.p22"]
                if words[0] == "--output=de":
                    expected = ["--output=" + e for e in expected]
                self.assertEqual(complete("--format=sqlite", *words, cwd=folder), expected, words)
            # The legacy command line: the library name, then slash options, never long options.
            self.assertEqual(complete("demo.p", cwd=folder), ["demo.p22"])
            self.assertEqual(complete("demo", "--f", cwd=folder), [])
            self.assertEqual(complete("demo", "--format=", cwd=folder), [])
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
