#pragma once
#include <string_view>

#include "driver/version_text.hpp"

// The usage of the long-option command line, for --help and -h, and the --version line (made
// at build time from the project's version).
inline constexpr std::string_view cli_usage_text =
    "Usage: rizizazi [OPTION]... [FILE]...\n"
    "List the modules of MQ7410 object libraries and crosslinked image files.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  --format=FORMAT  text (the default: the legacy report), json, jsonl, csv, tsv;\n"
    "                   with --xref text, json, dot or html; with --diff text or json\n"
    "  --mode=MODE      the text report of a library: lookup (the default), all, params,\n"
    "                   compiler or detail; an image file always gets the IMAGE report\n"
    "  --image          take every FILE as a crosslinked image file\n"
    "  --library        take every FILE as an object library\n"
    "                   (otherwise a name ending in .B22, in any case, is an image file)\n"
    "  --pause          wait for a key where the report pauses (no waits without it)\n"
    "  --lf             end the lines of the text report with LF instead of CR LF\n"
    "  --no-pages       one page heading and no form feeds in the text report\n"
    "  --xref           cross-reference every FILE: names defined, their callers, names\n"
    "                   called but defined nowhere (unresolved), modules nothing calls\n"
    "  --fail-unresolved  with --xref: exit status 3 when a name is unresolved\n"
    "  --diff OLD NEW   the modules added, removed and changed from OLD to NEW\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "  --               every argument behind it is a FILE\n"
    "\n"
    "FILE names are taken as the system gives them: no extension is added and nothing is cut.\n"
    "The catalog formats follow docs/catalog.schema.json.\n"
    "\n"
    "Exit status: 0 every file was read to its end; 1 a file could not be read whole; 2 a usage\n"
    "error or a file that could not be opened; 255 a break. The first of 255, 2, 1 that applies.\n"
    "--xref: the same, and 3 (after 1) with --fail-unresolved. --diff: 0 the same, 1 different,\n"
    "2 a file missing or not read whole, 255 a break. Schemas: docs/xref.schema.json and\n"
    "docs/diff.schema.json.\n"
    "The legacy command line (rizizazi <library> { /option }) is chosen by any first argument\n"
    "that does not begin with -- and is not -h.\n";
