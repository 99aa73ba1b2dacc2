#!/usr/bin/env bash
# The Windows build: cross-compiled with Debian's mingw-w64, its test suite run under wine.
# Installs what it lacks with apt-get (as root, or through sudo). It fails, saying why, when it
# cannot install what it needs, cannot build, or wine cannot run the program: a Windows step that
# ran no test must not pass.
set -euo pipefail
fail() {
    echo "== windows build failed: $*" >&2
    exit 1
}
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
    "${as_root[@]}" apt-get install -y -qq "${missing[@]}" ||
        fail "could not install ${missing[*]}; no Windows build was made"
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
        >/dev/null || fail "googletest for mingw-w64 does not configure"
    cmake --build "$build/googletest" -j"$jobs" >/dev/null || fail "googletest for mingw-w64 does not build"
    cmake --install "$build/googletest" >/dev/null || fail "googletest for mingw-w64 does not install"
fi

echo "== configure and build with mingw-w64"
# Tests are listed when ctest runs, not at build time, so the build itself needs no wine.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRIZIZAZI_REQUIRE_TESTS=ON \
    -DGTest_DIR="$(pwd)/$gtest_prefix/lib/cmake/GTest" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null || fail "the configure step failed"
cmake --build "$build" -j"$jobs" --target rizizazi || fail "rizizazi.exe does not build"

set +e
wine "$build/rizizazi.exe" >/dev/null 2>&1 </dev/null
help_status=$?
set -e
[ $help_status -eq 1 ] ||
    fail "wine cannot run $build/rizizazi.exe here (status $help_status, the help text gives 1)"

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
else
    echo "== no Linux build in build/: the reports under wine were not compared with it"
fi

echo "== tests under wine"
cmake --build "$build" -j"$jobs" || fail "the tests do not build"
# A test that fails is run once more, and fails the step when it fails again: a test here once
# failed in a hundredth of a second with no output at all, as when wine does not start the program
# (its messages are off), and passed in every run of the suite after it.
CTEST_OUTPUT_ON_FAILURE=1 ctest --test-dir "$build" -j"$jobs" --no-tests=error \
    --repeat until-pass:2 || fail "tests failed under wine, or none ran"
echo "== windows build and tests: $((SECONDS - started)) s"
