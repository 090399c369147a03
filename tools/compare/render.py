"""Renders one XM song to a 48 kHz stereo 16-bit WAV file with korvan (the default replay, or
--full) and with two independent players used as black-box references, openmpt123 and xmp, all
with linear interpolation and full stereo separation.

    python3 tools/compare/render.py SONG.XM OUT_DIR [--korvan build/bin/korvan] [--full]

Writes OUT_DIR/<name>.<player>.wav for player in openmpt, xmp, korvan (and korvan-full).
"""
import argparse
import os
import subprocess
import sys

RATE = 48000


def _run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]} failed ({done.returncode}): {done.stderr.strip()}")


def render_openmpt(song, out):
    # --filter 2: linear interpolation; the song once, no fade-out.
    _run(["openmpt123", "--batch", "--quiet", "--samplerate", str(RATE), "--channels", "2",
          "--filter", "2", "--stereo", "100", "--no-float", "--repeat", "0", "--force",
          "--output", out, "--", song])


def render_xmp(song, out):
    # -P 100: full stereo separation, as the others play.
    _run(["xmp", "--quiet", "--nocmd", "--norc", "--frequency", str(RATE), "--interpolation",
          "linear", "--pan", "100", "--output-file", out, song])


def render_korvan(song, out, korvan="build/bin/korvan", full=False):
    command = [korvan, song, "--render", out, "--rate", str(RATE)]
    if full:
        command.append("--full")
    _run(command)


def render(player, song, out, korvan="build/bin/korvan"):
    if player == "openmpt":
        render_openmpt(song, out)
    elif player == "xmp":
        render_xmp(song, out)
    elif player == "korvan":
        render_korvan(song, out, korvan, False)
    elif player == "korvan-full":
        render_korvan(song, out, korvan, True)
    else:
        raise ValueError(player)


def render_path(out_dir, song, player):
    name = os.path.splitext(os.path.basename(song))[0]
    return os.path.join(out_dir, f"{name}.{player}.wav")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("song")
    parser.add_argument("out_dir")
    parser.add_argument("--korvan", default="build/bin/korvan")
    parser.add_argument("--full", action="store_true", help="also render with korvan --full")
    args = parser.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    players = ["openmpt", "xmp", "korvan"] + (["korvan-full"] if args.full else [])
    for player in players:
        out = render_path(args.out_dir, args.song, player)
        render(player, args.song, out, args.korvan)
        print(out)


if __name__ == "__main__":
    sys.exit(main())
