#!/usr/bin/python3
"""Compares korvan with a reference player note by note on the behaviour songs.

    tools/compare/compare_fixtures.py [--korvan build/bin/korvan] [--full] [--songs DIR]
                                      [--renders DIR] [NAME...]

The songs come from build/bin/make_behaviour_songs (written into --songs, default
/tmp/korvan-behaviours, when it holds none). Each is rendered by openmpt123 (the reference), by
xmp and by korvan (--full with --full); measures.track reads pitch, loudness and panning every
10 ms from the render's first sound (its first frame above 1% of its peak), and each render is
compared with the reference frame by frame:

A frame agrees when the reference has a matching value within 20 ms of it (players start notes up
to a tick apart, and a window across a note change reads neither note):

  pitch agrees     within 10 cents, where both sound;
  loudness agrees  within 2 dB (each render's loudest 10 ms is 0 dB), where either is above -40 dB;
  pan agrees       within 0.08 on the R / (L + R) scale, where both sound.

Per song: the share of frames that agree in each, and the first frame that does not (time, row at
the song's starting speed and tempo, and the two values). The xmp column shows how far two
references agree on the same song.
"""
import argparse
import glob
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measures import from_onset, track  # noqa: E402
from render import render, render_path  # noqa: E402
from wavfile import read_wav  # noqa: E402

PITCH_CENTS = 10.0
LOUD_DB = 2.0
LOUD_FLOOR_DB = -40.0
PAN = 0.08
SLACK = 2  # frames of 10 ms either way: note starts a tick apart still agree
ROW_SECONDS = 6 * 2.5 / 125  # speed 6 at 125 BPM, as the behaviour songs start


def _near(ref, other, k, close):
    """Whether other[k] matches the reference at any frame within SLACK frames of k."""
    lo, hi = max(0, k - SLACK), min(len(ref), k + SLACK + 1)
    return any(close(ref[j], other[k]) for j in range(lo, hi))


def compare(ref, other):
    """Agreement shares and the first disagreement of two tracks (times, pitch, loud, pan)."""
    n = min(len(ref[0]), len(other[0]))
    t = ref[0][:n]
    rp, op = ref[1][:n], other[1][:n]
    rl, ol = ref[2][:n], other[2][:n]
    rn, on = ref[3][:n], other[3][:n]
    floor = LOUD_FLOOR_DB - 10
    rl, ol = np.maximum(rl, floor), np.maximum(ol, floor)

    def pitch_close(a, b):
        return not np.isnan(a) and 1200 * abs(np.log2(b / a)) <= PITCH_CENTS

    def loud_close(a, b):
        return abs(a - b) <= LOUD_DB

    def pan_close(a, b):
        return not np.isnan(a) and abs(a - b) <= PAN

    sounding = ~np.isnan(rp) & ~np.isnan(op)
    audible = (rl > LOUD_FLOOR_DB) | (ol > LOUD_FLOOR_DB)
    panned = ~np.isnan(rn) & ~np.isnan(on)
    bad = {"pitch": np.zeros(n, bool), "loud": np.zeros(n, bool), "pan": np.zeros(n, bool)}
    for k in range(n):
        bad["pitch"][k] = sounding[k] and not _near(rp, op, k, pitch_close)
        bad["loud"][k] = audible[k] and not _near(rl, ol, k, loud_close)
        bad["pan"][k] = panned[k] and not _near(rn, on, k, pan_close)

    def share(b, where):
        return 100.0 * (1 - b.sum() / where.sum()) if where.sum() else 100.0

    first = None
    for k in range(n):
        if bad["pitch"][k]:
            first = (t[k], f"pitch {op[k]:.0f} Hz, reference {rp[k]:.0f} Hz")
        elif bad["loud"][k]:
            first = (t[k], f"loudness {ol[k]:.1f} dB, reference {rl[k]:.1f} dB")
        elif bad["pan"][k]:
            first = (t[k], f"pan {on[k]:.2f}, reference {rn[k]:.2f}")
        if first:
            break
    return (share(bad["pitch"], sounding), share(bad["loud"], audible),
            share(bad["pan"], panned), first)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("names", nargs="*")
    parser.add_argument("--korvan", default="build/bin/korvan")
    parser.add_argument("--full", action="store_true")
    parser.add_argument("--songs", default="/tmp/korvan-behaviours")
    parser.add_argument("--renders", default="/tmp/korvan-behaviour-renders")
    parser.add_argument("--maker", default="build/bin/make_behaviour_songs")
    args = parser.parse_args()
    os.makedirs(args.songs, exist_ok=True)
    os.makedirs(args.renders, exist_ok=True)
    if not glob.glob(os.path.join(args.songs, "*.xm")):
        subprocess.run([args.maker, args.songs], check=True, stdout=subprocess.DEVNULL)
    songs = sorted(glob.glob(os.path.join(args.songs, "*.xm")))
    if args.names:
        songs = [s for s in songs if os.path.splitext(os.path.basename(s))[0] in args.names]
    korvan = "korvan-full" if args.full else "korvan"
    print(f"{'song':32}{korvan + ' pitch/loud/pan %':>26}{'xmp pitch/loud/pan %':>24}"
          f"  first difference of {korvan}")
    for song in songs:
        tracks = {}
        for player in ("openmpt", "xmp", korvan):
            out = render_path(args.renders, song, player)
            render(player, song, out, args.korvan)
            x, rate = read_wav(out)
            tracks[player] = track(from_onset(x), rate)
        mine = compare(tracks["openmpt"], tracks[korvan])
        refs = compare(tracks["openmpt"], tracks["xmp"])
        name = os.path.splitext(os.path.basename(song))[0]
        where = "none"
        if mine[3]:
            time, what = mine[3]
            where = f"{time:5.2f} s (row {int(time / ROW_SECONDS)}): {what}"
        print(f"{name:32}{mine[0]:10.0f}{mine[1]:8.0f}{mine[2]:8.0f}"
              f"{refs[0]:10.0f}{refs[1]:7.0f}{refs[2]:7.0f}  {where}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
