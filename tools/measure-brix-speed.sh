#!/usr/bin/env bash
# The whole brix program timed side by side with hyperfine on 4096 x 4096 pictures of 256-colour
# noise: the GIF against giflib's `giftext -r` on the same file, the TGA, and the PNG against
# Pillow opening and decoding the same file. Processor times (user, system) are printed too:
# on a busy machine they say more than the wall-clock times.
# Usage: tools/measure-brix-speed.sh [build/bin]   (needs hyperfine, giflib-tools, python3-pil)
set -euo pipefail
bin=$(realpath "${1:-build/bin}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/write_image_samples" --speed "$work"
cd "$work"
hyperfine -N --warmup 3 --runs 30 \
    "$bin/brix noise.gif" "giftext -r noise.gif" "$bin/brix noise.tga" "$bin/brix noise.png" \
    "/usr/bin/python3 -c \"from PIL import Image; Image.open('noise.png').load()\"" \
    "/usr/bin/python3 -c pass"
