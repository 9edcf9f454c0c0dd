#!/usr/bin/python3
"""Times potrace (Debian's potrace) on the glyph image that bench/trace_bench.cpp traces.

Run with Debian's interpreter: /usr/bin/python3 bench/trace_reference.py [--repeat N]

Renders IPA Gothic "鬱" with python3-freetype at 1024 pixels per em without hinting,
thresholds it at half grey into a 1024 x 1024 PBM (the em square, baseline at the
descent), as the benchmark does, and runs `potrace -b svg` on it N times (default 20).
potrace, like the benchmark, turns every black region into curves. Prints the median
and the mean milliseconds per trace, to set beside the benchmark's BM_TraceGlyphImage.
The time includes starting the potrace process (about a millisecond; run
`potrace --version` timings to see it on your machine).

KANVEL_TRACE_FONT and KANVEL_TRACE_CHAR choose another glyph, as for the benchmark.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import freetype

SIZE = 1024


def render_pbm(path):
    font = os.environ.get("KANVEL_TRACE_FONT", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf")
    char = os.environ.get("KANVEL_TRACE_CHAR", "鬱")
    face = freetype.Face(font)
    face.set_pixel_sizes(0, SIZE)
    face.load_char(char, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_HINTING)
    slot = face.glyph
    bitmap = slot.bitmap
    baseline = int(-face.descender * SIZE / face.units_per_EM + 0.5)
    rows = [[0] * SIZE for _ in range(SIZE)]   # top line first
    buffer = bitmap.buffer   # a fresh copy at every use of the attribute
    for line in range(bitmap.rows):
        for x in range(bitmap.width):
            px = slot.bitmap_left + x
            row = baseline + slot.bitmap_top - 1 - line   # counted from the bottom
            if buffer[line * bitmap.pitch + x] >= 128 and 0 <= px < SIZE and 0 <= row < SIZE:
                rows[SIZE - 1 - row][px] = 1
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (SIZE, SIZE))
        for r in rows:
            packed = bytearray((SIZE + 7) // 8)
            for x, v in enumerate(r):
                if v:
                    packed[x // 8] |= 0x80 >> (x % 8)
            f.write(packed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=20)
    args = parser.parse_args()
    potrace = shutil.which("potrace")
    if not potrace:
        sys.exit("potrace is not installed (apt-get install potrace)")
    with tempfile.TemporaryDirectory() as tmp:
        pbm = os.path.join(tmp, "glyph.pbm")
        svg = os.path.join(tmp, "glyph.svg")
        render_pbm(pbm)
        times = []
        for _ in range(args.repeat):
            start = time.perf_counter()
            subprocess.run([potrace, "-b", "svg", "-o", svg, pbm], check=True)
            times.append((time.perf_counter() - start) * 1000.0)
        start = time.perf_counter()
        for _ in range(args.repeat):
            subprocess.run([potrace, "--version"], check=True, stdout=subprocess.DEVNULL)
        startup = (time.perf_counter() - start) * 1000.0 / args.repeat
    print(f"potrace, {SIZE}x{SIZE} glyph image, {args.repeat} runs")
    print(f"  median {statistics.median(times):.2f} ms per trace, mean {statistics.mean(times):.2f} ms")
    print(f"  of which starting the process: about {startup:.2f} ms")


if __name__ == "__main__":
    main()
