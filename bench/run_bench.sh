#!/usr/bin/env bash
# Measures rizizazi against minimal reference programs and prints a table of
# the results, one row per measurement, with the target and PASS or FAIL.
#
#   bash bench/run_bench.sh [path-to-rizizazi]
#
# Without an argument the tool and the helpers are built with the "bench"
# preset (build-bench/, Release). The libraries are generated under
# bench/data/ when missing or older than the generator, then each is dropped
# from the page cache and read once, so every run finds it cached alike. Every timed run
# sends its output to /dev/null (the pipe rows through cat into it) and
# reads /dev/null as input; the timing process is pinned to one core with
# taskset where possible, and the programs it starts inherit that.
#
# Every time is the CPU time (user + system) of the measured process; an
# indented line under a timed row tells how it splits into user and system
# time, and the wall time. A tool and its reference run in alternating
# pairs, and the start-up comparison in alternating batches, so a change in
# the machine's load falls on both.
#
# Environment: BENCH_RUNS (timed runs per command, default 5),
# BENCH_STARTUP_RUNS (runs of each program in the start-up comparison,
# default 400), BENCH_STARTUP_BATCH (runs in one batch there, default 10),
# BENCH_BASELINE (another rizizazi binary, an older build: its callgrind
# counts are shown beside the tool's as "before").
#
# A missing tool (taskset, strace, llvm-ar, xxd, valgrind)
# skips its rows with a message. The script exits 0 once it has printed its table,
# whether or not the targets are met; 1 when it could not build or generate
# what it needs.

set -u

runs=${BENCH_RUNS:-5}
startup_runs=${BENCH_STARTUP_RUNS:-400}
startup_batch=${BENCH_STARTUP_BATCH:-10}
[[ $runs =~ ^[1-9][0-9]*$ && $startup_runs =~ ^[1-9][0-9]*$ && $startup_batch =~ ^[1-9][0-9]*$ ]] || {
    echo "run_bench: BENCH_RUNS, BENCH_STARTUP_RUNS and BENCH_STARTUP_BATCH must be positive" \
        "whole numbers" >&2
    exit 1
}

tool=""
if [ $# -ge 1 ]; then
    tool=$(realpath -m -- "$1") || exit 1
fi
baseline=""
if [ -n "${BENCH_BASELINE:-}" ]; then
    baseline=$(realpath -- "$BENCH_BASELINE" 2>/dev/null)
    [[ -n $baseline && -x $baseline ]] || {
        echo "run_bench: BENCH_BASELINE: no program at $BENCH_BASELINE" >&2
        exit 1
    }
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
    # Linked as src/CMakeLists.txt links the tool, without the packed relocations where the
    # linker lacks them.
    [ "$helpers_dir/hello" -nt bench/hello.cpp ] && return 0
    local link=(-static-libstdc++ -static-libgcc "-Wl,-z,relro" "-Wl,-z,now")
    "$cxx" -std=c++20 -O2 -Wall -Wextra -o "$helpers_dir/hello" bench/hello.cpp "${link[@]}" \
        -Wl,-z,pack-relative-relocs >>"$build_log" 2>&1 ||
        "$cxx" -std=c++20 -O2 -Wall -Wextra -o "$helpers_dir/hello" bench/hello.cpp "${link[@]}" \
            >>"$build_log" 2>&1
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
    if [ $configured = 1 ] && ! cmake --build --preset bench -j6 >>"$build_log" 2>&1; then
        say "run_bench: the full build failed (rizizazi rows will fail); see $build_log"
        cmake --build --preset bench -j6 --target "${helper_names[@]}" >>"$build_log" 2>&1
    fi
elif [ $configured = 1 ]; then
    cmake --build --preset bench -j6 --target "${helper_names[@]}" >>"$build_log" 2>&1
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
generate "$data/code1m.p22" detail 1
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

# Every library starts its timed runs from one state of the page cache: that
# of a file read once from the disk. How the kernel holds a cached file (in
# pages of 4 KiB, or in larger pieces) depends on what wrote or last read it,
# and changes the cost of every read of it by up to a third, for the tool and
# its reference alike; so each file is dropped from the cache and read once.
# The programs too: the tool freshly written by the linker started 4% slower
# than the same bytes dropped from the cache and read back (the start-up row
# moved from 1.15 to 1.19). A file just written is written back first: the
# cache cannot drop pages that are not yet on the disk, and a file left in
# the pieces its writer wrote it in is mapped in small pages. Without GNU dd's
# nocache flag the files stay as they are.
settle() {
    local f
    for f in "$@"; do
        [ -e "$f" ] || continue
        sync -- "$f" 2>/dev/null
        if dd if="$f" iflag=nocache count=0 status=none 2>/dev/null; then
            cat -- "$f" >/dev/null
        else
            say "run_bench: cannot drop $f from the page cache: timed as it is cached"
            return
        fi
    done
}
settle "$data/big.p22" "$data/big.a" "$data/small.p22" "$data/mem16.p22" "$data/code.p22" \
    "$data/code1m.p22" "$huge" "$code1g" "$tool" ${baseline:+"$baseline"} \
    "$helpers_dir"/{ref_walk,ref_hexdump,peak_rss,hello}

# The tool takes DOS-style names: "lib-" and backslashes as separators.
dos_name() { printf 'lib-%s' "${1//\//\\}"; }

# ---------------------------------------------------------------------------
# Measuring

# Runs commands with /dev/null as their input and output and reports, per
# command, the medians of wall-clock time, CPU time (user + system), user
# time and system time, and the exit code, as "wall cpu user system exit":
#   median RUNS CMD...        one warm-up run, then RUNS timed runs
#   pipe RUNS CMD...          the same with the output going through a pipe
#                             into cat (which writes to /dev/null); the CPU
#                             time is CMD's alone
#   pair RUNS A... :: B...    one warm-up run of each, then RUNS runs of each,
#                             alternating A B, B A, A B, ...; a line for A,
#                             one for B, then "median q1 q3" of the ratios of
#                             B's CPU time to A's, pair by pair
#   pairpipe RUNS A... :: B...  the pairs through a pipe into cat
#   batches RUNS BATCH A... :: B...  like pair, in batches of BATCH runs of
#                             one command (RUNS / BATCH batches of each); the
#                             medians are of the batches' means per run
# The exit code is the first non-zero one seen (127: could not start, when
# every value is "-").
read -r -d '' timer_py <<'EOF'
import os, statistics, sys, time

mode, runs, rest = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
batch = 1
if mode == "batches":
    batch, rest = int(rest[0]), rest[1:]
piped = mode in ("pipe", "pairpipe")
cmds = [[]]
for arg in rest:
    if arg == "::":
        cmds.append([])
    else:
        cmds[-1].append(arg)
null = os.open(os.devnull, os.O_RDWR)
std = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1),
       (os.POSIX_SPAWN_DUP2, null, 2)]

def run_once(cmd):
    start = time.perf_counter()
    consumer = None
    if piped:
        r, w = os.pipe()
        try:
            consumer = os.posix_spawnp("cat", ["cat"], os.environ, file_actions=[
                (os.POSIX_SPAWN_DUP2, r, 0), (os.POSIX_SPAWN_DUP2, null, 1),
                (os.POSIX_SPAWN_CLOSE, w)])
            pid = os.posix_spawnp(cmd[0], cmd, os.environ, file_actions=[
                std[0], (os.POSIX_SPAWN_DUP2, w, 1), std[2], (os.POSIX_SPAWN_CLOSE, r)])
        finally:
            os.close(r)
            os.close(w)
    else:
        pid = os.posix_spawnp(cmd[0], cmd, os.environ, file_actions=std)
    _, status, usage = os.wait4(pid, 0)
    if consumer is not None:
        os.waitpid(consumer, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime, usage.ru_stime, os.waitstatus_to_exitcode(status)

def batch_of(cmd, n):
    got = [run_once(cmd) for _ in range(n)]
    code = next((g[3] for g in got if g[3] != 0), 0)
    return tuple(sum(g[i] for g in got) / n for i in range(3)) + (code,)

try:
    for cmd in cmds:
        run_once(cmd)
    rounds = max(1, runs // batch)
    samples = [[] for _ in cmds]
    for k in range(rounds):
        order = range(len(cmds)) if k % 2 == 0 else reversed(range(len(cmds)))
        for i in order:
            samples[i].append(batch_of(cmds[i], batch))
except OSError:
    for _ in cmds:
        print("- - - - 127")
    if len(cmds) == 2:
        print("- - -")
    sys.exit(0)

for got in samples:
    code = next((g[3] for g in got if g[3] != 0), 0)
    print("%.6f %.6f %.6f %.6f %d" % (statistics.median(g[0] for g in got),
                                      statistics.median(g[1] + g[2] for g in got),
                                      statistics.median(g[1] for g in got),
                                      statistics.median(g[2] for g in got), code))
if len(cmds) == 2:
    ratios = [(b[1] + b[2]) / (a[1] + a[2])
              for a, b in zip(samples[0], samples[1]) if a[1] + a[2] > 0]
    if ratios:
        q = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else [ratios[0]] * 3
        print("%.4f %.4f %.4f" % (statistics.median(ratios), q[0], q[2]))
    else:
        print("- - -")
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

# Peak resident size in KiB of one run, the peak of its anonymous part (the
# program's own memory; "-" where the run cannot be traced), and its exit
# code, from the peak_rss helper. (Not the timing script's wait4: a program
# started from the interpreter inherits the interpreter's high-water mark.)
peak_kib() {
    local out code
    out=$(mktemp)
    "$helpers_dir/peak_rss" "$out" "$@" </dev/null >/dev/null 2>&1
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
echo "$(nproc) CPUs ($(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)), $pin_note;" \
    "times are CPU time (user + system) of the measured process, the median of $runs runs after" \
    "one warm-up; a tool and its reference run in alternating pairs"
echo "indented lines: where the row's time went (user and system), its wall time, and the" \
    "spread of the pairs' ratios; the kernel splits CPU time into user and system by where its" \
    "timer ticks fall, so the split of a run shorter than a few hundred ticks is coarse (the sum" \
    "is exact)"
echo
row workload tool value ratio target result
row "------------------------" "-----------------------" "----------------" "------" \
    "--------" "------"

# secs VALUE: a time in seconds for the value column.
# with_unit VALUE UNIT: VALUE and its unit, or "-" for a missing value.
with_unit() { if [ "$1" = - ]; then echo -; else echo "$1 $2"; fi; }
secs() { with_unit "$(calc "${1:-x}" 4)" s; }
ge() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a ~ /^[0-9.]+$/ && a + 0 >= b + 0) }'; }

# split_note LABEL WALL USER SYSTEM [SCALE UNIT]: an indented line with where
# a row's CPU time went; the times are multiplied by SCALE (default 1, in s).
split_note() {
    local k=${5:-1} unit=${6:-s}
    echo "    $1: user $(calc "${3:-x} * $k" 4) $unit + system $(calc "${4:-x} * $k" 4) $unit" \
        "($(calc "100 * ${4:-x} / (${3:-x} + ${4:-x})" 0)% system), wall $(calc "${2:-x} * $k" 4) $unit"
}
# pairs_note MEDIAN Q1 Q3 REF_USER REF_SYSTEM USER SYSTEM: the spread of the
# ratios of paired runs, and the ratios of the user and of the system times.
pairs_note() {
    echo "    ratio of each pair's CPU times: median $1, middle half $2 to $3;" \
        "user time $(ratio "$6" "$4") of the reference's, system time $(ratio "$7" "$5")"
}

# judged_pair REFERENCE NAME TARGET: the rows of a measured pair, the reference's values in ref_*,
# the tool's in t_*, the spread of the pairs in p_*, for the workload $w: the reference, then the
# tool's ratio to it judged against at most TARGET.
judged_pair() {
    row "$w" "$1" "$(secs "$ref_c")" "" "" "reference (exit ${ref_rc:-?})"
    split_note "$1" "$ref_w" "$ref_u" "$ref_s"
    r=$(ratio "$t_c" "$ref_c")
    judge "$2" "$(le "$r" "$3" && echo 1)" "$t_rc"
    row "$w" "rizizazi vs $1" "$(secs "$t_c")" "$r" "<= $3" "$result"
    split_note rizizazi "$t_w" "$t_u" "$t_s"
    pairs_note "$p_med" "$p_lo" "$p_hi" "$ref_u" "$ref_s" "$t_u" "$t_s"
}

# LOOKUP on 100,000 modules, in CPU time, against the C walk in pairs.
w="LOOKUP 100k modules, cpu"
{
    read -r ref_w ref_c ref_u ref_s ref_rc
    read -r t_w t_c t_u t_s t_rc
    read -r p_med p_lo p_hi
} <<<"$(measure pair "$runs" "$helpers_dir/ref_walk" "$data/big.p22" :: \
    "$tool" "$(dos_name "$data/big.p22")" /q)"
judged_pair ref_walk "LOOKUP vs ref_walk" 0.8
# The peer and the catalog each in pairs of their own with LOOKUP: the rows
# show the tool's time from its own pairs.
if [ -n "$llvm_ar" ]; then
    {
        read -r ref_w ref_c ref_u ref_s ref_rc
        read -r t_w t_c t_u t_s t_rc
        read -r p_med p_lo p_hi
    } <<<"$(measure pair "$runs" "$llvm_ar" t "$data/big.a" :: \
        "$tool" "$(dos_name "$data/big.p22")" /q)"
    judged_pair "llvm-ar t" "LOOKUP vs llvm-ar t" 0.7
else
    skip "$w" "llvm-ar t" "llvm-ar not found"
fi
# The catalog of the same library as JSON Lines, about ten times the bytes of the report, and
# every code area read for its digest; LOOKUP is the reference here.
{
    read -r t_w t_c t_u t_s t_rc
    read -r j_w j_c j_u j_s j_rc
    read -r p_med p_lo p_hi
} <<<"$(measure pair "$runs" "$tool" "$(dos_name "$data/big.p22")" /q :: \
    "$tool" --format=jsonl "$data/big.p22")"
r=$(ratio "$j_c" "$t_c")
judge "jsonl vs LOOKUP" "$(le "$r" 3 && echo 1)" "$j_rc"
row "$w" "rizizazi jsonl vs LOOKUP" "$(secs "$j_c")" "$r" "<= 3" \
    "$result (LOOKUP $(secs "$t_c") in these pairs)"
split_note "rizizazi jsonl" "$j_w" "$j_u" "$j_s"
pairs_note "$p_med" "$p_lo" "$p_hi" "$t_u" "$t_s" "$j_u" "$j_s"

# DETAIL on 128 MB and 1 GB of code, in CPU time, against the C hex dump in
# pairs, with the rate of library bytes read per second of CPU time; then
# through a pipe against cat moving the same bytes of output (both ends of
# the pipe on the one pinned CPU).
detail_rows() { # LIBRARY LABEL
    local lib=$1 w="DETAIL $2, cpu" size rate
    local ref_w ref_c ref_u ref_s ref_rc t_w t_c t_u t_s t_rc p_med p_lo p_hi
    local x_w x_c x_u x_s x_rc
    size=$(stat -c %s "$lib")
    {
        read -r ref_w ref_c ref_u ref_s ref_rc
        read -r t_w t_c t_u t_s t_rc
        read -r p_med p_lo p_hi
    } <<<"$(measure pair "$runs" "$helpers_dir/ref_hexdump" "$lib" :: \
        "$tool" "$(dos_name "$lib")" /d/q)"
    judged_pair ref_hexdump "DETAIL $2 vs ref_hexdump" 0.6
    rate=$(ratio "$size" "$(calc "${t_c:-0} * 1e6" 6)")
    rate=$(calc "${rate:-x}" 0)
    judge "DETAIL $2 rate" "$(ge "$rate" 2000 && echo 1)" "$t_rc"
    row "$w" "rizizazi, input rate" "$(with_unit "$rate" "MB/s")" "" ">= 2000" \
        "$result (ref_hexdump $(calc "$(ratio "$size" "$(calc "${ref_c:-0} * 1e6" 6)")" 0) MB/s)"
    if [ "$2" = "128 MB" ] && command -v xxd >/dev/null 2>&1; then
        read -r x_w x_c x_u x_s x_rc <<<"$(measure median "$runs" xxd "$lib")"
        row "$w" xxd "$(secs "$x_c")" "" "" "information (exit ${x_rc:-?})"
        split_note xxd "$x_w" "$x_u" "$x_s"
        row "$w" "rizizazi vs xxd" "$(secs "$t_c")" "$(ratio "$t_c" "$x_c")" "" information
    elif [ "$2" = "128 MB" ]; then
        skip "$w" xxd "xxd not found"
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
    {
        read -r cat_w cat_c cat_u cat_s cat_rc
        read -r t_w t_c t_u t_s t_rc
        read -r p_med p_lo p_hi
    } <<<"$(measure pairpipe "$runs" cat "$dump" :: "$tool" "$(dos_name "$data/code.p22")" /d/q)"
    row "$w" "cat of the same output" "$(secs "$cat_c")" "" "" "reference (exit ${cat_rc:-?})"
    split_note "cat" "$cat_w" "$cat_u" "$cat_s"
    r=$(ratio "$t_c" "$cat_c")
    judge "DETAIL through a pipe vs cat" "$(le "$r" 1.2 && echo 1)" "$t_rc"
    row "$w" "rizizazi vs cat" "$(secs "$t_c")" "$r" "<= 1.2" \
        "$result, wall $(ratio "$t_w" "$cat_w") of cat's"
    split_note rizizazi "$t_w" "$t_u" "$t_s"
    pairs_note "$p_med" "$p_lo" "$p_hi" "$cat_u" "$cat_s" "$t_u" "$t_s"
else
    skip "$w" rizizazi "no room for its 660 MB of output in $data, or no output was made"
fi
rm -f "$dump"

# Peak memory of LOOKUP and of the catalog. The resident size counts the
# pages of the mapped windows of the library, which are the page cache's:
# shared, and dropped by the system at will. What a run costs in memory is its
# anonymous part, the program's own; both have a bound, whatever the file's
# size.
mib() { with_unit "$(calc "${1:-x} / 1024")" MiB; }
w="peak memory, LOOKUP"
read -r kib anon _ <<<"$(peak_kib "$helpers_dir/hello")"
row "$w" hello "$(mib "$kib")" "" "" "information (anonymous $(mib "$anon"))"
read -r kib anon _ <<<"$(peak_kib "$helpers_dir/ref_walk" "$data/mem16.p22")"
row "$w" "ref_walk, 16 MB" "$(mib "$kib")" "" "" "information (anonymous $(mib "$anon"))"
# memory_rows LABEL CMD...: the peak resident size of one run of CMD judged
# against under 6 MiB, and its anonymous part against under 4 MiB.
memory_rows() {
    local label=$1 kib anon code
    shift
    read -r kib anon code <<<"$(peak_kib "$@")"
    judge "peak memory $label" "$(le "$kib" 6143 && echo 1)" "$code"
    row "$w" "$label" "$(mib "$kib")" "" "< 6 MiB" "$result"
    judge "anonymous memory $label" "$(le "$anon" 4095 && echo 1)" "$code"
    row "$w" "$label, anonymous" "$(mib "$anon")" "" "< 4 MiB" "$result"
}
for lib in mem16 huge; do
    label="rizizazi, 16 MB"
    [ $lib = huge ] && label="rizizazi, 1 GB"
    if [ $lib = huge ] && [ -n "$huge_skip" ]; then
        skip "$w" "$label" "$huge_skip"
        continue
    fi
    memory_rows "$label" "$tool" "$(dos_name "$data/$lib.p22")" /q
    memory_rows "$label, jsonl" "$tool" --format=jsonl "$data/$lib.p22"
done
echo "    resident: the peak of all pages mapped, the library's windows included;" \
    "anonymous: the peak of the program's own pages (heap, stack, written data), read from" \
    "/proc at every system call of a traced run, where that part can only shrink"

# Start-up: an empty library against a C++ hello world linked as the tool is,
# in CPU time per run. Runs this short are at the mercy of the machine's
# other load, so the two run in alternating batches and the batches' medians
# are compared.
batches=$((startup_runs / startup_batch))
((batches >= 1)) || batches=1
w="start-up, per run"
{
    read -r h_w h_c h_u h_s h_rc
    read -r t_w t_c t_u t_s t_rc
    read -r p_med p_lo p_hi
} <<<"$(measure batches "$startup_runs" "$startup_batch" "$helpers_dir/hello" :: \
    "$tool" "$(dos_name "$data/empty.p22")" /q)"
ms() { with_unit "$(calc "${1:-x} * 1000" 3)" "ms cpu"; }
row "$w" hello "$(ms "$h_c")" "" "" "reference (exit ${h_rc:-?})"
split_note hello "$h_w" "$h_u" "$h_s" 1000 ms
r=$(ratio "$t_c" "$h_c")
judge "start-up vs hello" "$(le "$r" 1.2 && echo 1)" "$t_rc"
row "$w" "rizizazi, empty library" "$(ms "$t_c")" "$r" "<= 1.2" "$result"
split_note rizizazi "$t_w" "$t_u" "$t_s" 1000 ms
echo "    $batches batches of $startup_batch runs of each program, alternating, after one warm-up" \
    "run of each; the value is the median of the batches' mean CPU time per run, the ratio the" \
    "ratio of the two medians; ratio of each pair of batches: median $p_med, middle half $p_lo" \
    "to $p_hi. A run this short sees few timer ticks or none, so its user and system split is" \
    "rough."

# System calls of LOOKUP: reads and repositionings should follow the file's
# size in 64 KiB buffers and writes the size of the output, neither the
# number of entries. Allowed: two reads or seeks per 64 KiB of library and one
# write per 16 entries, each plus 32 for start-up.
# call_counts TRACE: "READS SEEKS WRITES" from the summary of strace -c, whose
# lines are: % time, seconds, usecs/call, calls, [errors,] syscall.
call_counts() {
    awk '
        $NF ~ /^(read|pread64|readv|preadv|preadv2)$/ { r += $4 }
        $NF ~ /^(lseek|_llseek)$/ { s += $4 }
        $NF ~ /^(write|writev|pwrite64|pwritev|pwritev2)$/ { w += $4 }
        END { print r + 0, s + 0, w + 0 }' "$1"
}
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
        read -r reads seeks writes <<<"$(call_counts "$trace")"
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
    # The C walk's calls, for where LOOKUP's system time goes beside the floor's.
    trace=$(mktemp)
    strace -c -f -o "$trace" "$helpers_dir/ref_walk" "$data/big.p22" </dev/null >/dev/null 2>&1
    read -r reads seeks writes <<<"$(call_counts "$trace")"
    rm -f "$trace"
    row "$w" "ref_walk, 100k modules" "r $reads s $seeks w $writes" \
        "$(calc "($reads + $seeks) / $blocks")" "" reference
else
    skip "$w" rizizazi "strace not found"
fi

# Instructions counted by callgrind, per mode: LOOKUP, ALL, PARAMS and
# COMPILER on 10,000 modules, DETAIL on 1 MB of code and a run on the empty
# library; with BENCH_BASELINE the same runs of that build beside them
# ("before") and the ratio after / before. Then the instructions per module
# of LOOKUP and per code byte of DETAIL, each net of the run on the empty
# library, against the C floors'.
# instructions CMD...: "COUNT EXIT" of one run of CMD under callgrind ("-"
# for a count that could not be had).
instructions() {
    local out count code
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" </dev/null >/dev/null 2>&1
    code=$?
    count=$(awk '$1 == "summary:" || $1 == "totals:" { print $2; exit }' "$out" 2>/dev/null)
    rm -f "$out"
    echo "${count:--} $code"
}
# mega COUNT: a count of instructions in millions, for the value column.
mega() { with_unit "$(calc "${1:-x} / 1e6" 3)" "M Ir"; }
if command -v valgrind >/dev/null 2>&1; then
    declare -A after before
    for measured in "LOOKUP /q:small:/q" "ALL /a:small:/a/q" "PARAMS /p:small:/p/q" \
        "COMPILER /c:small:/c/q" "DETAIL /d:code1m:/d/q" "start-up /q:empty:/q"; do
        IFS=: read -r mode lib switches <<<"$measured"
        key=${mode%% *}
        w="callgrind, 10k modules"
        [ "$lib" = code1m ] && w="callgrind, 1 MB of code"
        [ "$lib" = empty ] && w="callgrind, empty library"
        read -r count code <<<"$(instructions "$tool" "$(dos_name "$data/$lib.p22")" "$switches")"
        after[$key]=$count
        note=information
        if [ "$code" != 0 ]; then
            misses+=("callgrind $mode (exit $code)")
            note="FAIL (exit $code)"
        fi
        r=""
        if [ -n "$baseline" ]; then
            read -r count code <<<"$(instructions "$baseline" "$(dos_name "$data/$lib.p22")" \
                "$switches")"
            before[$key]=$count
            r=$(ratio "${after[$key]}" "$count")
            note="$note, before $(mega "$count")"
            [ "$code" = 0 ] || note="$note (exit $code)"
        fi
        row "$w" "rizizazi $mode" "$(mega "${after[$key]}")" "$r" "" "$note"
    done
    read -r count _ <<<"$(instructions "$helpers_dir/hello")"
    row "callgrind, empty library" "hello" "$(mega "$count")" "" "" reference
    if [ -n "$baseline" ]; then
        echo "    before: $baseline (BENCH_BASELINE), after: $tool; ratio = after / before"
    else
        echo "    no BENCH_BASELINE named: no before/after"
    fi

    # Net of start-up: the count of the same program on the empty library.
    net() { calc "(${1:-x} - ${2:-x}) / $3" "${4:-0}"; }
    read -r walk_small _ <<<"$(instructions "$helpers_dir/ref_walk" "$data/small.p22")"
    read -r walk_empty _ <<<"$(instructions "$helpers_dir/ref_walk" "$data/empty.p22")"
    read -r hex_code _ <<<"$(instructions "$helpers_dir/ref_hexdump" "$data/code1m.p22")"
    read -r hex_empty _ <<<"$(instructions "$helpers_dir/ref_hexdump" "$data/empty.p22")"
    code_bytes=$((1024 * 1024))
    w="callgrind, per module"
    floor=$(net "$walk_small" "$walk_empty" 10000)
    row "$w" "ref_walk, LOOKUP" "$(with_unit "$floor" Ir)" "" "" reference
    per=$(net "${after[LOOKUP]}" "${after[start-up]}" 10000)
    note="information (issue's aim: about 600)"
    if [ -n "$baseline" ]; then
        note="$note, before $(with_unit \
            "$(net "${before[LOOKUP]}" "${before[start-up]}" 10000)" Ir)"
    fi
    row "$w" "rizizazi LOOKUP" "$(with_unit "$per" Ir)" "$(ratio "$per" "$floor")" "" "$note"
    w="callgrind, per code byte"
    floor=$(net "$hex_code" "$hex_empty" "$code_bytes" 2)
    row "$w" "ref_hexdump, 1 MB" "$(with_unit "$floor" Ir)" "" "" reference
    per=$(net "${after[DETAIL]}" "${after[start-up]}" "$code_bytes" 2)
    note=information
    if [ -n "$baseline" ]; then
        note="$note, before $(with_unit \
            "$(net "${before[DETAIL]}" "${before[start-up]}" "$code_bytes" 2)" Ir)"
    fi
    row "$w" "rizizazi DETAIL" "$(with_unit "$per" Ir)" "$(ratio "$per" "$floor")" "" "$note"
    echo "    per module and per byte: the count less that of the same program on the empty" \
        "library, over 10,000 modules or 1 MiB of code"
else
    skip "callgrind" rizizazi "valgrind not found"
fi

echo
if [ ${#misses[@]} -eq 0 ]; then
    echo "all targets met"
else
    printf 'targets missed: %s' "${misses[0]}"
    printf '; %s' "${misses[@]:1}"
    echo
fi
