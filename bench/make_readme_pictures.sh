#!/usr/bin/env bash
# The README's two pictures of the call graph: a 500-module library drawn whole, and drawn around
# one module. The library comes from make_link_set (the same arguments give the same bytes): one
# file of 500 modules, each calling two of the 150 modules after it, a PROGRAM every hundred.
#
#   bash bench/make_readme_pictures.sh BUILD OUT_FOLDER
#
# The whole graph is too large for an SVG worth embedding, so it is a PNG about 900 pixels tall.
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_link_set" "$work" 1 500 2 1 150 2> /dev/null
cd "$work"
mv set_000.p22 estate.p22
"$build/rizizazi" --xref --format=dot estate.p22 > whole.dot
dot -Tpng -Gsize=12,12 -Gdpi=75 whole.dot > "$out/xref-whole.png"
"$build/rizizazi" --xref --format=dot --focus=M0000250 --depth=2 estate.p22 > focus.dot
dot -Tsvg focus.dot > "$out/xref-focus.svg"
