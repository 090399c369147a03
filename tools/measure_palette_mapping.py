#!/usr/bin/python3
"""How near brix --palette comes to true-colour pictures on real game palettes, beside the plain
RGB-nearest colour and ImageMagick's -remap (without and with Floyd-Steinberg dithering).

The palettes are those of games in Debian: Freedoom's PLAYPAL, a Dink Smallwood tile's, a
Heroes picture's and an xscavenger picture's. The pictures are true-colour wallpapers of Debian
packages, two drawn (lomiri-wallpapers, gnome-backgrounds) and three photographs
(mate-backgrounds), cut down to at most 1024 pixels across. The packages are downloaded with
apt-get into the scratch folder given (or a new one); nothing of them is kept elsewhere.

Every result is judged as the VGA shows it: each palette's 6-bit values spread over 0 to 255, the
mean CIEDE2000 difference per pixel from the original (build/bin/colour_error).

Usage: tools/measure_palette_mapping.py [build/bin [scratch folder]]
       (needs imagemagick, python3-numpy, python3-pil)
"""
import os
import struct
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")
PACKAGES = ["freedoom", "freedink-data", "heroes-data", "xscavenger", "lomiri-wallpapers",
            "gnome-backgrounds", "mate-backgrounds"]
PICTURES = ["usr/share/backgrounds/warty-final-ubuntu.png",
            "usr/share/backgrounds/gnome/wood-d.webp",
            "usr/share/backgrounds/mate/nature/LadyBird.jpg",
            "usr/share/backgrounds/mate/nature/Storm.jpg",
            "usr/share/backgrounds/mate/nature/TwoWings.jpg"]


def unpack(work):
    root = os.path.join(work, "root")
    if os.path.isdir(root):
        return root
    subprocess.run(["apt-get", "download"] + PACKAGES, cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    for deb in sorted(f for f in os.listdir(work) if f.endswith(".deb")):
        subprocess.run(["dpkg", "-x", deb, "root"], cwd=work, check=True)
    return root


def doom_palette(path):
    """The first palette of the WAD's PLAYPAL lump."""
    data = open(path, "rb").read()
    count, directory = struct.unpack_from("<ii", data, 4)
    for i in range(count):
        offset, size, name = struct.unpack_from("<ii8s", data, directory + 16 * i)
        if name.rstrip(b"\0") == b"PLAYPAL":
            return data[offset:offset + 768]
    raise ValueError("no PLAYPAL in " + path)


def bmp_palette(path):
    data = open(path, "rb").read()
    header = struct.unpack_from("<I", data, 14)[0]
    count = struct.unpack_from("<I", data, 46)[0] or 256
    table = data[14 + header:14 + header + 4 * count]
    return b"".join(bytes((table[4 * i + 2], table[4 * i + 1], table[4 * i])) for i in range(count))


def pcx_palette(path):
    data = open(path, "rb").read()
    assert data[-769] == 12, path
    return data[-768:]


def lbm_palette(path):
    data = open(path, "rb").read()
    at = data.index(b"CMAP")
    size = struct.unpack_from(">I", data, at + 4)[0]
    return data[at + 8:at + 8 + size]


def palettes(root):
    found = {
        "doom": doom_palette(os.path.join(root, "usr/share/games/doom/freedoom2.wad")),
        "dink": bmp_palette(os.path.join(root, "usr/share/games/dink/dink/Tiles/Ts01.bmp")),
        "heroes": pcx_palette(os.path.join(root, "usr/share/games/heroes/pics/background.pcx")),
        "xscav": lbm_palette(os.path.join(root, "usr/lib/games/xscavenger/badguy.lbm")),
    }
    # As a VGA holds them: the top 6 bits, entries the file lacks black.
    return {name: bytes(v >> 2 for v in colours.ljust(768, b"\0")[:768])
            for name, colours in found.items()}


def shown(vga):
    """The 8-bit colours the VGA shows for 6-bit values, as brix's preview spreads them."""
    return numpy.array([(v * 255 + 31) // 63 for v in vga], dtype=numpy.uint8).reshape(256, 3)


def rgb_nearest(picture, colours, out):
    """Every pixel the entry nearest in plain RGB distance (the first of equally near ones)."""
    pixels = numpy.asarray(Image.open(picture).convert("RGB"), dtype=numpy.int32)
    flat = pixels.reshape(-1, 3)
    unique, inverse = numpy.unique(flat, axis=0, return_inverse=True)
    entries = colours.astype(numpy.int32)
    best = numpy.empty(len(unique), dtype=numpy.int64)
    for start in range(0, len(unique), 65536):
        part = unique[start:start + 65536]
        distance = ((part[:, None, :] - entries[None, :, :]) ** 2).sum(axis=2)
        best[start:start + 65536] = distance.argmin(axis=1)
    mapped = colours[best[inverse.reshape(-1)]].reshape(pixels.shape)
    Image.fromarray(mapped.astype(numpy.uint8), "RGB").save(out)


def error_of(original, result):
    out = subprocess.run([f"{BIN}/colour_error", "--vga", original, result], check=True,
                         capture_output=True, text=True).stdout.split()
    return float(out[0])


def seconds_of(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    work = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    root = unpack(work)
    pals = palettes(root)
    for name, vga in pals.items():
        with open(os.path.join(work, name + ".pal"), "wb") as f:
            f.write(vga)
        Image.fromarray(shown(vga).reshape(1, 256, 3), "RGB").save(
            os.path.join(work, name + "-pal.png"))
    pictures = []
    for path in PICTURES:
        png = os.path.join(work, os.path.basename(path).split(".")[0] + ".png")
        if not os.path.exists(png):
            subprocess.run(["convert", os.path.join(root, path), "-resize", "1024x1024>",
                            "-strip", "-type", "TrueColor", "PNG24:" + png], check=True)
        pictures.append(png)

    columns = ["RGB-nearest", "IM -remap", "brix", "IM FS-dither", "brix --dither"]
    print("mean CIEDE2000 per pixel, as the VGA shows it; brix's seconds (plain, dithered)")
    print(f"{'picture / palette':24}" + "".join(f"{c:>14}" for c in columns) + "   seconds")
    totals = {c: 0.0 for c in columns}
    wins = {"brix": 0, "brix vs -remap": 0, "brix --dither": 0}
    no_worse = 0
    rows = 0
    for picture in pictures:
        for name in pals:
            pal = os.path.join(work, name + ".pal")
            pal_png = os.path.join(work, name + "-pal.png")
            out = os.path.join(work, "out")
            results = {c: os.path.join(work, f"result-{i}.png") for i, c in enumerate(columns)}
            rgb_nearest(picture, shown(pals[name]), results["RGB-nearest"])
            subprocess.run(["convert", picture, "+dither", "-remap", pal_png,
                            "PNG24:" + results["IM -remap"]], check=True)
            subprocess.run(["convert", picture, "-dither", "FloydSteinberg", "-remap", pal_png,
                            "PNG24:" + results["IM FS-dither"]], check=True)
            plain = seconds_of([f"{BIN}/brix", picture, out, "--palette", pal, "--preview",
                                results["brix"]])
            dithered = seconds_of([f"{BIN}/brix", picture, out, "--palette", pal, "--dither",
                                   "--preview", results["brix --dither"]])
            errors = {c: error_of(picture, results[c]) for c in columns}
            for c in columns:
                totals[c] += errors[c]
            wins["brix"] += errors["brix"] < errors["RGB-nearest"]
            no_worse += errors["brix"] <= errors["RGB-nearest"]
            wins["brix vs -remap"] += errors["brix"] < errors["IM -remap"]
            wins["brix --dither"] += errors["brix --dither"] < errors["IM FS-dither"]
            rows += 1
            label = os.path.basename(picture)[:-4] + " / " + name
            print(f"{label[:24]:24}" + "".join(f"{errors[c]:>14.3f}" for c in columns) +
                  f"   {plain:.2f} {dithered:.2f}")
    print(f"{'mean of ' + str(rows):24}" + "".join(f"{totals[c] / rows:>14.3f}" for c in columns))
    print(f"brix better than RGB-nearest on {wins['brix']} of {rows} (no worse on {no_worse}), "
          f"better than IM -remap on {wins['brix vs -remap']}; "
          f"brix --dither better than IM's dithering on {wins['brix --dither']} of {rows}")


main()
