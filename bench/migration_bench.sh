#!/usr/bin/env bash
# The link's questions at scale: --xref (with its dead modules and copies) over a set of 100
# libraries of MODULES modules each, 4 calls a module, and over half as many modules; then --why
# and --if-removed on the larger set. Prints, for each run, the best wall and CPU time (user and
# system) of BENCH_RUNS runs (default 5) and the peak memory of one more run under peak_rss, then
# each goal with PASS or FAIL.
#
#   bash bench/migration_bench.sh BUILD [MODULES_PER_FILE]   (10000 by default: 1,000,000 modules in
#                                                        100 files, 4,000,000 calls)
#
# The goals: twice the input takes at most 2.2 times the time, the peak stays under 400 MiB, and
# --why and --if-removed take no longer than --xref on the same files. The times are wall times
# on a machine that other work shares: the load (uptime) is printed first, and a ratio is only
# as steady as that load.
set -euo pipefail
build=$(cd "$1" && pwd)
per_file=${2:-10000}
runs=${BENCH_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_link_set" "$work/half" 100 $((per_file / 2)) 4
"$build/bench/make_link_set" "$work/full" 100 "$per_file" 4
uptime

# LABEL FOLDER ARGUMENTS...: prints the row and leaves "WALL CPU PEAK_KIB" in $work/LABEL.
run() {
    local label=$1 folder=$2
    shift 2
    local times
    times=$(python3 - "$runs" "$build/rizizazi" "$@" "$folder"/set_*.p22 <<'PY'
import os, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
wall = cpu = float("inf")
for _ in range(runs):
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    wall = min(wall, time.perf_counter() - start)
    cpu = min(cpu, usage.ru_utime + usage.ru_stime)
print(f"{wall:.3f} {cpu:.3f}")
PY
    )
    "$build/bench/peak_rss" "$work/rss" "$build/rizizazi" "$@" "$folder"/set_*.p22 > /dev/null ||
        true
    local peak
    read -r peak _ < "$work/rss"
    echo "$times $peak" > "$work/$label"
    read -r wall cpu <<< "$times"
    printf '%-16s wall %7.3f s  cpu %7.3f s  peak %7d KiB\n' "$label" "$wall" "$cpu" "$peak"
}
run json_half "$work/half" --xref --format=json
run json "$work/full" --xref --format=json
run text_half "$work/half" --xref
run text "$work/full" --xref
run why "$work/full" --why M0000123 --format=json
run if_removed "$work/full" --if-removed=M0000001,M0000002 --format=json

# TEXT ratio A B LIMIT (A over B) or TEXT mib KIB 1 LIMIT: the value, and PASS where it is at
# most LIMIT.
goal() {
    python3 - "$@" <<'PY'
import sys
text, kind, a, b, limit = sys.argv[1:6]
value = float(a) / float(b) if kind == "ratio" else float(a) / 1024
verdict = "PASS" if value <= float(limit) else "FAIL"
unit = "MiB" if kind == "mib" else "x"
print(f"{text:<44} {value:8.2f} {unit:<3} (at most {limit}) {verdict}")
PY
}
field() { cut -d' ' -f"$2" "$work/$1"; }
goal "xref json, twice the input: time" ratio "$(field json 1)" "$(field json_half 1)" 2.2
goal "xref text, twice the input: time" ratio "$(field text 1)" "$(field text_half 1)" 2.2
goal "why against xref json: time" ratio "$(field why 1)" "$(field json 1)" 1.0
goal "if-removed against xref json: time" ratio "$(field if_removed 1)" "$(field json 1)" 1.0
for label in json text why if_removed; do
    goal "$label: peak" mib "$(field "$label" 3)" 1 400
done
