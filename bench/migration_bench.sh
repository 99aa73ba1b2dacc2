#!/usr/bin/env bash
# The link's questions at scale: --xref (with its dead modules and copies) over a set of FILES
# libraries of MODULES modules each, 4 calls a module, and over twice as many modules; then --why
# and --if-removed on the larger set. Prints the time and the peak memory of each run.
#
#   bash bench/migration_bench.sh BUILD [MODULES_PER_FILE]   (10000 by default: 1,000,000 modules in
#                                                        100 files, 4,000,000 calls)
#
# The goals: twice the input takes at most 2.2 times the time, the peak stays under 400 MiB, and
# --why and --if-removed take no longer than --xref on the same files.
set -euo pipefail
build=$(cd "$1" && pwd)
per_file=${2:-10000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_link_set" "$work/half" 100 $((per_file / 2)) 4
"$build/bench/make_link_set" "$work/full" 100 "$per_file" 4

run() { # LABEL FOLDER ARGUMENTS...
    local label=$1 folder=$2
    shift 2
    local start end
    start=$(date +%s.%N)
    "$build/bench/peak_rss" "$work/rss" "$build/rizizazi" "$@" "$folder"/set_*.p22 > /dev/null || true
    end=$(date +%s.%N)
    printf '%-28s %8.2f s  %s\n' "$label" "$(echo "$end - $start" | bc)" "$(tr '\n' ' ' < "$work/rss")"
}
run "xref json, half" "$work/half" --xref --format=json
run "xref json" "$work/full" --xref --format=json
run "xref text" "$work/full" --xref
run "why" "$work/full" --why M0000123 --format=json
run "if-removed" "$work/full" --if-removed=M0000001,M0000002 --format=json
