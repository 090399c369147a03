#!/usr/bin/python3
"""Compares korvan --full with openmpt123 tick by tick on one behaviour song.

    tools/compare/compare_ticks.py SONG.XM [--korvan build/bin/korvan] [--renders DIR]
                                   [--speed 6] [--bpm 125] [--all] [--cents 15] [--db 1.5]

For songs that keep one speed and tempo (the behaviour songs of make_behaviour_songs start at
speed 6 and 125 BPM, 20 ms a tick): both renders are read from their first frame (both players
start the song at once), cut into ticks, and each tick's middle half is measured: the level of
the left and the right side (dB of full scale) and the pitch (strongest peak of a zero-padded
spectrum, refined by parabolic interpolation). Prints the ticks that differ (pitch by more than
--cents, either side's level by more than --db, or one sounding where the other is silent), as
row.tick, or every tick with --all.
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render import render, render_path  # noqa: E402
from wavfile import read_wav  # noqa: E402

SILENT_DB = -60.0


def measure(x, rate, tick_frames, ticks):
    rows = []
    for t in range(ticks):
        a = int(t * tick_frames + tick_frames / 4)
        b = int(t * tick_frames + 3 * tick_frames / 4)
        seg = x[a:b].astype(np.float64)
        if len(seg) < 16:
            break
        rms = np.sqrt(np.mean(seg ** 2, axis=0)) + 1e-12
        left, right = 20 * np.log10(rms)
        mono = seg[:, 0] + seg[:, 1]
        spectrum = np.abs(np.fft.rfft(mono * np.hanning(len(mono)), 16384))
        k = int(np.argmax(spectrum[1:-1])) + 1
        p, q, r = spectrum[k - 1], spectrum[k], spectrum[k + 1]
        shift = 0.5 * (p - r) / (p - 2 * q + r) if (p - 2 * q + r) != 0 else 0.0
        pitch = (k + shift) * rate / 16384
        loud = max(left, right)
        rows.append((left, right, pitch if loud > SILENT_DB else np.nan))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("song")
    parser.add_argument("--korvan", default="build/bin/korvan")
    parser.add_argument("--renders", default="/tmp/korvan-tick-renders")
    parser.add_argument("--speed", type=int, default=6)
    parser.add_argument("--bpm", type=int, default=125)
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--cents", type=float, default=15.0)
    parser.add_argument("--db", type=float, default=1.5)
    args = parser.parse_args()
    os.makedirs(args.renders, exist_ok=True)
    waves = {}
    for player in ("openmpt", "korvan-full"):
        out = render_path(args.renders, args.song, player)
        render(player, args.song, out, args.korvan)
        waves[player] = read_wav(out)
    rate = waves["openmpt"][1]
    tick_frames = rate * 5 // (2 * args.bpm)
    ticks = min(len(w[0]) for w in waves.values()) // tick_frames
    ref = measure(waves["openmpt"][0], rate, tick_frames, ticks)
    mine = measure(waves["korvan-full"][0], rate, tick_frames, ticks)
    # Levels are compared after lining up each render's loudest tick.
    top_ref = max(max(r[0], r[1]) for r in ref)
    top_mine = max(max(m[0], m[1]) for m in mine)
    differ = 0
    print(f"{'row.tick':>8}  {'reference L/R dB, Hz':>26}  {'korvan --full L/R dB, Hz':>26}")
    for t, (r, m) in enumerate(zip(ref, mine)):
        rl, rr = r[0] - top_ref, r[1] - top_ref
        ml, mr = m[0] - top_mine, m[1] - top_mine
        bad = []
        r_on, m_on = not np.isnan(r[2]), not np.isnan(m[2])
        if r_on != m_on:
            bad.append("sound")
        elif r_on:
            if abs(1200 * np.log2(m[2] / r[2])) > args.cents:
                bad.append("pitch")
            for a, b in ((rl, ml), (rr, mr)):
                if max(a, b) > SILENT_DB - top_ref and abs(max(a, -70) - max(b, -70)) > args.db:
                    bad.append("level")
                    break
        if bad:
            differ += 1
        if bad or args.all:
            print(f"{t // args.speed:5d}.{t % args.speed:<2d}  {rl:7.1f} {rr:7.1f} {r[2]:8.1f}    "
                  f"{ml:7.1f} {mr:7.1f} {m[2]:8.1f}  {' '.join(bad)}")
    print(f"{differ} of {len(ref)} ticks differ")
    return 0


if __name__ == "__main__":
    sys.exit(main())
