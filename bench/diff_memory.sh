#!/usr/bin/env bash
# Measures the peak memory of `rizizazi --diff` against its goal: at most 4 times the two files'
# sizes plus 16 MiB, and under 400 MiB for two 1,000,000-module libraries.
#
#   bash bench/diff_memory.sh [path-to-rizizazi]
#
# Without an argument it uses build/rizizazi. The files are made under bench/data/ when missing:
# an image of 4,000,000 SUM entries (56 MB) and a copy in which every 1000th entry's stamp
# differs; two libraries of 1,000,000 modules from make_big_library (seeds 1 and 2, so most names
# are matched and differ). Prints one row per measurement with PASS or FAIL; exits 1 only when
# it cannot build or make what it needs.

set -u
here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../build/rizizazi}
data=$here/data
helpers=$data/helpers
mkdir -p "$helpers"
die() { echo "diff_memory: $*" >&2; exit 1; }
[[ -x $tool ]] || die "no program at $tool"
for f in make_big_library peak_rss; do
    if [[ ! -x $helpers/$f || $here/$f.c -nt $helpers/$f ]]; then
        cc -O2 -o "$helpers/$f" "$here/$f.c" || die "cannot build $f"
    fi
done

# An image of COUNT SUM entries: a 10-byte descriptor (length 10, one page of 512 bytes, 4 bytes
# used, work 0) and the two stamp words; every STEP-th entry's time word is changed by CHANGE.
sum_image() {
    python3 - "$1" "$2" "$3" <<'PY' || die "cannot write $1"
import struct, sys
out, count, step = sys.argv[1], 4_000_000, int(sys.argv[2])
change = int(sys.argv[3])
with open(out + ".tmp", "wb") as f:
    chunk = []
    for i in range(count):
        time = (i + (change if step and i % step == 0 else 0)) & 0x7FFF
        chunk.append(struct.pack(">HHHHHHH", 10, 1, 512, 4, 0, 0x1A4C, time))
        if len(chunk) == 65536:
            f.write(b"".join(chunk))
            chunk = []
    f.write(b"".join(chunk) + b"\0\0")
PY
    mv "$1.tmp" "$1"
}
[[ -f $data/sums.b22 ]] || sum_image "$data/sums.b22" 0 0
[[ -f $data/sums2.b22 ]] || sum_image "$data/sums2.b22" 1000 1
for seed in 1 2; do
    lib=$data/million$seed.p22
    if [[ ! -f $lib ]]; then
        "$helpers/make_big_library" lookup "$lib.tmp" "$lib.a.tmp" 1000000 "$seed" ||
            die "cannot make $lib"
        rm -f "$lib.a.tmp"
        mv "$lib.tmp" "$lib"
    fi
done

printf '%-44s %12s %12s %12s %s\n' measurement "peak KiB" "anon KiB" "goal KiB" result
measure() { # LABEL EXTRA_GOAL_KIB OLD NEW
    local label=$1 cap=$2 old=$3 new=$4 figures status
    local bytes=$(($(stat -c %s "$old") + $(stat -c %s "$new")))
    local goal=$((4 * bytes / 1024 + 16 * 1024))
    ((cap > 0 && cap < goal)) && goal=$cap
    "$helpers/peak_rss" "$data/peak.txt" "$tool" --diff --format=json "$old" "$new" >/dev/null
    status=$?
    read -r peak anon <"$data/peak.txt"
    local verdict=FAIL
    ((status <= 1 && peak <= goal)) && verdict=PASS
    printf '%-44s %12s %12s %12s %s (status %d)\n' "$label" "$peak" "$anon" "$goal" "$verdict" \
        "$status"
}
measure "4,000,000 SUM entries against a changed copy" 0 "$data/sums.b22" "$data/sums2.b22"
measure "4,000,000 SUM entries against themselves" 0 "$data/sums.b22" "$data/sums.b22"
measure "two 1,000,000-module libraries" $((400 * 1024)) "$data/million1.p22" "$data/million2.p22"
measure "a 1,000,000-module library against itself" $((400 * 1024)) "$data/million1.p22" \
    "$data/million1.p22"
