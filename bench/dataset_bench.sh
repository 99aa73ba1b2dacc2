#!/usr/bin/env bash
# Times the catalog's database and tables on the generated library of 100,000 modules, side by side
# in one run: --format=sqlite against the sqlite3 shell running load_sqlite.sql over the tables of
# the same library, and --format=tables against --format=jsonl; the best of BENCH_RUNS runs
# (default 3), wall and user seconds, rows a second, and peak memory, with the targets:
# --format=sqlite no slower than the shell's load, --format=tables at most 3 times the JSON Lines
# time, under 32 MiB of peak memory for both. A 10,000-module library is timed as well, so the
# memory shows not to grow with the library.
#
#   bash bench/dataset_bench.sh PATH-TO-RIZIZAZI
#
# The libraries are made by make_big_library (built here with cc) under bench/data/dataset/.
set -u
[ $# -eq 1 ] || { echo "usage: bash bench/dataset_bench.sh PATH-TO-RIZIZAZI" >&2; exit 1; }
tool=$(realpath -- "$1") || exit 1
cd "$(dirname -- "$0")/.." || exit 1
runs=${BENCH_RUNS:-3}
data=bench/data/dataset
mkdir -p "$data"
gen=$data/make_big_library
if [ ! -x "$gen" ] || [ "$gen" -ot bench/make_big_library.c ]; then
    cc -O2 -o "$gen" bench/make_big_library.c || { echo "cannot build the generator" >&2; exit 1; }
fi
for needed in /usr/bin/time sqlite3; do
    command -v "$needed" > /dev/null || { echo "$needed is needed" >&2; exit 1; }
done

library() { # COUNT
    local file=$data/set$1.p22
    if [ ! -e "$file" ]; then
        "$gen" lookup "$file" "$data/scratch.a" "$1" 1 2> /dev/null || exit 1
        rm -f "$data/scratch.a"
    fi
    printf '%s' "$file"
}

# Runs a command BENCH_RUNS times, each after `clean` has removed what the last one made; sets
# best_wall, best_user and best_kib to the run of least wall time.
best() { # COMMAND...
    local line wall user kib
    best_wall="" best_user="" best_kib=""
    for _ in $(seq "$runs"); do
        clean
        /usr/bin/time -o "$data/time.txt" -f '%e %U %M' "$@" > /dev/null 2> "$data/stderr.txt" ||
            { echo "failed: $* ($(cat "$data/stderr.txt"))" >&2; exit 1; }
        line=$(tail -1 "$data/time.txt")
        read -r wall user kib <<< "$line"
        if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
            best_wall=$wall best_user=$user best_kib=$kib
        fi
    done
}

clean() { rm -rf "$data/out.db" "$data/out.tables" "$data/loaded.db"; }

row() { # LABEL ROWS
    local per_second
    per_second=$(awk -v r="$2" -v w="$best_wall" 'BEGIN { printf "%.0f", (w > 0 ? r / w : 0) }')
    printf '%-40s %8s s %8s s %12s %9s KiB\n' "$1" "$best_wall" "$best_user" "$per_second" \
        "$best_kib"
}

verdict() { # TEXT PASSED
    printf '  %-70s %s\n' "$1" "$([ "$2" = 1 ] && echo PASS || echo FAIL)"
}

printf '%-40s %10s %10s %12s %13s\n' "" "wall" "user" "rows/s" "peak memory"
for count in 10000 100000; do
    lib=$(library "$count")
    # The rows of every table, as the database holds them.
    clean
    "$tool" --format=sqlite -o "$data/out.db" "$lib" || exit 1
    rows=0
    for table in files modules params externals warnings meta; do
        rows=$((rows + $(sqlite3 "$data/out.db" "SELECT count(*) FROM $table")))
    done

    best "$tool" --format=jsonl "$lib"
    row "$count --format=jsonl" "$rows"
    jsonl=$best_wall
    best "$tool" --format=tables -o "$data/out.tables" "$lib"
    row "$count --format=tables" "$rows"
    tables=$best_wall tables_kib=$best_kib
    best "$tool" --format=sqlite -o "$data/out.db" "$lib"
    row "$count --format=sqlite" "$rows"
    sqlite=$best_wall sqlite_kib=$best_kib
    # The shell's load of the same tables, made once.
    rm -rf "$data/tables.$count"
    "$tool" --format=tables -o "$data/tables.$count" "$lib" || exit 1
    clean() { rm -f "$data/loaded.db"; }
    best sh -c "cd '$data/tables.$count' && sqlite3 ../loaded.db < load_sqlite.sql"
    row "$count sqlite3 < load_sqlite.sql" "$rows"
    shell=$best_wall
    clean() { rm -rf "$data/out.db" "$data/out.tables" "$data/loaded.db"; }

    verdict "$count: --format=sqlite ($sqlite s) no slower than the shell's load ($shell s)" \
        "$(awk -v a="$sqlite" -v b="$shell" 'BEGIN { print (a <= b) }')"
    verdict "$count: --format=tables ($tables s) at most 3 x --format=jsonl ($jsonl s)" \
        "$(awk -v a="$tables" -v b="$jsonl" 'BEGIN { print (a <= 3 * b) }')"
    verdict "$count: peak memory under 32 MiB (sqlite $sqlite_kib KiB, tables $tables_kib KiB)" \
        "$(awk -v a="$sqlite_kib" -v b="$tables_kib" 'BEGIN { print (a < 32768 && b < 32768) }')"
done
clean
