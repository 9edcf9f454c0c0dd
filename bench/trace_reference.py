#!/usr/bin/python3
"""Times potrace (Debian's potrace) on the glyph image that bench/trace_bench.cpp traces.

Run with Debian's interpreter: /usr/bin/python3 bench/trace_reference.py [--repeat N]

With --whole-process, times `glyphtool trace` against `potrace -b svg` as whole
processes on the same one-bit BMP of the glyph, taking turns (bench/procbench.py's way:
each timed run follows an untimed one of the same command), and prints each one's
best and median, its peak memory, and potrace's time over glyphtool's round by
round (above 1: glyphtool is faster), with the machine it ran on (cores, load
average, installed font files). Pin it to one core to compare figures:
  taskset -c 3 /usr/bin/python3 bench/trace_reference.py --whole-process [--build build] [--repeat 21]
glyphtool traces into the em box of the font the glyph comes from (KANVEL_TRACE_FONT),
reading only the font's directory, head, hhea and OS/2. It writes its CSV file as
the program saves every file: written aside, flushed to the disk, renamed over the
old one and the folder flushed, which potrace's plain write does not do. The CSV
goes into a temporary folder under TMPDIR: on a disk that flushing costs about
1.5-2 ms of the run, on a tmpfs nothing (TMPDIR=/dev/shm shows the difference).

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
import struct
import subprocess
import sys
import tempfile
import time

import freetype

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import procbench  # noqa: E402

SIZE = 1024


def trace_font():
    return os.environ.get("KANVEL_TRACE_FONT", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf")


def render_rows():
    """The glyph thresholded at half grey in its em square: rows of 0/1, top line first."""
    font = trace_font()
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
    return rows


def pack_row(r):
    packed = bytearray((SIZE + 7) // 8)
    for x, v in enumerate(r):
        if v:
            packed[x // 8] |= 0x80 >> (x % 8)
    return packed


def render_pbm(path):
    rows = render_rows()
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (SIZE, SIZE))
        for r in rows:
            f.write(pack_row(r))


def render_bmp(path):
    """The glyph as a one-bit BMP (bottom-up rows, colour 0 white, colour 1 black)."""
    rows = render_rows()
    stride = (SIZE + 31) // 32 * 4
    bits = bytearray()
    for r in reversed(rows):
        packed = pack_row(r)
        bits += packed + bytes(stride - len(packed))
    offset = 14 + 40 + 8
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 1, 0, len(bits), 2835, 2835, 2, 2))
        f.write(bytes([255, 255, 255, 0, 0, 0, 0, 0]))
        f.write(bits)


def whole_process(args, potrace):
    """glyphtool trace against potrace -b svg on the same BMP, taking turns."""
    glyphtool = args.glyphtool or os.path.join(args.build, "tools", "glyphtool", "glyphtool")
    if not os.access(glyphtool, os.X_OK):
        sys.exit(f"{glyphtool} is not built")
    with tempfile.TemporaryDirectory() as tmp:
        bmp = os.path.join(tmp, "glyph.bmp")
        render_bmp(bmp)
        commands = [
            ("glyphtool trace", [glyphtool, "trace", trace_font(), bmp, os.path.join(tmp, "glyph.csv")]),
            ("potrace -b svg", [potrace, "-b", "svg", "-o", os.path.join(tmp, "glyph.svg"), bmp]),
        ]
        times = {name: [] for name, _ in commands}
        for _ in range(args.repeat):
            for name, argv in commands:
                procbench.run_once(argv)
                elapsed, _ = procbench.run_once(argv)
                times[name].append(elapsed * 1000.0)
        peaks = {name: procbench.peak_memory_kb(argv) for name, argv in commands}
        with open(os.path.join(tmp, "glyph.csv"), encoding="utf-8", errors="replace") as f:
            points = sum(1 for _ in f) - 2   # the advance line and the heading
    cpus = sorted(os.sched_getaffinity(0))
    print(f"{SIZE}x{SIZE} glyph image as a one-bit BMP, whole processes taking turns, {args.repeat} rounds,"
          f" cores {cpus}; glyphtool traced {points} outline points")
    for name, ms in times.items():
        print(f"  {name:16} best {min(ms):7.2f} ms  median {statistics.median(ms):7.2f} ms"
              f"  peak {peaks[name] / 1024.0:6.1f} MB")
    ratios = [p / g for g, p in zip(times["glyphtool trace"], times["potrace -b svg"])]
    verdict = "glyphtool faster" if statistics.median(ratios) >= 1.0 else "glyphtool slower"
    print(f"  potrace / glyphtool, round by round: median {statistics.median(ratios):.2f}"
          f"  min {min(ratios):.2f}  max {max(ratios):.2f} ({verdict})")
    print(f"  {procbench.machine_line()}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=20)
    parser.add_argument("--whole-process", action="store_true",
                        help="glyphtool trace beside potrace -b svg on the same BMP")
    parser.add_argument("--build", default="build", help="the build folder holding tools/glyphtool")
    parser.add_argument("--glyphtool", help="this glyphtool program instead of the build's (an older one, say)")
    args = parser.parse_args()
    potrace = shutil.which("potrace")
    if not potrace:
        sys.exit("potrace is not installed (apt-get install potrace)")
    if args.whole_process:
        whole_process(args, potrace)
        return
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
    print(f"  {procbench.machine_line()}")


if __name__ == "__main__":
    main()
