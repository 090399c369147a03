#!/usr/bin/env bash
# Real pictures: downloads two Debian game packages, unpacks them and runs brix on every PCX and
# LBM picture inside. Each one must either convert (exit 0, a RAW of width x height bytes and a
# 768-byte PAL) or, when it is of a kind brix does not read (a PCX that is not 8 bits in one
# plane, an ILBM), be refused with the loading message and exit 1. Anything else is a failure.
# When netpbm is installed, every converted picture is also compared, colour by colour, with
# what netpbm's own decoder (pcxtoppm, ilbmtoppm) makes of it.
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

converted=0 refused=0 failed=0
while IFS= read -r -d '' file; do
    name=${file#root/}
    lower=${file,,}
    # What the header says the picture is, and whether brix reads that kind.
    if [[ $lower == *.pcx ]]; then
        kind="PCX $(u8 "$file" 3)-bit, $(u8 "$file" 65) plane(s)"
        readable=$([[ $(u8 "$file" 3) == 8 && $(u8 "$file" 65) == 1 ]] && echo yes || echo no)
        width=$(($(u16 "$file" 8) - $(u16 "$file" 4) + 1))
        height=$(($(u16 "$file" 10) - $(u16 "$file" 6) + 1))
        message="Loading PCX failed"
    else
        type=$(text "$file" 8 4)
        kind="IFF $type"
        readable=$([[ $type == "PBM " ]] && echo yes || echo no)
        width=$(u16be "$file" 20)
        height=$(u16be "$file" 22)
        message="Loading LBM failed"
    fi
    # brix chooses the reader by the extension (an .iff picture is read as LBM).
    input=in.$([[ $lower == *.pcx ]] && echo pcx || echo lbm)
    cp "$file" "$input"
    set +e
    output=$("$brix" "$input" out.raw out.pal)
    status=$?
    set -e
    raw_size=$(stat -c %s out.raw 2>/dev/null || echo none)
    pal_size=$(stat -c %s out.pal 2>/dev/null || echo none)
    if [[ $status == 0 && $readable == yes && $raw_size == $((width * height)) && $pal_size == 768 ]]; then
        set +e
        same_as_netpbm "$([[ $lower == *.pcx ]] && echo pcxtoppm || echo ilbmtoppm)" "$file"
        compared=$?
        set -e
        case $compared in
        0) echo "converted  $name ($kind, ${width}x${height}), the same colours as netpbm's" ;;
        1) echo "DIFFERENT  $name ($kind, ${width}x${height}): netpbm sees other colours" ;;
        *) echo "converted  $name ($kind, ${width}x${height}), not compared" ;;
        esac
        if [[ $compared == 1 ]]; then failed=$((failed + 1)); else converted=$((converted + 1)); fi
    elif [[ $status == 1 && $readable == no && $output == *"[ERROR]: $message..."* ]]; then
        echo "refused    $name ($kind)"
        refused=$((refused + 1))
    else
        echo "FAILED     $name ($kind, ${width}x${height}): exit $status, RAW $raw_size, PAL $pal_size"
        echo "$output" | sed 's/^/           /'
        failed=$((failed + 1))
    fi
    rm -f in.* out.raw out.pal ref.txt pal.txt raw.txt
done < <(find root -type f \( -iname '*.pcx' -o -iname '*.lbm' -o -iname '*.iff' \) -print0 | sort -z)

echo "converted $converted, refused $refused, failed $failed"
[[ $((converted + refused)) -gt 0 && $failed == 0 ]]
