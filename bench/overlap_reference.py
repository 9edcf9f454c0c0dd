#!/usr/bin/python3
"""Times python3-booleanoperations' union of the same contours as bench/overlap_bench.cpp.

Run with Debian's interpreter: /usr/bin/python3 bench/overlap_reference.py [--repeat N] [--random]

Reads tests/geometry/data/ipag_outlines.txt (or the file named by KANVEL_GLYPH_FIXTURE),
overlays every glyph with copies of itself shifted by (37, 23) and (-61, 45), and unites
each pair with booleanOperations.union. booleanOperations takes line and cubic segments
only, so each TrueType quadratic is passed as the equal cubic (degree elevation); that
conversion is done before the clock starts. Prints the total for the set and the mean
per union, the figures to set beside the benchmark's ms_per_union.

With --random it also unites what the benchmark's other cases unite: the 40 glyphs of
IPAex Gothic with the most points, each with six copies around it (read from the
installed ipaexg.ttf with fontTools), and the self-crossing contours of random points
and of random walks of 1,000, 2,000 and 10,000 points, made by the benchmark's own
generator.
"""
import argparse
import math
import os
import time

import sys

import booleanOperations
from fontTools.pens.recordingPen import RecordingPointPen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "geometry"))
from union_oracle import Contour, cubic_points  # noqa: E402  (the tests' conversion)

SHIFTS = [(37, 23), (-61, 45)]
ON_CURVE, CONTOUR_END = 0x0001, 0x0200


def fixture_path():
    env = os.environ.get("KANVEL_GLYPH_FIXTURE")
    if env:
        return env
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(here, "..", "tests", "geometry", "data", "ipag_outlines.txt")


def load_glyphs(path):
    """Glyphs as lists of contours, each a list of (x, y, on_curve)."""
    glyphs = []
    contour = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "glyph":
                glyphs.append([])
            elif words[0] != "end":
                x, y, flags = int(words[0]), int(words[1]), int(words[2])
                contour.append((x, y, bool(flags & ON_CURVE)))
                if flags & CONTOUR_END:
                    glyphs[-1].append(contour)
                    contour = []
    return glyphs


IPAEX_GOTHIC = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf"
COPIES, COPY_DISTANCE = 6, 30


def ipaex_copies():
    """The 40 glyphs of IPAex Gothic with the most points, each with six copies around it."""
    from fontTools.ttLib import TTFont
    font = TTFont(IPAEX_GOTHIC)
    glyf = font["glyf"]
    sizes = []
    outlines = {}
    for gid, name in enumerate(font.getGlyphOrder()):
        coords, ends, flags = glyf[name].getCoordinates(glyf)
        contours, start = [], 0
        for end in ends:
            contours.append([(coords[i][0], coords[i][1], bool(flags[i] & 1)) for i in range(start, end + 1)])
            start = end + 1
        outlines[gid] = contours
        sizes.append((-len(coords), gid))
    sizes.sort()
    shifts = [(0, 0)] + [(round(COPY_DISTANCE * math.cos(2 * math.pi * c / COPIES)),
                          round(COPY_DISTANCE * math.sin(2 * math.pi * c / COPIES))) for c in range(COPIES)]
    inputs = []
    for _, gid in sizes[:40]:
        inputs.append([Contour(cubic_points(c, dx, dy)) for dx, dy in shifts for c in outlines[gid]])
    return inputs


class Lcg:
    """The benchmark's generator: x = x * 1664525 + 1013904223 modulo 2^32, upper bits."""

    def __init__(self, seed):
        self.state = seed

    def below(self, n):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) % n


def random_contour(n):
    rng = Lcg(12345)
    pts = []
    for _ in range(n):
        x = rng.below(1001)
        y = rng.below(1001)
        pts.append((x, y, True))
    return pts


def random_walk(n):
    rng = Lcg(54321)
    pts, x, y = [], 500, 500
    for _ in range(n):
        x = min(max(x + rng.below(61) - 30, 0), 1000)
        y = min(max(y + rng.below(61) - 30, 0), 1000)
        pts.append((x, y, True))
    return pts


def best_time(repeat, unite_all):
    """The best of `repeat` runs of unite_all, in seconds."""
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        unite_all()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def union_of_each(inputs):
    return lambda: [booleanOperations.union(contours, RecordingPointPen()) for contours in inputs]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--random", action="store_true",
                        help="also the IPAex Gothic copies and the self-crossing contours")
    args = parser.parse_args()

    inputs = []
    for glyph in load_glyphs(fixture_path()):
        for dx, dy in SHIFTS:
            contours = [Contour(cubic_points(c, 0, 0)) for c in glyph]
            contours += [Contour(cubic_points(c, dx, dy)) for c in glyph]
            inputs.append(contours)

    best = best_time(args.repeat, union_of_each(inputs))
    print("booleanOperations.union: %d unions, best of %d runs: %.1f ms for the set, %.3f ms per union"
          % (len(inputs), args.repeat, best * 1e3, best * 1e3 / len(inputs)))
    if not args.random:
        return
    if os.path.exists(IPAEX_GOTHIC):
        best = best_time(args.repeat, union_of_each(ipaex_copies()))
        print("IPAex Gothic, 40 glyphs with six copies each: best of %d runs: %.1f ms for the set"
              % (args.repeat, best * 1e3))
    for name, make in (("random contour", random_contour), ("random walk", random_walk)):
        for n in (1000, 2000, 10000):
            contours = [Contour(cubic_points(make(n)))]
            repeat = 1 if n >= 10000 else args.repeat
            print("%s of %d points: best of %d runs: %.3f s"
                  % (name, n, repeat, best_time(repeat, union_of_each([contours]))))


if __name__ == "__main__":
    main()
