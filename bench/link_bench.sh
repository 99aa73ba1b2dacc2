#!/usr/bin/env bash
# Times the cross-reference (every format) and the comparison over generated libraries of 10,000,
# 30,000 and 100,000 modules, so the growth with the size of the set shows beside the figure for
# 100,000: the best of BENCH_RUNS runs (default 3), wall and user seconds, and peak memory.
#
#   bash bench/link_bench.sh PATH-TO-RIZIZAZI
#
# The libraries are made by make_big_library (built here with cc when it is not beside the tool)
# under bench/data/link/; the second library of each size has other contents (another seed), for a
# comparison in which every module differs. Output goes to /dev/null.
set -u
[ $# -eq 1 ] || { echo "usage: bash bench/link_bench.sh PATH-TO-RIZIZAZI" >&2; exit 1; }
tool=$(realpath -- "$1") || exit 1
cd "$(dirname -- "$0")/.." || exit 1
runs=${BENCH_RUNS:-3}
data=bench/data/link
mkdir -p "$data"
gen=$data/make_big_library
if [ ! -x "$gen" ] || [ "$gen" -ot bench/make_big_library.c ]; then
    cc -O2 -o "$gen" bench/make_big_library.c || { echo "cannot build the generator" >&2; exit 1; }
fi
command -v /usr/bin/time > /dev/null || { echo "/usr/bin/time is needed" >&2; exit 1; }

library() { # COUNT SEED
    local file=$data/set$1-$2.p22
    if [ ! -e "$file" ]; then
        "$gen" lookup "$file" "$data/scratch.a" "$1" "$2" 2> /dev/null || exit 1
        rm -f "$data/scratch.a"
    fi
    printf '%s' "$file"
}

best() { # LABEL COMMAND...
    local label=$1 line wall user kib best_wall="" best_user="" best_kib=""
    shift
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$data/time.txt" -f '%e %U %M' "$@" > /dev/null 2> /dev/null
        line=$(tail -1 "$data/time.txt")
        read -r wall user kib <<< "$line"
        if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
            best_wall=$wall best_user=$user best_kib=$kib
        fi
    done
    printf '%-34s %8s s %8s s %9s KiB\n' "$label" "$best_wall" "$best_user" "$best_kib"
}

printf '%-34s %10s %10s %13s\n' "" "wall" "user" "peak memory"
for count in 10000 30000 100000; do
    one=$(library "$count" 1)
    other=$(library "$count" 2)
    best "$count lookup (for scale)" "$tool" --format=text "$one"
    for format in text json dot html; do
        best "$count --xref --format=$format" "$tool" --xref --format="$format" "$one"
    done
    best "$count --diff, the same file" "$tool" --diff --format=json "$one" "$one"
    best "$count --diff, every module other" "$tool" --diff --format=json "$one" "$other"
done
