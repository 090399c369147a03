#!/usr/bin/python3
"""Colour reduction quality and time: brix --colours 256 (plain and --dither) against
ImageMagick's -colors 256 (with its default dithering and with +dither) and Pillow's
quantize(256), on the same true-colour pictures: the true-colour PCX pictures of a Debian game
package, ImageMagick's own rose and wizard, and a smooth generated picture.

For each picture and tool: the mean CIEDE2000 difference per pixel from the original and the PSNR
(build/bin/colour_error), and the processor time (user + system) of the run. brix's result is what
its RAW and PAL show on a VGA (its preview); the others' are also given as a VGA would show them
(components cut to 6 bits), since that is what a DOS game gets from them.

Usage: tools/measure_colour_reduction.py [build/bin]   (needs imagemagick, python3-pil, netpbm)
"""
import os
import resource
import subprocess
import sys
import tempfile

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")


def cpu_of(command):
    """Runs the command; gives the processor time its children took, in seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def error_of(original, result, vga=False):
    out = subprocess.run([f"{BIN}/colour_error"] + (["--vga"] if vga else []) + [original, result],
                         check=True, capture_output=True, text=True).stdout.split()
    return float(out[0]), float(out[1])


PILLOW = """
import sys, time
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
start = time.process_time()
result = image.quantize(256)
print(time.process_time() - start)
result.save(sys.argv[2])
"""


def pillow(source, result):
    out = subprocess.run(["/usr/bin/python3", "-c", PILLOW, source, result], check=True,
                         capture_output=True, text=True).stdout
    return float(out)


def pictures(work):
    subprocess.run(["apt-get", "download", "open-invaders-data"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deb = [f for f in os.listdir(work) if f.endswith(".deb")][0]
    subprocess.run(["dpkg", "-x", deb, "root"], cwd=work, check=True)
    found = []
    folder = os.path.join(work, "root/usr/share/open-invaders")
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            header = f.read(128)
        if name.endswith(".pcx") and header[3] == 8 and header[65] == 3:
            png = os.path.join(work, name[:-4] + ".png")
            subprocess.run(["convert", path, png], check=True)
            found.append(png)
    for name, source in [("rose", "rose:"), ("wizard", "wizard:")]:
        png = os.path.join(work, name + ".png")
        subprocess.run(["convert", source, "-resize", "400%" if name == "rose" else "100%",
                        "-type", "TrueColor", "PNG24:" + png], check=True)
        found.append(png)
    subprocess.run([f"{BIN}/write_image_samples", "--speed", work], check=True)
    found.append(os.path.join(work, "colour-1024.png"))
    return found


def main():
    work = tempfile.mkdtemp()
    tools = ["brix", "brix --dither", "IM -colors", "IM +dither", "Pillow"]
    totals = {t: [0.0, 0.0, 0.0, 0.0] for t in tools}  # error, VGA error, PSNR, time
    rows = []
    inputs = pictures(work)
    for source in inputs:
        out = os.path.join(work, "out")
        row = {}
        for tool in tools:
            result = out + ".png"
            if tool.startswith("brix"):
                extra = ["--dither"] if "dither" in tool else []
                seconds = cpu_of([f"{BIN}/brix", source, out, "--colours", "256", "--preview",
                                  result] + extra)
            elif tool == "IM -colors":
                seconds = cpu_of(["convert", source, "-colors", "256", "PNG8:" + result])
            elif tool == "IM +dither":
                seconds = cpu_of(["convert", source, "+dither", "-colors", "256", "PNG8:" + result])
            else:
                seconds = pillow(source, result)
            error, psnr = error_of(source, result)
            vga_error = error if tool.startswith("brix") else error_of(source, result, True)[0]
            row[tool] = (error, vga_error, psnr, seconds)
            for i, v in enumerate(row[tool]):
                totals[tool][i] += v
        rows.append((os.path.basename(source), row))
    print("mean CIEDE2000 (as a VGA shows it) / PSNR dB / processor seconds, per picture")
    print(f"{'picture':24}" + "".join(f"{t:>28}" for t in tools))
    for name, row in rows:
        print(f"{name[:24]:24}" + "".join(
            f"{row[t][0]:>8.3f} ({row[t][1]:5.3f}) {row[t][2]:5.1f} {row[t][3]:5.3f}" for t in tools))
    n = len(rows)
    print(f"{'mean of ' + str(n):24}" + "".join(
        f"{totals[t][0] / n:>8.3f} ({totals[t][1] / n:5.3f}) {totals[t][2] / n:5.1f} {totals[t][3] / n:5.3f}"
        for t in tools))


main()
