#!/usr/bin/env bash
# Real pictures: downloads two Debian game packages, unpacks them and runs brix on every PCX and
# LBM picture inside. A palette picture (PCX of 8 bits in one plane, IFF PBM, planar ILBM) must
# convert (exit 0, a RAW of width x height bytes and a 768-byte PAL); when netpbm is installed
# its colours are compared, pixel by pixel, with what netpbm's own decoder (pcxtoppm, ilbmtoppm)
# makes of it. A true-colour PCX (8 bits in three planes) or ILBM (24 or 32 planes) must be
# refused without options (the loading message, exit 1, a hint on standard error) and convert
# with --colours 256 --dither;
# its preview is then compared with netpbm's decoding, as the mean difference of the components
# (at most 8 of 255). Previews are kept in $REAL_IMAGES_PREVIEWS when that is set, to look at.
# Anything else is a failure.
# Usage: tools/check-real-images.sh [path/to/brix]    (default build/bin/brix)
set -euo pipefail

brix=$(realpath "${1:-build/bin/brix}")
[[ -x "$brix" ]] || { echo "no brix at $brix (make build first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download open-invaders-data xscavenger >/dev/null
for deb in *.deb; do dpkg -x "$deb" root; done

# Little-endian 16-bit number at an offset of a file.
u16() { od -An -tu2 -j "$2" -N2 --endian=little "$1" | tr -d ' '; }
u8() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
u16be() { od -An -tu2 -j "$2" -N2 --endian=big "$1" | tr -d ' '; }
text() { dd if="$1" bs=1 skip="$2" count="$3" status=none; }

# Compares out.raw + out.pal with a netpbm decoding of the picture: 0 same, 1 different,
# 2 not compared.
same_as_netpbm() {
    local tool=$1 file=$2
    command -v "$tool" >/dev/null && command -v pnmtoplainpnm >/dev/null || return 2
    "$tool" "$file" 2>/dev/null | pnmtoplainpnm >ref.txt 2>/dev/null || return 2
    od -An -v -tu1 out.pal >pal.txt
    od -An -v -tu1 out.raw >raw.txt
    awk 'FILENAME == "pal.txt" { for (i = 1; i <= NF; i++) pal[np++] = $i; next }
         FILENAME == "raw.txt" { for (i = 1; i <= NF; i++) raw[nr++] = $i; next }
         { for (i = 1; i <= NF; i++) ref[nf++] = $i }
         END {
             if (ref[0] != "P3" || ref[1] * ref[2] != nr) exit 1
             scale = ref[3] == 255 ? 4 : (ref[3] + 1) / 64
             for (p = 0; p < nr; p++)
                 for (c = 0; c < 3; c++)
                     if (int(ref[4 + 3 * p + c] / scale) != pal[3 * raw[p] + c]) exit 1
         }' pal.txt raw.txt ref.txt
}

# The mean difference of the components of two pictures of the same size (netpbm's plain form).
mean_difference() {
    awk 'FNR == 1 { file++ } { for (i = 1; i <= NF; i++) v[file, n[file]++] = $i }
         END {
             if (v[1, 0] != "P3" || v[2, 0] != "P3" || n[1] != n[2]) { print 999; exit }
             for (i = 4; i < n[1]; i++) { d = v[1, i] - v[2, i]; sum += d < 0 ? -d : d }
             printf "%.2f\n", sum / (n[1] - 4)
         }' "$1" "$2"
}

converted=0 refused=0 reduced=0 failed=0
while IFS= read -r -d '' file; do
    name=${file#root/}
    lower=${file,,}
    # What the header says the picture is.
    true_colour=no
    if [[ $lower == *.pcx ]]; then
        kind="PCX $(u8 "$file" 3)-bit, $(u8 "$file" 65) plane(s)"
        [[ $(u8 "$file" 3) == 8 && $(u8 "$file" 65) == 3 ]] && true_colour=yes
        width=$(($(u16 "$file" 8) - $(u16 "$file" 4) + 1))
        height=$(($(u16 "$file" 10) - $(u16 "$file" 6) + 1))
        message="Loading PCX failed"
        decoder=pcxtoppm
    else
        kind="IFF $(text "$file" 8 4), $(u8 "$file" 28) planes"
        [[ $(u8 "$file" 28) == 24 || $(u8 "$file" 28) == 32 ]] && true_colour=yes
        width=$(u16be "$file" 20)
        height=$(u16be "$file" 22)
        message="Loading LBM failed"
        decoder=ilbmtoppm
    fi
    # brix chooses the reader by the extension (an .iff picture is read as LBM).
    input=in.$([[ $lower == *.pcx ]] && echo pcx || echo lbm)
    cp "$file" "$input"
    set +e
    output=$("$brix" "$input" out.raw out.pal 2>err.txt)
    status=$?
    set -e
    raw_size=$(stat -c %s out.raw 2>/dev/null || echo none)
    pal_size=$(stat -c %s out.pal 2>/dev/null || echo none)
    if [[ $true_colour == yes ]]; then
        if [[ $status != 1 || $output != *"[ERROR]: $message..."* || ! -s err.txt || $raw_size != none ]]; then
            echo "FAILED     $name ($kind): not refused as true colour without options (exit $status)"
            failed=$((failed + 1))
            continue
        fi
        set +e
        output=$("$brix" "$input" out.raw out.pal --colours 256 --dither --preview preview.png)
        status=$?
        set -e
        raw_size=$(stat -c %s out.raw 2>/dev/null || echo none)
        difference=none
        if [[ $status == 0 ]] && command -v $decoder >/dev/null; then
            $decoder "$file" 2>/dev/null | pnmtoplainpnm >ref.txt
            pngtopnm preview.png | pnmtoplainpnm >shown.txt
            difference=$(mean_difference ref.txt shown.txt)
        fi
        if [[ $status == 0 && $raw_size == $((width * height)) ]] &&
            { [[ $difference == none ]] || awk -v d="$difference" 'BEGIN { exit !(d <= 8) }'; }; then
            echo "reduced    $name ($kind, ${width}x${height}): mean difference from netpbm's $difference"
            reduced=$((reduced + 1))
            [[ -n ${REAL_IMAGES_PREVIEWS:-} ]] && mkdir -p "$REAL_IMAGES_PREVIEWS" &&
                cp preview.png "$REAL_IMAGES_PREVIEWS/$(basename "$file").png"
        else
            echo "FAILED     $name ($kind, ${width}x${height}): exit $status, RAW $raw_size, difference $difference"
            echo "$output" | sed 's/^/           /'
            failed=$((failed + 1))
        fi
    elif [[ $status == 0 && $raw_size == $((width * height)) && $pal_size == 768 ]]; then
        set +e
        same_as_netpbm $decoder "$file"
        compared=$?
        set -e
        case $compared in
        0) echo "converted  $name ($kind, ${width}x${height}), the same colours as netpbm's" ;;
        1) echo "DIFFERENT  $name ($kind, ${width}x${height}): netpbm sees other colours" ;;
        *) echo "converted  $name ($kind, ${width}x${height}), not compared" ;;
        esac
        if [[ $compared == 1 ]]; then failed=$((failed + 1)); else converted=$((converted + 1)); fi
        if [[ -n ${REAL_IMAGES_PREVIEWS:-} ]]; then
            mkdir -p "$REAL_IMAGES_PREVIEWS"
            "$brix" "$input" out.raw out.pal --preview "$REAL_IMAGES_PREVIEWS/$(basename "$file").png" >/dev/null
        fi
    else
        echo "FAILED     $name ($kind, ${width}x${height}): exit $status, RAW $raw_size, PAL $pal_size"
        echo "$output" | sed 's/^/           /'
        failed=$((failed + 1))
    fi
    rm -f in.* out.raw out.pal ref.txt pal.txt raw.txt shown.txt preview.png err.txt
done < <(find root -type f \( -iname '*.pcx' -o -iname '*.lbm' -o -iname '*.iff' \) -print0 | sort -z)

echo "converted $converted, true colour reduced $reduced, failed $failed"
[[ $((converted + reduced)) -gt 0 && $failed == 0 ]]
