#!/usr/bin/env bash
# Runs the four reader fuzz targets one after the other, each for the given number of seconds
# (default 600) at the lowest priority, seeded with the sample images. Findings land in
# fuzz/findings-<format>/; keep each one as tests/data/converter/<format>/<name> (the
# FuzzFindings test runs them all).
# Usage: tools/fuzz-readers.sh [seconds [formats...]]   (after `make build` and `make fuzz`)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
formats=("${@:-gif lbm pcx tga png ilbm}")
formats=(${formats[*]})
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
build/bin/write_image_samples "$samples"
for format in "${formats[@]}"; do
    corpus=fuzz/corpus-$format
    findings=fuzz/findings-$format
    mkdir -p "$corpus" "$findings"
    cp "$samples"/*."$format" "$corpus"/
    [[ -d tests/data/converter/$format ]] && cp tests/data/converter/$format/* "$corpus"/ 2>/dev/null || true
    echo "== fuzz_$format for $seconds s"
    nice -n 19 build-fuzz/bin/fuzz_$format "$corpus" -max_total_time="$seconds" -max_len=8192 \
        -artifact_prefix="$findings/" -print_final_stats=1 \
        2>&1 | grep -E '^(#[0-9]+ +DONE|stat::|==[0-9]+==|SUMMARY|artifact|Done)' || true
done
ls -la fuzz/findings-*/
