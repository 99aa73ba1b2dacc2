#!/usr/bin/env bash
# Times an estate run: LIBRARIES generated libraries of about 3 MB each (default 400), cached,
# catalogued as JSON Lines into /dev/null with -j 1 and with -j 8, and walked with -r against
# naming every file. The best of BENCH_RUNS runs (default 3), wall seconds.
#
#   bash bench/estate_bench.sh PATH-TO-RIZIZAZI [LIBRARIES]
#
# Targets: -j 8 takes at most 0.3 of the wall time of -j 1, on a machine with at least 8 cores
# (on fewer the ratio is printed and no target applies); -r within 5% or 50 ms of naming the
# files. The libraries are made by make_big_library (built here with cc) under bench/data/estate/,
# each with a seed of its own.
set -u
[ $# -ge 1 ] && [ $# -le 2 ] || {
    echo "usage: bash bench/estate_bench.sh PATH-TO-RIZIZAZI [LIBRARIES]" >&2
    exit 1
}
tool=$(realpath -- "$1") || exit 1
count=${2:-400}
cd "$(dirname -- "$0")/.." || exit 1
runs=${BENCH_RUNS:-3}
data=bench/data/estate
estate=$data/libraries-$count
mkdir -p "$estate"
gen=$data/make_big_library
if [ ! -x "$gen" ] || [ "$gen" -ot bench/make_big_library.c ]; then
    cc -O2 -o "$gen" bench/make_big_library.c || { echo "cannot build the generator" >&2; exit 1; }
fi

# About 2,500 entries make 3 MB.
for ((i = 1; i <= count; i++)); do
    file=$estate/lib$(printf '%04d' "$i").p22
    if [ ! -e "$file" ]; then
        "$gen" lookup "$file" "$data/scratch.a" 2500 "$i" 2> /dev/null || exit 1
        rm -f "$data/scratch.a"
    fi
done
# Read once, so that every timed run finds the files cached alike.
cat "$estate"/*.p22 > /dev/null
mapfile -t named < <(printf '%s\n' "$estate"/*.p22 | LC_ALL=C sort)
bytes=$(cat "$estate"/*.p22 | wc -c)

# The best wall time of the runs of a command, in seconds.
best() {
    local best_time="" t
    for ((r = 0; r < runs; r++)); do
        local start end
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1 < /dev/null
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best_time" ] || (($(echo "$t < $best_time" | bc -l))); then best_time=$t; fi
    done
    printf '%.3f' "$best_time"
}

cores=$(nproc)
echo "estate: $count libraries, $((bytes / 1000000)) MB, cached; $cores cores available"
one=$(best "$tool" --format=jsonl -j 1 "${named[@]}")
eight=$(best "$tool" --format=jsonl -j 8 "${named[@]}")
ratio=$(echo "$eight / $one" | bc -l)
printf '%-44s %8s s\n' "--format=jsonl -j 1" "$one" "--format=jsonl -j 8" "$eight"
if [ "$cores" -ge 8 ]; then
    verdict=$( (($(echo "$ratio <= 0.3" | bc -l))) && echo PASS || echo FAIL)
    printf '%-44s %8.3f   target <= 0.300  %s\n' "-j 8 / -j 1" "$ratio" "$verdict"
else
    printf '%-44s %8.3f   (fewer than 8 cores: no target)\n' "-j 8 / -j 1" "$ratio"
fi
listed=$(best "$tool" --format=jsonl -j 8 "${named[@]}")
walked=$(best "$tool" --format=jsonl -j 8 -r "$estate")
printf '%-44s %8s s\n' "-j 8, the files named" "$listed" "-j 8, -r over their folder" "$walked"
over=$(echo "$walked - $listed" | bc -l)
verdict=$( (($(echo "$over <= 0.05 || $walked <= $listed * 1.05" | bc -l))) && echo PASS || echo FAIL)
printf '%-44s %8.3f s target <= 5%% or 0.050 s  %s\n' "-r beyond naming" "$over" "$verdict"
