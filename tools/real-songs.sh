#!/usr/bin/env bash
# Loads every XM song shipped in a few Debian game packages and checks that each sample lies in card
# memory exactly as the file's data decode. Not part of the default test run: it downloads.
# Usage: tools/real-songs.sh [build-dir]   (scratch folder: $REAL_SONGS_DIR, default /tmp/korvan-real-songs)
set -euo pipefail

build=${1:-build}
scratch=${REAL_SONGS_DIR:-/tmp/korvan-real-songs}
packages=(flobopuyo gemdropx bomberclone-data njam-data vodovod criticalmass-data dodgindiamond2)

checker="$build/bin/check_songs"
[[ -x "$checker" ]] || { echo "build $checker first (make build)" >&2; exit 1; }

mkdir -p "$scratch/debs" "$scratch/root"
(
    cd "$scratch/debs"
    for p in "${packages[@]}"; do
        ls "${p}"_*.deb >/dev/null 2>&1 || apt-get download "$p"
    done
)
for deb in "$scratch"/debs/*.deb; do dpkg -x "$deb" "$scratch/root"; done

mapfile -d '' songs < <(find "$scratch/root" -type f -iname '*.xm' -print0 | sort -z)
echo "${#songs[@]} XM files in ${#packages[@]} packages"
"$checker" "${songs[@]}"
