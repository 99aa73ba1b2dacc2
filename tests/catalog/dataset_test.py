#!/usr/bin/env python3
"""The catalog as a database and as a folder of tables, checked by the clients that read them: the
sqlite3 shell, DuckDB (through npm's @duckdb/node-api) and pandas. Usage:
dataset_test.py RIZIZAZI SOURCE_DIR NODE_TOOLS_DIR"""
import csv
import json
import os
import re
import resource
import shutil
import signal
import struct
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waiting_process import wait_until_breaks_are_taken

RIZIZAZI, SOURCE, TOOLS = (os.path.abspath(a) for a in sys.argv[1:4])
EXAMPLES = ["demo.p22", "demo.b22", "demo2.p22"]
TABLES = ["meta", "files", "modules", "params", "externals", "warnings"]
NAME_OFFSET = 10  # the name follows the first five words of a descriptor
SECOND_ENTRY = 252  # where demo.p22's second module starts
ENVIRONMENT = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C"}


def run(folder, *arguments, **options):
    return subprocess.run([RIZIZAZI, *arguments], cwd=folder, capture_output=True,
                          env=ENVIRONMENT, timeout=120, **options)


def rows_of(db_path, query):
    with sqlite3.connect(db_path) as db:
        return db.execute(query).fetchall()


def xref_sets(folder):
    """The four lists of --xref --format=json as sets of tuples, in the views' columns."""
    xref = json.loads(run(folder, "--xref", "--format=json", *EXAMPLES).stdout)
    defined = {(d["name"], p["path"], p["entry_start"], p["kind"])
               for d in xref["defined"] for p in d["places"]}
    callers = {(name, c["name"], c["path"], c["entry_start"], c["uses"])
               for name, calls in xref["callers"].items() for c in calls}
    unresolved = [u["name"] for u in xref["unresolved"]]
    uncalled = {(u["name"], u["path"], u["entry_start"]) for u in xref["uncalled"]}
    return defined, callers, sorted(unresolved), uncalled


# The views in the columns of xref_sets, as SQL both engines take.
VIEW_QUERIES = [
    'SELECT name, path, entry_start, kind FROM "defined"',
    'SELECT c.name, c.caller, f.path, m.entry_start, c.uses FROM callers c '
    'JOIN files f ON f.file_id = c.file_id '
    'JOIN modules m ON m.file_id = c.file_id AND m.nr = c.nr',
    'SELECT name FROM unresolved ORDER BY name',
    'SELECT name, path, entry_start FROM uncalled',
]


def view_sets(rows):
    defined, callers, unresolved, uncalled = rows
    return ({tuple(r) for r in defined}, {tuple(r) for r in callers},
            [r[0] for r in unresolved], {tuple(r) for r in uncalled})


class in_folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rizizazi-dataset-")
        for name in EXAMPLES:
            shutil.copyfile(os.path.join(SOURCE, "examples", name),
                            os.path.join(self.folder, name))

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_case(self, name, changes):
        """demo.p22 with bytes changed: {offset: bytes}."""
        with open(self.path("demo.p22"), "rb") as f:
            data = bytearray(f.read())
        for at, value in changes.items():
            data[at:at + len(value)] = value
        with open(self.path(name), "wb") as f:
            f.write(data)

    def duckdb(self, tables, *queries):
        if not shutil.which("npm") or not shutil.which("node"):
            self.skipTest("npm is not installed: DuckDB's @duckdb/node-api cannot be had")
        done = subprocess.run(["node", os.path.join(SOURCE, "tests/catalog/duckdb_query.js"),
                               TOOLS, tables, *queries], capture_output=True, text=True,
                              timeout=120)
        self.assertEqual(done.returncode, 0,
                         "DuckDB did not load the tables (scripts/install_deps.sh installs "
                         f"@duckdb/node-api in {TOOLS}): {done.stderr}")
        return [json.loads(line) for line in done.stdout.splitlines()]

    def expect_nothing_left(self, *keep):
        left = sorted(set(os.listdir(self.folder)) - set(EXAMPLES) - set(keep))
        self.assertEqual(left, [], "a temporary file was left behind")


class sqlite_database(in_folder):
    def make(self, *files):
        done = run(self.folder, "--format=sqlite", "--output=catalog.db", *files)
        return done, self.path("catalog.db")

    def test_sqlite3_finds_the_database_sound_and_typed(self):
        done, db = self.make(*EXAMPLES)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
        script = ("PRAGMA integrity_check;\nPRAGMA foreign_key_check;\n"
                  "SELECT DISTINCT typeof(size) FROM modules;\n"
                  "SELECT count(*) FROM pragma_table_list WHERE schema = 'main' "
                  "AND type = 'table' AND name NOT LIKE 'sqlite_%' AND strict = 0;\n")
        shell = subprocess.run(["sqlite3", db], input=script.encode(), capture_output=True,
                               check=True)
        self.assertEqual(shell.stdout.decode().split(), ["ok", "integer", "0"])
        self.assertEqual(rows_of(db, "SELECT key FROM meta ORDER BY key"),
                         [("format",), ("tool_version",), ("version",)])
        # Stamps are ISO 8601 texts: their order is the order of time.
        stamps = [r[0] for r in rows_of(db, "SELECT source FROM modules WHERE source IS NOT NULL "
                                            "ORDER BY source")]
        self.assertTrue(stamps)
        self.assertEqual(stamps, sorted(stamps, key=lambda s: tuple(map(int, re.findall(r"\d+", s)))))
        self.assertEqual(rows_of(db, "SELECT DISTINCT typeof(time_mark_ok) FROM modules"),
                         [("integer",)])

    def test_every_module_and_list_is_a_row(self):
        done, db = self.make(*EXAMPLES)
        catalog = json.loads(run(self.folder, "--format=json", *EXAMPLES).stdout)
        modules = [(i + 1, m) for i, f in enumerate(catalog["files"]) for m in f["modules"]]
        self.assertEqual(rows_of(db, "SELECT file_id, nr, entry_start, name, size FROM modules "
                                     "ORDER BY file_id, nr"),
                         [(i, m["nr"], m["entry_start"], m["name"], m["size"]) for i, m in modules])
        self.assertIn(None, [m["name"] for _, m in modules])  # SUM entries are rows too
        params = [(i, m["nr"], p + 1, v["kind"], v["class"], v["size"]) for i, m in modules
                  for p, v in enumerate(m["params"] or [])]
        self.assertEqual(rows_of(db, "SELECT * FROM params ORDER BY file_id, nr, position"), params)
        externals = [(i, m["nr"], p + 1, v["name"], v["uses"], v["nparams"]) for i, m in modules
                     for p, v in enumerate(m["externals"] or [])]
        self.assertEqual(rows_of(db, "SELECT * FROM externals ORDER BY file_id, nr, position"),
                         externals)
        # A keyword among the descriptor words is prefixed.
        columns = [r[1] for r in rows_of(db, "PRAGMA table_info(modules)")]
        self.assertIn("raw_except", columns)
        self.assertIn("raw_offset", columns)
        self.assertNotIn("except", columns)

    def test_the_views_mean_what_xref_means(self):
        self.make(*EXAMPLES)
        with sqlite3.connect(self.path("catalog.db")) as db:
            got = view_sets([db.execute(q).fetchall() for q in VIEW_QUERIES])
        self.assertEqual(got, xref_sets(self.folder))

    def test_a_file_not_read_whole_is_a_row_with_its_error(self):
        self.write_case("cut.p22", {})
        with open(self.path("cut.p22"), "r+b") as f:
            f.truncate(300)
        done, db = self.make("demo.p22", "missing.p22", "cut.p22")
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stdout, b"")
        files = rows_of(db, "SELECT file_id, path, error_code IS NOT NULL, error_position "
                            "IS NOT NULL FROM files ORDER BY file_id")
        self.assertEqual(files, [(1, "demo.p22", 0, 0), (2, "missing.p22", 1, 0),
                                 (3, "cut.p22", 1, 1)])
        self.assertEqual(rows_of(db, "SELECT count(*) FROM modules WHERE file_id = 3"), [(1,)])
        # Each error says what happened, in the words of its line on standard error.
        reasons = rows_of(db, "SELECT error_reason FROM files ORDER BY file_id")
        self.assertEqual(reasons[:2], [(None,), ("no such file",)])
        self.assertTrue(reasons[2][0].startswith("cut short at byte "), reasons)
        self.assertIn(("rizizazi: cut.p22: " + reasons[2][0]).encode(), done.stderr)

    def test_the_bytes_behind_the_end_mark_are_a_typed_count(self):
        with open(self.path("demo.p22"), "rb") as f:
            data = f.read()
        with open(self.path("behind.p22"), "wb") as f:
            f.write(data + b"\x01\x02\x03")
        with open(self.path("cut.p22"), "wb") as f:
            f.write(data[:300])
        done, db = self.make("demo.p22", "behind.p22", "cut.p22")
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertEqual(rows_of(db, "SELECT path, trailing_bytes, typeof(trailing_bytes) "
                                     "FROM files ORDER BY file_id"),
                         [("demo.p22", 0, "integer"), ("behind.p22", 3, "integer"),
                          ("cut.p22", None, "null")])

    def test_a_name_keeps_a_nul_byte(self):
        self.write_case("nul.p22", {NAME_OFFSET: b"A\x00B#########"})
        self.make("nul.p22")
        self.assertEqual(rows_of(self.path("catalog.db"),
                                 "SELECT hex(name) FROM modules WHERE nr = 1"), [("410042",)])

    def test_usage_errors(self):
        cases = [
            ["--format=sqlite", "demo.p22"],
            ["--format=sqlite", "-o", "-", "demo.p22"],
            ["--format=tables", "demo.p22"],
            ["--xref", "--format=sqlite", "-o", "x.db", "demo.p22"],
            ["--diff", "--format=tables", "-o", "x", "demo.p22", "demo2.p22"],
            ["--format=sqlite", "-o", "x.db", "--mode=all", "demo.p22"],
        ]
        for arguments in cases:
            with self.subTest(arguments=arguments):
                done = run(self.folder, *arguments)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.expect_nothing_left()

    def test_a_failed_write_leaves_the_old_file_and_no_temporary(self):
        with open(self.path("catalog.db"), "wb") as f:
            f.write(b"old")
        # Writes past 16 KiB fail (EFBIG) as on a full disk.
        limit = lambda: (signal.signal(signal.SIGXFSZ, signal.SIG_IGN),
                         resource.setrlimit(resource.RLIMIT_FSIZE, (16384, 16384)))
        with open(self.path("big.p22"), "wb") as out:
            out.write(many_modules(2000))
        for arguments in (["--format=sqlite", "-o", "catalog.db"],
                          ["--format=tables", "-o", "tables"]):
            with self.subTest(arguments=arguments):
                done = run(self.folder, *arguments, "big.p22", preexec_fn=limit)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                with open(self.path("catalog.db"), "rb") as f:
                    self.assertEqual(f.read(), b"old")
                self.expect_nothing_left("catalog.db", "big.p22")

    def test_a_break_leaves_the_old_file_and_no_temporary(self):
        with open(self.path("catalog.db"), "wb") as f:
            f.write(b"old")
        with open(self.path("demo.p22"), "rb") as f:
            library = f.read()
        p = subprocess.Popen([RIZIZAZI, "--format=sqlite", "-o", "catalog.db", "-"],
                             cwd=self.folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=ENVIRONMENT)
        p.stdin.write(library[:SECOND_ENTRY + 20])  # the walk waits inside the second entry
        p.stdin.flush()
        wait_until_breaks_are_taken(p)
        time.sleep(0.5)
        p.send_signal(signal.SIGINT)
        self.assertEqual(p.wait(timeout=20), 255)
        p.stdin.close()
        p.stdout.close()
        p.stderr.close()
        with open(self.path("catalog.db"), "rb") as f:
            self.assertEqual(f.read(), b"old")
        self.expect_nothing_left("catalog.db")

    def test_a_link_at_the_target_is_replaced_not_followed(self):
        with open(self.path("elsewhere"), "wb") as f:
            f.write(b"keep")
        os.symlink("elsewhere", self.path("catalog.db"))
        done, db = self.make("demo.p22")
        self.assertEqual(done.returncode, 0)
        self.assertFalse(os.path.islink(db))
        with open(self.path("elsewhere"), "rb") as f:
            self.assertEqual(f.read(), b"keep")
        self.assertEqual(rows_of(db, "SELECT count(*) FROM files"), [(1,)])


def word(value):
    return struct.pack(">H", value)


def many_modules(count):
    """A library of `count` programs of 44 descriptor bytes, each calling three routines."""
    def entry(name):
        externals = b"".join(b"E%04d" % i + b"#######" + word(0) + word(1) + bytes(4)
                             for i in range(3))
        return (word(44) + word(1) + word(512) + word(8) + word(1) + name.ljust(12, b"#") +
                word(0) * 8 + bytes([1, 0, 0, 0]) + word(0) + word(0) * 4 + word(3) + externals +
                word(0))
    return b"".join(entry(b"M%05d" % i) for i in range(count))


def schema_types(schema):
    """{(table, column): type} from the CREATE TABLE statements of schema.sql."""
    types = {}
    for table, body in re.findall(r'CREATE TABLE "(\w+)" \((.*?)\n\);', schema, re.S):
        for column, kind in re.findall(r'^\s+"(\w+)" (\w+)', body, re.M):
            types[(table, column)] = kind
    return types


class table_files(in_folder):
    def make(self, *files):
        done = run(self.folder, "--format=tables", "--output=tables", *files)
        self.assertEqual(done.returncode, 0, done.stderr)
        return self.path("tables")

    def test_the_folder_holds_each_table_its_schema_and_load_scripts(self):
        self.write_case("empty.p22", {NAME_OFFSET: b"#" * 12})  # a name of no bytes
        tables = self.make("empty.p22")
        self.assertEqual(sorted(os.listdir(tables)),
                         sorted([t + ".csv" for t in TABLES] +
                                ["load_duckdb.sql", "load_sqlite.sql", "schema.sql"]))
        with open(os.path.join(tables, "modules.csv"), "rb") as f:
            lines = f.read().split(b"\r\n")
        header = lines[0].split(b",")
        name = header.index(b"name")
        first, last = lines[1].split(b","), lines[7].split(b",")
        self.assertEqual(first[name], b'""')  # an empty text
        self.assertEqual(last[name], b"")  # the SUM entry's null
        with open(os.path.join(tables, "load_duckdb.sql")) as f:
            duckdb_script = f.read()
        self.assertNotRegex(duckdb_script, r"(?m)^\.")  # no dot-commands
        self.assertIn("allow_quoted_nulls = false", duckdb_script)

    def test_each_table_holds_what_the_json_catalog_says(self):
        # A name with a comma and a byte past ASCII, an external's name with a quote, and a
        # source time of no time of day, which warns: the cells are written apart from the JSON
        # records, so every list and every descriptor word is compared with them.
        with open(self.path("demo.p22"), "rb") as f:
            external = f.read().find(b"POSTITEM")
        self.assertLess(external, SECOND_ENTRY)  # the first module's external, not the name
        self.write_case("odd.p22", {NAME_OFFSET: b"LE,D\xe9R",
                                    external: b'PO"STITE',
                                    36: word(25 << 6 | 44)})
        files = ["odd.p22", *EXAMPLES]
        tables = self.make(*files)
        catalog = json.loads(run(self.folder, "--format=json", *files).stdout)
        modules = [(i + 1, m) for i, f in enumerate(catalog["files"]) for m in f["modules"]]

        def cell(value):
            return "" if value is None else str(value)

        def rows(table):
            with open(os.path.join(tables, table + ".csv"), newline="", encoding="utf-8") as f:
                return list(csv.reader(f))

        def list_rows(member, columns):
            return [[cell(v) for v in (i, m["nr"], p + 1)] +
                    [cell(item[c] if columns else item) for c in columns or [None]]
                    for i, m in modules for p, item in enumerate(m[member] or [])]

        self.assertIn(["LE,D\u00e9R"], [[m["name"]] for _, m in modules])
        self.assertIn('PO"STITE', [e["name"] for e in modules[0][1]["externals"]])
        self.assertNotEqual(modules[0][1]["warnings"], [])
        self.assertEqual(rows("params")[1:], list_rows("params", ["kind", "class", "size"]))
        self.assertEqual(rows("externals")[1:],
                         list_rows("externals", ["name", "uses", "nparams"]))
        self.assertEqual(rows("warnings")[1:], list_rows("warnings", None))
        header, *body = rows("modules")
        words = len(modules[0][1]["raw"])
        name = header.index("name")
        self.assertEqual([(r[name], r[-words:]) for r in body],
                         [(cell(m["name"]), [cell(v) for v in m["raw"].values()])
                          for _, m in modules])

    def test_a_folder_in_the_way_is_a_usage_error(self):
        os.mkdir(self.path("tables"))
        with open(self.path("tables/x"), "w") as f:
            f.write("x")
        with open(self.path("file"), "w") as f:
            f.write("x")
        for target in ("tables", "file"):
            with self.subTest(target=target):
                done = run(self.folder, "--format=tables", "-o", target, "demo.p22")
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                self.assertEqual(len(done.stderr.splitlines()), 1)
                self.expect_nothing_left("tables", "file")
        self.assertEqual(os.listdir(self.path("tables")), ["x"])
        os.remove(self.path("tables/x"))  # an empty folder is taken
        self.assertEqual(run(self.folder, "--format=tables", "-o", "tables", "demo.p22")
                         .returncode, 0)

    def test_load_sqlite_builds_the_databases_tables(self):
        # The sqlite3 shell's .import cannot tell an empty text from a null; the examples hold
        # neither an empty name nor a NUL byte in one.
        tables = self.make(*EXAMPLES)
        run(self.folder, "--format=sqlite", "-o", "direct.db", *EXAMPLES)
        with open(os.path.join(tables, "load_sqlite.sql"), "rb") as script:
            loaded = subprocess.run(["sqlite3", self.path("loaded.db")], cwd=tables,
                                    stdin=script, capture_output=True)
        self.assertEqual((loaded.returncode, loaded.stderr), (0, b""))
        for table in TABLES + ["defined", "callers", "unresolved", "uncalled"]:
            with self.subTest(table=table):
                query = f'SELECT * FROM "{table}"'
                got = sorted(rows_of(self.path("loaded.db"), query), key=repr)
                self.assertEqual(got, sorted(rows_of(self.path("direct.db"), query), key=repr))
        self.assertEqual(rows_of(self.path("loaded.db"), "PRAGMA foreign_key_check"), [])
        self.assertEqual(rows_of(self.path("loaded.db"), "SELECT count(*) FROM pragma_table_list "
                                                         "WHERE name = 'modules' AND strict = 1"),
                         [(1,)])

    def test_duckdb_loads_the_tables_in_the_schemas_types(self):
        self.write_case("empty.p22", {NAME_OFFSET: b"#" * 12})
        tables = self.make(*EXAMPLES, "empty.p22")
        columns, names, *views = self.duckdb(
            tables,
            "SELECT table_name, column_name, data_type FROM information_schema.columns "
            "WHERE table_name IN ('" + "','".join(TABLES) + "')",
            "SELECT name IS NULL, name FROM modules WHERE file_id = 4 AND nr IN (1, 7) ORDER BY nr",
            *VIEW_QUERIES)
        with open(os.path.join(tables, "schema.sql")) as f:
            declared = schema_types(f.read())
        self.assertEqual({(t, c): k for t, c, k in columns}, declared)
        self.assertIn("TIMESTAMP", declared.values())
        self.assertEqual(declared[("modules", "size")], "BIGINT")
        self.assertEqual(names, [[False, ""], [True, None]])  # "" stays an empty text
        # Over the examples only, the views are --xref's lists.
        shutil.rmtree(tables)
        tables = self.make(*EXAMPLES)
        views = self.duckdb(tables, *VIEW_QUERIES)
        as_numbers = [[[int(v) if isinstance(v, str) and v.isdigit() else v for v in row]
                       for row in rows] for rows in views]
        self.assertEqual(view_sets(as_numbers), xref_sets(self.folder))

    def test_pandas_keeps_version_2_10_apart_from_2_1(self):
        try:
            import pandas
        except ImportError:
            self.skipTest("python3-pandas is not installed")
        # demo.p22's first module is version 2.1; its second becomes 2.10.
        self.write_case("versions.p22", {SECOND_ENTRY + 38: bytes([2, 10])})
        tables = self.make("versions.p22")
        path = os.path.join(tables, "modules.csv")
        header = pandas.read_csv(path, nrows=0).columns
        if "version_major" not in header or "version_minor" not in header:
            self.skipTest("the catalog has no version_major and version_minor columns yet")
        # Integers that may be null (a SUM entry has no version).
        modules = pandas.read_csv(path, dtype={"version_major": "Int64", "version_minor": "Int64"})
        first, second = (modules.loc[modules["nr"] == n].iloc[0] for n in (1, 2))
        self.assertEqual((first["version_major"], first["version_minor"]), (2, 1))
        self.assertEqual((second["version_major"], second["version_minor"]), (2, 10))


class shards(in_folder):
    """An estate split three ways with --shard: the three folders of tables, loaded side by side
    into one database (meta once), hold what the whole estate's tables hold, table for table."""

    def setUp(self):
        super().setUp()
        estate = self.path("estate")
        for sub in ("a", "a/deep", "b", "c"):
            os.makedirs(os.path.join(estate, sub))
        for i, (folder, name) in enumerate([("a", "demo.p22"), ("a", "demo2.p22"), ("a/deep", "demo.b22"),
                                            ("b", "demo.p22"), ("b", "demo2.p22"), ("c", "demo.p22"),
                                            ("c", "demo.b22"), ("", "demo2.p22"), ("a/deep", "demo.p22")]):
            shutil.copyfile(self.path(name), os.path.join(estate, folder, f"{i}-{name}"))
        for folder, choice in (("whole", []), ("s1", ["--shard=1/3"]), ("s2", ["--shard=2/3"]),
                               ("s3", ["--shard=3/3"])):
            done = run(self.folder, "-r", *choice, "--format=tables", "-o", folder, "estate")
            self.assertEqual(done.returncode, 0, done.stderr)
        counts = [len(self.rows_of_csv(f, "files")) for f in ("s1", "s2", "s3")]
        self.assertEqual(sum(counts), 9)
        self.assertNotIn(0, counts, "a shard of this estate is empty: rename a library")

    def rows_of_csv(self, folder, table):
        with open(self.path(f"{folder}/{table}.csv"), newline="", encoding="utf-8") as f:
            return list(csv.reader(f))[1:]

    def test_the_shards_load_side_by_side_with_sqlite(self):
        for folder in ("whole", "s1", "s2", "s3"):
            with open(self.path(f"{folder}/load_sqlite.sql"), "rb") as script:
                loaded = subprocess.run(["sqlite3", self.path(f"{folder}.db")],
                                        cwd=self.path(folder), stdin=script, capture_output=True)
            self.assertEqual((loaded.returncode, loaded.stderr), (0, b""), folder)
        with sqlite3.connect(self.path("s1.db")) as db:
            for shard in ("s2", "s3"):
                db.execute(f"ATTACH '{self.path(shard + '.db')}' AS {shard}")
                for table in TABLES[1:]:
                    db.execute(f'INSERT INTO main."{table}" SELECT * FROM {shard}."{table}"')
                db.commit()
                db.execute(f"DETACH {shard}")
        self.assertEqual(rows_of(self.path("s1.db"), "PRAGMA foreign_key_check"), [])
        for table in TABLES + ["defined", "callers", "unresolved", "uncalled"]:
            with self.subTest(table=table):
                query = f'SELECT * FROM "{table}"'
                self.assertEqual(sorted(rows_of(self.path("s1.db"), query), key=repr),
                                 sorted(rows_of(self.path("whole.db"), query), key=repr))

    def test_the_shards_load_side_by_side_with_duckdb(self):
        # The first shard's script makes the tables; each other shard's own INSERTs add its rows.
        appends = []
        for shard in ("s2", "s3"):
            with open(self.path(f"{shard}/load_duckdb.sql")) as f:
                for line in f:
                    table = re.match(r'INSERT INTO "(\w+)" SELECT \* FROM read_csv\(\'(\w+)\.csv\'', line)
                    if table and table[1] != "meta":
                        appends.append(line.replace(f"'{table[2]}.csv'", f"'../{shard}/{table[2]}.csv'"))
        self.assertEqual(len(appends), 2 * (len(TABLES) - 1))
        queries = [f'SELECT * FROM "{t}" ORDER BY ALL'
                   for t in TABLES + ["defined", "callers", "unresolved", "uncalled"]]
        side_by_side = self.duckdb(self.path("s1"), *appends, *queries)[len(appends):]
        whole = self.duckdb(self.path("whole"), *queries)
        self.assertEqual(side_by_side, whole)
        self.assertGreater(len(whole[TABLES.index("modules")]), 9)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
