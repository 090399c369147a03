#!/usr/bin/python3
"""Where in a song two renders differ: the similarity (measures.py) of each stretch of the
reference, after aligning the whole renders, lowest first.

    tools/compare/where_differs.py REFERENCE.wav OTHER.wav [--seconds 5] [--most 8]
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measures import SIM_HOP, SIM_RANGE_DB, SIM_STEP_PENALTY_DB, band_levels, dtw_path  # noqa
from wavfile import read_wav  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("reference")
    parser.add_argument("other")
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--most", type=int, default=8)
    args = parser.parse_args()
    a, rate = read_wav(args.reference)
    b, _ = read_wav(args.other)
    A, B = band_levels(a, rate), band_levels(b, rate)
    floor = max(np.percentile(A, 99), np.percentile(B, 99)) - SIM_RANGE_DB
    A, B = np.maximum(A - floor, 0), np.maximum(B - floor, 0)
    path = dtw_path(A, B, SIM_STEP_PENALTY_DB)
    frame_s = SIM_HOP / rate
    stretch = max(1, int(args.seconds / frame_s))
    rows = []
    for start in range(0, len(A), stretch):
        on = (path[:, 0] >= start) & (path[:, 0] < start + stretch)
        va, vb = A[path[on, 0]].ravel(), B[path[on, 1]].ravel()
        if va.std() == 0 or vb.std() == 0:
            continue
        other_at = path[on, 1].min() * frame_s
        rows.append((np.corrcoef(va, vb)[0, 1], start * frame_s, other_at,
                     float(np.mean(vb - va))))
    rows.sort()
    print("similarity  reference at  other at  other louder by (dB above floor)")
    for score, t, u, louder in rows[:args.most]:
        print(f"{score:10.3f}  {t:9.1f} s  {u:7.1f} s  {louder:+.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
