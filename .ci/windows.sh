#!/usr/bin/env bash
# The Windows build: cross-compiled with Debian's mingw-w64, its test suite run under wine.
# Installs what it lacks with apt-get (as root, or through sudo). Where wine cannot run programs,
# the build is still made and the tests are skipped with a message saying why.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
build=${RIZIZAZI_WINDOWS_BUILD:-build-windows}
started=$SECONDS

needed=(g++-mingw-w64-x86-64-posix wine wine64 googletest cmake make)
missing=()
for package in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq || true
    if ! "${as_root[@]}" apt-get install -y -qq "${missing[@]}"; then
        echo "== skipped: could not install ${missing[*]}; no Windows build was made"
        exit 0
    fi
fi

# A wine prefix of its own, made fresh and removed at the end. The tests expect the system's time
# zone and the C library's to agree: both are UTC here.
export WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/rizizazi-wine.XXXXXX")
export WINEDEBUG=-all TZ=UTC
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

toolchain=$source_dir/cmake/mingw-w64.cmake
jobs=$(nproc)

# GoogleTest for the target, built once from the sources Debian ships and kept in the build tree.
gtest_prefix=$build/googletest/prefix
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "== googletest for mingw-w64"
    cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$(pwd)/$gtest_prefix" \
        >/dev/null
    cmake --build "$build/googletest" -j"$jobs" >/dev/null
    cmake --install "$build/googletest" >/dev/null
fi

echo "== configure and build with mingw-w64"
# Tests are listed when ctest runs, not at build time, so the build itself needs no wine.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DGTest_DIR="$(pwd)/$gtest_prefix/lib/cmake/GTest" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$build" -j"$jobs" --target rizizazi

set +e
wine "$build/rizizazi.exe" >/dev/null 2>&1 </dev/null
help_status=$?
set -e
if [ $help_status -ne 1 ]; then
    echo "== skipped: wine cannot run $build/rizizazi.exe here (status $help_status, the help text"
    echo "   gives 1): the Windows build was made, its tests were not run"
    exit 0
fi

# The report under wine is the Linux build's, byte for byte, and so is the exit status; only the
# file name and the date of a pipe in the heading differ.
if [ -x build/rizizazi ]; then
    echo "== the example library under wine and on Linux"
    work=$(mktemp -d)
    cp -p examples/demo.p22 examples/demo.b22 "$work"
    run_both() { # the command line, then what feeds standard input
        local status=0
        (cd "$work" && eval "$2" | "$source_dir/build/rizizazi" $1 >linux.txt) || status=$?
        echo "status $status" >>"$work/linux.txt"
        status=0
        (cd "$work" && eval "$2" | wine "$source_dir/$build/rizizazi.exe" $1 >wine.txt) || status=$?
        echo "status $status" >>"$work/wine.txt"
        if ! diff <(sed '/ of file: /d' "$work/linux.txt") <(sed '/ of file: /d' "$work/wine.txt") \
            >"$work/diff.txt"; then
            echo "the report of '$1' differs (< Linux, > wine):"
            head -20 "$work/diff.txt"
            exit 1
        fi
    }
    for call in "demo /l" "demo /a" "demo /p" "demo /c" "demo /d" "demo.b22 /i" "missing" \
        "demo /t"; do
        run_both "$call" "printf 'x'"
    done
    grep -m1 ' of file: ' "$work/wine.txt" || true
    run_both "/a" "cat demo.p22"
    rm -rf "$work"
fi

echo "== tests under wine"
cmake --build "$build" -j"$jobs"
CTEST_OUTPUT_ON_FAILURE=1 ctest --test-dir "$build" -j"$jobs"
echo "== windows build and tests: $((SECONDS - started)) s"
