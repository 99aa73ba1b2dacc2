#!/usr/bin/env bash
# Checks that every C and C++ source of the tree is formatted by the repository's .clang-format,
# with clang-format 14 (other versions lay some constructs out differently). Changes nothing;
# lists the files that differ and fails when there is one.
#
#   bash scripts/check_format.sh          the check
#   bash scripts/check_format.sh --fix    reformats those files in place
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null &&
        "$candidate" --version | grep -q 'version 14\.'; then
        formatter=$candidate
        break
    fi
done
if [ -z "$formatter" ]; then
    echo "check_format: clang-format 14 not found (bash scripts/install_deps.sh installs it)" >&2
    exit 2
fi

mapfile -d '' files < <(find src tests fuzz bench examples -type f \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print0 | sort -z)
if [ ${#files[@]} -eq 0 ]; then
    echo "check_format: no sources found" >&2
    exit 2
fi

if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i --style=file "${files[@]}"
    exit 0
fi

# One run over all files: each place that differs is one "file:line:col: error:" line.
status=0
output=$("$formatter" --dry-run -Werror --style=file "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(printf '%s\n' "$output" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ $status -ne 0 ] && [ ${#unformatted[@]} -eq 0 ]; then
    printf '%s\n' "$output" >&2
    echo "check_format: $formatter failed (status $status)" >&2
    exit 2
fi
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "check_format: ${#unformatted[@]} of ${#files[@]} files are not formatted as" \
        ".clang-format says ($formatter):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "see the changes with: $formatter --style=file FILE | diff FILE -" >&2
    exit 1
fi
echo "check_format: ${#files[@]} files formatted as .clang-format says"
