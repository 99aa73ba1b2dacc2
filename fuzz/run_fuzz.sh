#!/usr/bin/env bash
# Builds the fuzz targets with the fuzz preset and runs each one over its seed corpus.
#
#   fuzz/run_fuzz.sh [seconds in all]       default 150
#
# Every target (each fuzz/fuzz_*.cpp) runs, for an equal share of the time, at least a second.
# New inputs go to build-fuzz/corpus-work/<target>/, never into the checked-in fuzz/corpus/;
# findings (crash-*, timeout-*, oom-*, slow-unit-*) to build-fuzz/findings/<target>/. With
# FUZZ_FORK=N each target runs N worker processes and goes on after a finding, to collect them
# all in one long run; without it the run stops at the first finding. The script fails when any
# target failed or left a finding, so CI can call it as it is.
set -uo pipefail
total=${1:-150}
fork=${FUZZ_FORK:-0}
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j"$(nproc)" >/dev/null || {
    echo "run_fuzz: the fuzz build failed" >&2
    cmake --build --preset fuzz 2>&1 | grep -E "error|Error" | head -20 >&2
    exit 1
}

targets=()
for source in fuzz/fuzz_*.cpp; do
    name=${source#fuzz/fuzz_}
    targets+=("${name%.cpp}")
done
seconds=$((total / ${#targets[@]}))
[ "$seconds" -ge 1 ] || seconds=1

failed=0
for target in "${targets[@]}"; do
    work=build-fuzz/corpus-work/$target
    findings=build-fuzz/findings/$target
    mkdir -p "$work" "$findings"
    options=(-max_total_time="$seconds" -timeout=5 -rss_limit_mb=512 -print_final_stats=1
             -artifact_prefix="$findings/")
    if [ "$fork" -gt 0 ]; then
        options+=(-fork="$fork" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    fi
    echo "== fuzz_$target for ${seconds}s"
    log=build-fuzz/fuzz_$target.log
    seeds=()
    [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
    build-fuzz/fuzz/fuzz_$target "${options[@]}" "$work" "${seeds[@]}" >"$log" 2>&1
    status=$?
    grep -E "^(stat::|#[0-9]+ +DONE)|Done [0-9]+ runs" "$log" | tail -8
    left=$(find "$findings" -type f | wc -l)
    if [ "$status" -ne 0 ] || [ "$left" -ne 0 ]; then
        echo "fuzz_$target: status $status, $left finding(s) in $findings; log in $log" >&2
        grep -E "ERROR|runtime error|broken property" "$log" | sort | uniq -c | head -20 >&2
        failed=1
    fi
done
exit $failed
