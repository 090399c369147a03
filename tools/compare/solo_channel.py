#!/usr/bin/python3
"""Writes a copy of an XM song with one channel alone: the other channels keep only the effects
that steer the whole song (B, D, F, E6x, EEx, G, H), so the song keeps its form and timing. With
a render of each copy by korvan and by the reference, the channels that differ can be told apart.

    tools/compare/solo_channel.py SONG.XM CHANNEL OUT.XM      (CHANNEL counted from 1)
    tools/compare/solo_channel.py SONG.XM --all OUT_DIR [--korvan build/bin/korvan] [--full]
        renders every channel's copy by openmpt123 and korvan and prints each one's similarity
"""
import os
import struct
import sys

SONG_WIDE = {0x0B, 0x0D, 0x0F, 0x10, 0x11}


def _cells(data, rows, channels):
    cells, pos = [], 0
    for _ in range(rows * channels):
        cell = [0, 0, 0, 0, 0]
        if pos < len(data):
            b = data[pos]
            flags = b if b & 0x80 else 0x1F
            pos += 1 if b & 0x80 else 0
            for bit in range(5):
                if flags >> bit & 1 and pos < len(data):
                    cell[bit] = data[pos]
                    pos += 1
        cells.append(cell)
    return cells


def _pack(cells):
    out = bytearray()
    for cell in cells:
        flags = 0x80 | sum(1 << bit for bit in range(5) if cell[bit])
        out.append(flags)
        out.extend(v for v in cell if v)
    return bytes(out)


def _steers_song(cell):
    effect, param = cell[3], cell[4]
    return effect in SONG_WIDE or (effect == 0x0E and param >> 4 in (0x6, 0xE))


def solo(song_bytes, channel):
    """The song with only `channel` (from 0) playing."""
    d = bytearray(song_bytes)
    channels, patterns = struct.unpack_from("<HH", d, 68)
    out = bytearray(d[:60 + struct.unpack_from("<I", d, 60)[0]])
    pos = len(out)
    for _ in range(patterns):
        header_length = struct.unpack_from("<I", d, pos)[0]
        rows, size = struct.unpack_from("<HH", d, pos + 5)
        data = bytes(d[pos + header_length:pos + header_length + size])
        cells = _cells(data, rows, channels)
        for k, cell in enumerate(cells):
            if k % channels != channel:
                kept = cell if _steers_song(cell) else [0, 0, 0, 0, 0]
                cells[k] = [0, 0, 0, kept[3], kept[4]]
        packed = _pack(cells) if size else b""
        header = bytearray(d[pos:pos + header_length])
        struct.pack_into("<H", header, 7, len(packed))
        out += header + packed
        pos += header_length + size
    out += d[pos:]
    return bytes(out)


def main():
    if len(sys.argv) >= 4 and sys.argv[2] == "--all":
        return all_channels(sys.argv[1], sys.argv[3], sys.argv[4:])
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        song = f.read()
    with open(sys.argv[3], "wb") as f:
        f.write(solo(song, int(sys.argv[2]) - 1))
    return 0


def all_channels(song_path, out_dir, rest):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from measures import similarity
    from render import render, render_path
    from wavfile import read_wav
    korvan = rest[rest.index("--korvan") + 1] if "--korvan" in rest else "build/bin/korvan"
    player = "korvan-full" if "--full" in rest else "korvan"
    os.makedirs(out_dir, exist_ok=True)
    with open(song_path, "rb") as f:
        song = f.read()
    channels = struct.unpack_from("<H", song, 68)[0]
    name = os.path.splitext(os.path.basename(song_path))[0]
    for c in range(channels):
        path = os.path.join(out_dir, f"{name}.ch{c + 1}.xm")
        with open(path, "wb") as f:
            f.write(solo(song, c))
        waves = {}
        for p in ("openmpt", player):
            out = render_path(out_dir, path, p)
            render(p, path, out, korvan)
            waves[p] = read_wav(out)
        if max(abs(waves["openmpt"][0]).max(), 1e-9) < 1e-4:
            print(f"channel {c + 1:2}: silent")
            continue
        score = similarity(waves[player][0], waves["openmpt"][0], waves["openmpt"][1])
        print(f"channel {c + 1:2}: {score:.3f}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
