#!/usr/bin/env bash
# The link's questions at scale: --xref (with its dead modules and copies) over a set of 100
# libraries of MODULES modules each, 4 calls a module, and over half as many modules; then --why
# and --if-removed on the larger set. Prints, for each run, the best wall and CPU time (user and
# system) of BENCH_RUNS runs (default 5) and the peak resident size, then each goal with PASS or
# FAIL. The runs compared by a goal are made in turns.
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

# The best wall and CPU time of COMMANDS (each a command line, run through the shell), in turns,
# so that a change of the machine's load falls on each of them alike, and the peak resident size
# of each (ru_maxrss, the pages of mapped files included): a "WALL CPU PEAK_KIB" line for each.
best_times() {
    python3 - "$runs" "$@" <<'PY'
import os, subprocess, sys, time
runs, commands = int(sys.argv[1]), sys.argv[2:]
best = [[float("inf"), float("inf"), 0] for _ in commands]
for _ in range(runs):
    for i, command in enumerate(commands):
        start = time.perf_counter()
        child = subprocess.Popen(["sh", "-c", "exec " + command + " > /dev/null 2>&1"])
        _, _, usage = os.wait4(child.pid, 0)
        best[i][0] = min(best[i][0], time.perf_counter() - start)
        best[i][1] = min(best[i][1], usage.ru_utime + usage.ru_stime)
        best[i][2] = max(best[i][2], usage.ru_maxrss)
for wall, cpu, peak in best:
    print(f"{wall:.3f} {cpu:.3f} {peak}")
PY
}
# FOLDER ARGUMENTS...: the command line of a run over the files of FOLDER.
command_of() {
    local folder=$1
    shift
    echo "$build/rizizazi $* $folder/set_*.p22"
}
# LABEL... (each with its command line in $work/LABEL.cmd): timed in turns; prints a row per label
# and leaves "WALL CPU PEAK_KIB" in $work/LABEL.
measure() {
    local commands=() label times i=1
    for label in "$@"; do commands+=("$(cat "$work/$label.cmd")"); done
    times=$(best_times "${commands[@]}")
    for label in "$@"; do
        local wall cpu peak
        sed -n "${i}p" <<< "$times" > "$work/$label"
        i=$((i + 1))
        read -r wall cpu peak < "$work/$label"
        printf '%-16s wall %7.3f s  cpu %7.3f s  peak %7d KiB\n' "$label" "$wall" "$cpu" "$peak"
    done
}
command_of "$work/half" --xref --format=json > "$work/json_half.cmd"
command_of "$work/full" --xref --format=json > "$work/json.cmd"
command_of "$work/half" --xref > "$work/text_half.cmd"
command_of "$work/full" --xref > "$work/text.cmd"
command_of "$work/full" --why M0000123 --format=json > "$work/why.cmd"
command_of "$work/full" --if-removed=M0000001,M0000002 --format=json \
    > "$work/if_removed.cmd"
measure json_half json why if_removed
measure text_half text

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
