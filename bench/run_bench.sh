#!/usr/bin/env bash
# Measures rizizazi against minimal reference programs and prints a table of
# the results, one row per measurement, with the target and PASS or FAIL.
#
#   bash bench/run_bench.sh [path-to-rizizazi]
#
# Without an argument the tool and the helpers are built with the "bench"
# preset (build-bench/, Release). The libraries are generated under
# bench/data/ when missing or older than the generator. Every timed run
# sends its output to /dev/null (the pipe rows through cat into it) and
# reads /dev/null as input; the timing process is pinned to one core with
# taskset where possible, and the programs it starts inherit that.
#
# Environment: BENCH_RUNS (timed runs per command, default 5),
# BENCH_STARTUP_RUNS (runs of the start-up comparison, default 200).
#
# A missing tool (taskset, strace, /usr/bin/time, llvm-ar, xxd) skips its
# row with a message. The script exits 0 once it has printed its table,
# whether or not the targets are met; 1 when it could not build or generate
# what it needs.

set -u

runs=${BENCH_RUNS:-5}
startup_runs=${BENCH_STARTUP_RUNS:-200}

tool=""
if [ $# -ge 1 ]; then
    tool=$(realpath -m -- "$1") || exit 1
fi
cd "$(dirname -- "$0")/.." || exit 1
root=$(pwd)
data=bench/data
mkdir -p "$data"

say() { printf '%s\n' "$*" >&2; }
die() {
    say "run_bench: $*"
    exit 1
}

# ---------------------------------------------------------------------------
# Build

helpers_dir=build-bench/bench
helper_names=(make_big_library ref_walk ref_hexdump peak_rss hello)
build_log=$data/build.log
: >"$build_log"

helpers_present() {
    local h
    for h in "${helper_names[@]}"; do
        [ -x "$helpers_dir/$h" ] || return 1
    done
}

# Compiles the helpers straight with the C and C++ compilers, for when the
# project as a whole does not configure or build. A helper newer than its
# sources is kept, so the generated data stay valid.
build_helpers_directly() {
    helpers_dir=$data/bin
    mkdir -p "$helpers_dir"
    local cc=${CC:-cc} cxx=${CXX:-c++} f
    for f in make_big_library ref_walk ref_hexdump peak_rss; do
        [ "$helpers_dir/$f" -nt "bench/$f.c" ] && [ "$helpers_dir/$f" -nt bench/ref_io.h ] &&
            continue
        "$cc" -std=c11 -O2 -Wall -Wextra -o "$helpers_dir/$f" "bench/$f.c" >>"$build_log" 2>&1 ||
            return 1
    done
    [ "$helpers_dir/hello" -nt bench/hello.cpp ] ||
        "$cxx" -std=c++20 -O2 -Wall -Wextra -o "$helpers_dir/hello" bench/hello.cpp >>"$build_log" 2>&1
}

say "building (log: $build_log) ..."
configured=0
if cmake --preset bench >>"$build_log" 2>&1; then
    configured=1
else
    say "run_bench: 'cmake --preset bench' failed; see $build_log"
fi
if [ -z "$tool" ]; then
    tool=$root/build-bench/rizizazi
    if [ $configured = 1 ] && ! cmake --build --preset bench -j >>"$build_log" 2>&1; then
        say "run_bench: the full build failed (rizizazi rows will fail); see $build_log"
        cmake --build --preset bench -j --target "${helper_names[@]}" >>"$build_log" 2>&1
    fi
elif [ $configured = 1 ]; then
    cmake --build --preset bench -j --target "${helper_names[@]}" >>"$build_log" 2>&1
fi
if ! helpers_present; then
    say "run_bench: building the helpers with the compiler directly"
    build_helpers_directly || {
        tail -n 20 "$build_log" >&2
        die "cannot build the benchmark helpers"
    }
fi
gen=$helpers_dir/make_big_library

# ---------------------------------------------------------------------------
# Data

# generate FILE GENERATOR-ARGS...: runs the generator when FILE is missing or
# older than the generator. It writes to temporary names first, so an
# interrupted run leaves no half-written library behind.
generate() {
    local file=$1 kind=$2
    shift 2
    [ -e "$file" ] && [ "$file" -nt "$gen" ] && return 0
    say "generating $file ..."
    case $kind in
    lookup)
        local archive=$1
        shift
        "$gen" lookup "$file.tmp" "$archive.tmp" "$@" || die "generator failed for $file"
        mv -f "$archive.tmp" "$archive"
        ;;
    *) "$gen" "$kind" "$file.tmp" "$@" || die "generator failed for $file" ;;
    esac
    mv -f "$file.tmp" "$file"
}

generate "$data/big.p22" lookup "$data/big.a" 100000 1
generate "$data/small.p22" lookup "$data/small.a" 10000 2
generate "$data/mem16.p22" lookup "$data/mem16.a" 13800 3
generate "$data/code.p22" detail 128
generate "$data/empty.p22" empty

# The 1 GB library (880,000 modules) is made only with 3 GiB to spare.
huge=$data/huge.p22
huge_skip=""
if [ ! -e "$huge" ] || [ "$gen" -nt "$huge" ]; then
    avail_kib=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
    if [ -n "$avail_kib" ] && [ "$avail_kib" -ge $((3 * 1024 * 1024 + 1050 * 1024)) ]; then
        say "generating $huge ..."
        # No archive is wanted of this one: it goes to /dev/null.
        "$gen" lookup "$huge.tmp" /dev/null 880000 4 || die "generator failed for $huge"
        mv -f "$huge.tmp" "$huge"
    else
        rm -f "$huge"
        huge_skip="only ${avail_kib:-?} KiB free on the disk of $data"
    fi
fi

# The DETAIL library with 1 GiB of code, under the same rule.
code1g=$data/code1g.p22
code1g_skip=""
if [ ! -e "$code1g" ] || [ "$gen" -nt "$code1g" ]; then
    avail_kib=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
    if [ -n "$avail_kib" ] && [ "$avail_kib" -ge $((3 * 1024 * 1024 + 1050 * 1024)) ]; then
        say "generating $code1g ..."
        "$gen" detail "$code1g.tmp" 1024 || die "generator failed for $code1g"
        mv -f "$code1g.tmp" "$code1g"
    else
        rm -f "$code1g"
        code1g_skip="only ${avail_kib:-?} KiB free on the disk of $data"
    fi
fi

# The tool takes DOS-style names: "lib-" and backslashes as separators.
dos_name() { printf 'lib-%s' "${1//\//\\}"; }

# ---------------------------------------------------------------------------
# Measuring

# Runs a command several times with /dev/null as its input and output and
# reports wall-clock and CPU (user + system) time and the exit code.
#   median RUNS CMD...  one warm-up run, then "median_wall median_cpu exit"
#   total RUNS CMD...   "total_wall total_cpu exit"
#   pipe RUNS CMD...    like median, with the output going through a pipe into
#                       cat (which writes to /dev/null); the CPU time is CMD's
# The exit code is the first non-zero one seen (127: could not start).
read -r -d '' timer_py <<'EOF'
import os, statistics, sys, time

mode, runs, cmd = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
null = os.open(os.devnull, os.O_RDWR)
actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1),
           (os.POSIX_SPAWN_DUP2, null, 2)]

def run_once():
    start = time.perf_counter()
    consumer = None
    try:
        if mode == "pipe":
            r, w = os.pipe()
            consumer = os.posix_spawnp("cat", ["cat"], os.environ, file_actions=[
                (os.POSIX_SPAWN_DUP2, r, 0), (os.POSIX_SPAWN_DUP2, null, 1),
                (os.POSIX_SPAWN_CLOSE, w)])
            pid = os.posix_spawnp(cmd[0], cmd, os.environ, file_actions=[
                actions[0], (os.POSIX_SPAWN_DUP2, w, 1), actions[2], (os.POSIX_SPAWN_CLOSE, r)])
            os.close(r)
            os.close(w)
        else:
            pid = os.posix_spawnp(cmd[0], cmd, os.environ, file_actions=actions)
    except OSError:
        print("- - 127")
        sys.exit(0)
    _, status, usage = os.wait4(pid, 0)
    if consumer is not None:
        os.waitpid(consumer, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)

if mode != "total":
    run_once()
results = [run_once() for _ in range(runs)]
code = next((r[2] for r in results if r[2] != 0), 0)
if mode != "total":
    print("%.6f %.6f %d" % (statistics.median(r[0] for r in results),
                            statistics.median(r[1] for r in results), code))
else:
    print("%.6f %.6f %d" % (sum(r[0] for r in results), sum(r[1] for r in results), code))
EOF

pin=()
pin_note="not pinned (taskset missing)"
if command -v taskset >/dev/null 2>&1; then
    cpu=$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')
    if taskset -c "$cpu" true 2>/dev/null; then
        pin=(taskset -c "$cpu")
        pin_note="pinned to CPU $cpu"
    else
        pin_note="not pinned (taskset -c $cpu failed)"
    fi
fi

measure() { "${pin[@]}" python3 -c "$timer_py" "$@"; }

# Peak resident size in KiB of one run, and its exit code: GNU time where
# there is one, else the peak_rss helper. (Not the timing script's wait4:
# a program started from the interpreter inherits the interpreter's
# high-water mark.)
peak_kib() {
    local out code
    out=$(mktemp)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f %M -o "$out" "$@" </dev/null >/dev/null 2>&1
    else
        "$helpers_dir/peak_rss" "$out" "$@" </dev/null >/dev/null 2>&1
    fi
    code=$?
    printf '%s %d\n' "$(tail -n 1 "$out")" "$code"
    rm -f "$out"
}

# calc EXPR [DECIMALS]: the value of an arithmetic expression, "-" when it
# cannot be had (a measurement missing or a division by zero).
calc() {
    awk "BEGIN { printf \"%.${2:-2}f\", $1 }" 2>/dev/null || echo -
}
ratio() {
    if awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 > 0 && b + 0 > 0) }'; then
        calc "$1 / $2"
    else
        echo -
    fi
}
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a ~ /^[0-9.]+$/ && a + 0 <= b + 0) }'; }

# ---------------------------------------------------------------------------
# Table

misses=()
row() { printf '%-24s %-23s %16s %6s %8s  %s\n' "$@"; }
# judge NAME OK EXIT: sets result to PASS when OK is 1 and EXIT is 0, else to
# FAIL, and records the miss.
judge() {
    if [ "${3:-127}" != 0 ]; then
        misses+=("$1 (exit ${3:-?})")
        result="FAIL (exit ${3:-?})"
    elif [ "$2" = 1 ]; then
        result=PASS
    else
        misses+=("$1")
        result=FAIL
    fi
}
skip() { row "$1" "$2" "-" "-" "-" "skipped: $3"; }

llvm_ar=$(command -v llvm-ar || compgen -c llvm-ar- | sort -V | tail -n 1)

echo "rizizazi benchmarks: $tool"
echo "$(nproc) CPUs ($(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)), $pin_note," \
    "median of $runs runs after one warm-up"
echo
row workload tool value ratio target result
row "------------------------" "-----------------------" "----------------" "------" \
    "--------" "------"

# secs VALUE: a time in seconds for the value column.
# with_unit VALUE UNIT: VALUE and its unit, or "-" for a missing value.
with_unit() { if [ "$1" = - ]; then echo -; else echo "$1 $2"; fi; }
secs() { with_unit "$(calc "${1:-x}" 4)" s; }

# LOOKUP on 100,000 modules.
w="LOOKUP 100k modules"
read -r ref_s _ ref_rc <<<"$(measure median "$runs" "$helpers_dir/ref_walk" "$data/big.p22")"
row "$w" ref_walk "$(secs "$ref_s")" "" "" "reference (exit ${ref_rc:-?})"
ar_s=""
if [ -n "$llvm_ar" ]; then
    read -r ar_s _ ar_rc <<<"$(measure median "$runs" "$llvm_ar" t "$data/big.a")"
    row "$w" "llvm-ar t" "$(secs "$ar_s")" "" "" "reference (exit ${ar_rc:-?})"
else
    skip "$w" "llvm-ar t" "llvm-ar not found"
fi
read -r t_s _ t_rc <<<"$(measure median "$runs" "$tool" "$(dos_name "$data/big.p22")" /q)"
r=$(ratio "$t_s" "$ref_s")
judge "LOOKUP vs ref_walk" "$(le "$r" 1.2 && echo 1)" "$t_rc"
row "$w" "rizizazi vs ref_walk" "$(secs "$t_s")" "$r" "<= 1.2" "$result"
if [ -n "$ar_s" ]; then
    r=$(ratio "$t_s" "$ar_s")
    judge "LOOKUP vs llvm-ar t" "$(le "$r" 0.7 && echo 1)" "$t_rc"
    row "$w" "rizizazi vs llvm-ar t" "$(secs "$t_s")" "$r" "<= 0.7" "$result"
fi
# The catalog of the same library as JSON Lines, about ten times the bytes of the report, and
# every code area read for its digest.
read -r j_s _ j_rc <<<"$(measure median "$runs" "$tool" --format=jsonl "$data/big.p22")"
r=$(ratio "$j_s" "$t_s")
judge "jsonl vs LOOKUP" "$(le "$r" 3 && echo 1)" "$j_rc"
row "$w" "rizizazi jsonl vs LOOKUP" "$(secs "$j_s")" "$r" "<= 3" "$result"

# DETAIL on 128 MB and 1 GB of code, in CPU time (user + system), with the
# rate of code bytes read; then through a pipe against cat moving the same
# bytes of output (both ends of the pipe on the one pinned CPU).
detail_rows() { # LIBRARY LABEL
    local lib=$1 w="DETAIL $2, cpu" ref_c ref_rc t_c t_rc xxd_c xxd_rc size
    size=$(stat -c %s "$lib")
    read -r _ ref_c ref_rc <<<"$(measure median "$runs" "$helpers_dir/ref_hexdump" "$lib")"
    row "$w" ref_hexdump "$(secs "$ref_c")" "" "" "reference (exit ${ref_rc:-?})"
    xxd_c=""
    if [ "$2" = "128 MB" ] && command -v xxd >/dev/null 2>&1; then
        read -r _ xxd_c xxd_rc <<<"$(measure median "$runs" xxd "$lib")"
        row "$w" xxd "$(secs "$xxd_c")" "" "" "information (exit ${xxd_rc:-?})"
    elif [ "$2" = "128 MB" ]; then
        skip "$w" xxd "xxd not found"
    fi
    read -r _ t_c t_rc <<<"$(measure median "$runs" "$tool" "$(dos_name "$lib")" /d/q)"
    r=$(ratio "$t_c" "$ref_c")
    judge "DETAIL $2 vs ref_hexdump" "$(le "$r" 0.6 && echo 1)" "$t_rc"
    row "$w" "rizizazi vs ref_hexdump" "$(secs "$t_c")" "$r" "<= 0.6" \
        "$result, $(calc "$size / ${t_c:-0} / 1e6" 0) MB/s in"
    if [ -n "$xxd_c" ]; then
        row "$w" "rizizazi vs xxd" "$(secs "$t_c")" "$(ratio "$t_c" "$xxd_c")" "" information
    fi
}
detail_rows "$data/code.p22" "128 MB"
if [ -n "$code1g_skip" ]; then
    skip "DETAIL 1 GB, cpu" rizizazi "$code1g_skip"
else
    detail_rows "$code1g" "1 GB"
fi

w="DETAIL 128 MB, pipe"
dump=$data/code.dump
avail_kib=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
if [ -n "$avail_kib" ] && [ "$avail_kib" -ge $((3 * 1024 * 1024 + 700 * 1024)) ] &&
    "$tool" "$(dos_name "$data/code.p22")" /d/q </dev/null >"$dump"; then
    read -r cat_wall cat_c cat_rc <<<"$(measure pipe "$runs" cat "$dump")"
    row "$w" "cat of the same output" "$(secs "$cat_c")" "" "" \
        "reference, $(calc "${cat_wall:-x}" 3) s wall (exit ${cat_rc:-?})"
    read -r t_wall t_c t_rc <<<"$(measure pipe "$runs" "$tool" "$(dos_name "$data/code.p22")" /d/q)"
    r=$(ratio "$t_c" "$cat_c")
    judge "DETAIL through a pipe vs cat" "$(le "$r" 1.2 && echo 1)" "$t_rc"
    row "$w" "rizizazi vs cat" "$(secs "$t_c")" "$r" "<= 1.2" \
        "$result, $(calc "${t_wall:-x}" 3) s wall ($(ratio "$t_wall" "$cat_wall") of cat's)"
else
    skip "$w" rizizazi "no room for its 660 MB of output in $data, or no output was made"
fi
rm -f "$dump"

# Peak memory of LOOKUP.
mib() { with_unit "$(calc "${1:-x} / 1024")" MiB; }
w="peak memory, LOOKUP"
read -r kib _ <<<"$(peak_kib "$helpers_dir/hello")"
row "$w" hello "$(mib "$kib")" "" "" information
read -r kib _ <<<"$(peak_kib "$helpers_dir/ref_walk" "$data/mem16.p22")"
row "$w" "ref_walk, 16 MB" "$(mib "$kib")" "" "" information
for lib in mem16 huge; do
    label="rizizazi, 16 MB"
    [ $lib = huge ] && label="rizizazi, 1 GB"
    if [ $lib = huge ] && [ -n "$huge_skip" ]; then
        skip "$w" "$label" "$huge_skip"
        continue
    fi
    read -r kib code <<<"$(peak_kib "$tool" "$(dos_name "$data/$lib.p22")" /q)"
    judge "peak memory $label" "$(le "$kib" 4095 && echo 1)" "$code"
    row "$w" "$label" "$(mib "$kib")" "" "< 4 MiB" "$result"
    read -r kib code <<<"$(peak_kib "$tool" --format=jsonl "$data/$lib.p22")"
    judge "peak memory jsonl $label" "$(le "$kib" 4095 && echo 1)" "$code"
    row "$w" "$label, jsonl" "$(mib "$kib")" "" "< 4 MiB" "$result"
done

# Start-up: an empty library against a C++ hello world, in CPU time.
w="start-up, $startup_runs runs"
read -r h_wall h_cpu _ <<<"$(measure total "$startup_runs" "$helpers_dir/hello")"
row "$w" hello "$(with_unit "$(calc "${h_cpu:-x} * 1000 / $startup_runs" 3)" "ms cpu")" "" "" \
    "reference, $(calc "${h_wall:-x}" 3) s wall in all"
read -r t_wall t_cpu t_rc <<<"$(measure total "$startup_runs" "$tool" "$(dos_name "$data/empty.p22")" /q)"
r=$(ratio "$t_cpu" "$h_cpu")
judge "start-up vs hello" "$(le "$r" 1.5 && echo 1)" "$t_rc"
row "$w" "rizizazi, empty library" \
    "$(with_unit "$(calc "${t_cpu:-x} * 1000 / $startup_runs" 3)" "ms cpu")" "$r" \
    "<= 1.5" "$result, $(calc "${t_wall:-x}" 3) s wall in all"

# System calls of LOOKUP: reads and repositionings should follow the file's
# size in 64 KiB buffers and writes the size of the output, neither the
# number of entries. Allowed: two reads or seeks per 64 KiB of library and one
# write per 16 entries, each plus 32 for start-up.
w="syscalls, LOOKUP"
if command -v strace >/dev/null 2>&1; then
    summary=()
    for lib in small big; do
        modules=10000
        [ $lib = big ] && modules=100000
        label="rizizazi, $((modules / 1000))k modules"
        trace=$(mktemp)
        strace -c -f -o "$trace" "$tool" "$(dos_name "$data/$lib.p22")" /q </dev/null >/dev/null 2>&1
        t_rc=$?
        # Summary lines: % time, seconds, usecs/call, calls, [errors,] syscall.
        read -r reads seeks writes <<<"$(awk '
            $NF ~ /^(read|pread64|readv|preadv|preadv2)$/ { r += $4 }
            $NF ~ /^(lseek|_llseek)$/ { s += $4 }
            $NF ~ /^(write|writev|pwrite64|pwritev|pwritev2)$/ { w += $4 }
            END { print r + 0, s + 0, w + 0 }' "$trace")"
        rm -f "$trace"
        size=$(stat -c %s "$data/$lib.p22")
        blocks=$(((size + 65535) / 65536))
        ok=$( ((reads + seeks <= 2 * blocks + 32 && writes <= modules / 16 + 32)) && echo 1)
        judge "syscalls $label" "$ok" "$t_rc"
        row "$w" "$label" "r $reads s $seeks w $writes" "$(calc "($reads + $seeks) / $blocks")" \
            "<= 2/blk" "$result"
        summary+=("$((modules / 1000))k modules, $blocks blocks of 64 KiB:" \
            "$(calc "($reads + $seeks) / $blocks") reads+seeks per block," \
            "$(calc "$writes * 1000 / $modules" 1) writes per 1000 entries;")
        if ((reads + seeks <= 2 * blocks + 32)); then
            summary+=("reads and seeks grow with the file's size in 64 KiB buffers.")
        else
            summary+=("reads and seeks grow faster than the file's size in 64 KiB buffers.")
        fi
        if ((writes <= modules / 16 + 32)); then
            summary+=("Writes do not grow with the entries.")
        else
            summary+=("Writes grow with the entries.")
        fi
        echo "    ${summary[*]}"
        summary=()
    done
else
    skip "$w" rizizazi "strace not found"
fi

echo
if [ ${#misses[@]} -eq 0 ]; then
    echo "all targets met"
else
    printf 'targets missed: %s' "${misses[0]}"
    printf '; %s' "${misses[@]:1}"
    echo
fi
