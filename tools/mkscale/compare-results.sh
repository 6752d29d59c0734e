#!/bin/sh
# Compares what two builds compute on the same generated installations: every row of bench_scale is
# dumped by each build and the dumps must be identical (timings are not compared).
#   compare-results.sh <bench_scale of build A> <bench_scale of build B> <installation>...
# Make installations with: cp -r build/dist /tmp/s12000 && build/mkscale /tmp/s12000 12000
set -eu
[ $# -ge 3 ] || { echo "usage: $0 <bench_scale A> <bench_scale B> <installation>..." >&2; exit 2; }
a=$1; b=$2; shift 2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
rows=${ROWS:-age-top,age-class,basic,states,changes,ratios,awards,punishments,ranking,indicators,bands,analysis,listing,hub-sort,hub-half} # ROWS=a,b to choose
QT_QPA_PLATFORM=offscreen "$a" --runs 1 --rows "$rows" --dump "$out/a" "$@" >/dev/null 2>&1
QT_QPA_PLATFORM=offscreen "$b" --runs 1 --rows "$rows" --dump "$out/b" "$@" >/dev/null 2>&1
if diff -r "$out/a" "$out/b" >/dev/null; then
    echo "same results: $(ls "$out/a" | wc -l) dumps"
else
    diff -r "$out/a" "$out/b" | head -40
    exit 1
fi
