#!/usr/bin/env bash
# Installs what building and testing rizizazi needs on a fresh Debian or Ubuntu machine: only the
# packages that are missing, with apt-get (as root, or through sudo).
set -euo pipefail
# The build, the tests (GoogleTest, python3, strace), the clang, sanitizer and fuzz builds (clang and
# its runtimes), the manual page (groff, man, and mandoc for its lint), the .deb package (dpkg-shlibdeps, file, lintian), the format
# check (clang-format 14), the micro-benchmarks, and the catalog (RapidJSON and xxHash, header-only
# so the Windows build uses them too; jsonschema for the tests that validate every catalog), and the
# cross-reference's graph and page (Graphviz renders it, headless Chromium driven by Selenium opens it,
# and axe-core from npm audits it), and the catalog's database (libsqlite3; the sqlite3 shell, pandas
# and DuckDB read what it writes in the tests). The Windows build installs its own in .ci/windows.sh.
needed=(cmake make g++ clang libgtest-dev libgmock-dev python3 groff-base man-db mandoc strace
        libclang-rt-14-dev libbenchmark-dev dpkg-dev file lintian clang-format-14
        rapidjson-dev libxxhash-dev python3-jsonschema
        graphviz chromium chromium-driver python3-selenium
        libsqlite3-dev sqlite3 python3-pandas)
# npm, for DuckDB's client, where no node.js with its npm is installed already.
command -v npm >/dev/null 2>&1 || needed+=(npm)
missing=()
for package in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq || true
    "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
fi

# Test-only tools from npm, in a folder of their own (the tests are told it by CMake's
# RIZIZAZI_NODE_TOOLS): DuckDB's node.js client loads the catalog's tables.
node_tools=${RIZIZAZI_NODE_TOOLS:-/usr/local/lib/rizizazi-test-tools}
duckdb_client="@duckdb/node-api@1.5.6-r.1"
if [ ! -f "$node_tools/node_modules/@duckdb/node-api/package.json" ]; then
    echo "installing $duckdb_client in $node_tools"
    "${as_root[@]}" mkdir -p "$node_tools"
    "${as_root[@]}" npm install --prefix "$node_tools" --no-audit --no-fund --silent "$duckdb_client"
fi

# Test-only: axe-core audits the cross-reference page in the browser test, from npm's global
# folder. Where npm is missing, that part of the test is skipped and says so.
if command -v npm >/dev/null 2>&1 && [ ! -f "$(npm root -g)/axe-core/axe.min.js" ]; then
    echo "installing from npm: axe-core"
    "${as_root[@]}" npm install -g --no-fund --no-audit axe-core@4
fi
