#!/usr/bin/python3
"""Compares korvan's renders of real XM songs with a reference player's, song by song.

    tools/compare/compare_songs.py [--korvan build/bin/korvan] [--full] [--renders DIR]
                                   [--click-seconds N] [SONG.XM...]

Without songs, every XM file under $REAL_SONGS_DIR (default /tmp/korvan-real-songs; fill it with
tools/real-songs.sh). Renders go to --renders (default /tmp/korvan-renders) and are reused while
newer than the song and the korvan binary. The reference is openmpt123; xmp is the second,
independent reference. Prints one line per song -- the similarity (see measures.py) of xmp, of the
default replay and (with --full) of korvan --full against openmpt123, and the clicks per minute of
each render (over its first N seconds with --click-seconds, else over all of it) -- then the median
and the lowest of each column.
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measures import band_levels, clicks_per_minute, similarity  # noqa: E402
from render import render, render_path  # noqa: E402
from wavfile import read_wav  # noqa: E402


def fresh(path, *sources):
    return os.path.exists(path) and all(os.path.getmtime(path) >= os.path.getmtime(s)
                                        for s in sources if os.path.exists(s))


def find_songs(folder):
    songs = []
    for root, _, files in os.walk(folder):
        songs += [os.path.join(root, f) for f in files if f.lower().endswith(".xm")]
    return sorted(songs, key=os.path.basename)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("songs", nargs="*")
    parser.add_argument("--korvan", default="build/bin/korvan")
    parser.add_argument("--full", action="store_true", help="also measure korvan --full")
    parser.add_argument("--renders", default="/tmp/korvan-renders")
    parser.add_argument("--click-seconds", type=float, default=0.0,
                        help="count clicks over each render's first N seconds only")
    args = parser.parse_args()
    songs = args.songs or find_songs(os.environ.get("REAL_SONGS_DIR", "/tmp/korvan-real-songs"))
    if not songs:
        print("no songs: run tools/real-songs.sh first", file=sys.stderr)
        return 1
    os.makedirs(args.renders, exist_ok=True)
    players = ["openmpt", "xmp", "korvan"] + (["korvan-full"] if args.full else [])
    compared = players[1:]
    header = f"{'song':28}" + "".join(f"{'sim ' + p:>16}" for p in compared) + \
        "".join(f"{'clicks/min ' + p:>22}" for p in players)
    print(header)
    table = []
    for song in songs:
        waves = {}
        for player in players:
            out = render_path(args.renders, song, player)
            sources = [song] + ([args.korvan] if player.startswith("korvan") else [])
            if not fresh(out, *sources):
                render(player, song, out, args.korvan)
            waves[player] = read_wav(out)
        rate = waves["openmpt"][1]
        reference = band_levels(waves["openmpt"][0], rate)
        row = [similarity(waves[p][0], waves["openmpt"][0], rate, None, reference)
               for p in compared]
        first = int(args.click_seconds * rate) if args.click_seconds > 0 else None
        row += [clicks_per_minute(waves[p][0][:first], rate) for p in players]
        table.append(row)
        name = os.path.splitext(os.path.basename(song))[0][:27]
        print(f"{name:28}" + "".join(f"{v:16.3f}" for v in row[:len(compared)]) +
              "".join(f"{v:22.1f}" for v in row[len(compared):]), flush=True)
    table = np.array(table)
    for label, values in (("median", np.median(table, axis=0)), ("lowest", table.min(axis=0))):
        print(f"{label:28}" + "".join(f"{v:16.3f}" for v in values[:len(compared)]) +
              "".join(f"{v:22.1f}" for v in values[len(compared):]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
