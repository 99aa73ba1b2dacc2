#!/usr/bin/env bash
# Makes the packages (.deb and .tar.gz) from a configured build directory and holds the .deb to
# lintian with no errors and no warnings: bash scripts/check_package.sh [BUILD_DIR] (build by
# default). lintian comes from scripts/install_deps.sh.
set -euo pipefail
build=${1:-build}
# cpack builds what is out of date before it installs into its staging tree.
(cd "$build" && rm -f rizizazi_*.deb && cpack -G "DEB;TGZ" >/dev/null)
debs=("$build"/rizizazi_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "check_package: expected one rizizazi_*.deb in $build, found: ${debs[*]}" >&2
    exit 1
fi
# Info tags are shown, not failed on. The note that lintian runs as root (as CI does) says
# nothing about the package.
status=0
output=$(lintian --fail-on error,warning --display-info "${debs[0]}" 2>&1) || status=$?
printf '%s\n' "$output" | grep -v '^running with root privileges is not recommended!$' || true
if [ "$status" -ne 0 ]; then
    echo "check_package: lintian finds errors or warnings in ${debs[0]} (status $status)" >&2
    exit 1
fi
# What lintian does not ask for by name: the completion where bash-completion loads it.
contents=$(dpkg-deb -c "${debs[0]}")
for path in ./usr/bin/rizizazi ./usr/share/man/man1/rizizazi.1.gz \
    ./usr/share/doc/rizizazi/copyright ./usr/share/doc/rizizazi/changelog.gz \
    ./usr/share/bash-completion/completions/rizizazi; do
    if ! grep -q " $path\$" <<<"$contents"; then
        echo "check_package: ${debs[0]} has no $path" >&2
        exit 1
    fi
done
echo "check_package: ${debs[0]} passes lintian"
