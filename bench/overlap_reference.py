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

import booleanOperations
from fontTools.pens.recordingPen import RecordingPointPen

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


def cubic_points(contour, dx, dy):
    """The contour as point-pen points of line and cubic segments."""
    pts = [(x + dx, y + dy, on) for x, y, on in contour]
    n = len(pts)
    first_on = next(i for i, p in enumerate(pts) if p[2])
    pts = pts[first_on:] + pts[:first_on]
    out = []
    pen = pts[0][:2]
    i = 1
    while i <= n:
        x, y, on = pts[i % n]
        if on:
            out.append(((x, y), "line"))
            pen = (x, y)
            i += 1
            continue
        nx, ny, non = pts[(i + 1) % n]
        end = (nx, ny) if non else ((x + nx) / 2.0, (y + ny) / 2.0)
        c1 = (pen[0] + 2.0 / 3.0 * (x - pen[0]), pen[1] + 2.0 / 3.0 * (y - pen[1]))
        c2 = (end[0] + 2.0 / 3.0 * (x - end[0]), end[1] + 2.0 / 3.0 * (y - end[1]))
        out += [(c1, None), (c2, None), (end, "curve")]
        pen = end
        i += 2 if non else 1
    return out


class Contour:
    """The glyph-like object booleanOperations draws through a point pen."""

    def __init__(self, points):
        self.points = points

    def __len__(self):
        return len(self.points)

    def drawPoints(self, pen):
        pen.beginPath()
        for pt, segment_type in self.points:
            pen.addPoint(pt, segmentType=segment_type)
        pen.endPath()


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


def time_union(contours, repeat):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        booleanOperations.union(contours, RecordingPointPen())
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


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

    best = None
    for _ in range(args.repeat):
        start = time.perf_counter()
        for contours in inputs:
            booleanOperations.union(contours, RecordingPointPen())
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print("booleanOperations.union: %d unions, best of %d runs: %.1f ms for the set, %.3f ms per union"
          % (len(inputs), args.repeat, best * 1e3, best * 1e3 / len(inputs)))
    if not args.random:
        return
    if os.path.exists(IPAEX_GOTHIC):
        copies = ipaex_copies()
        best = None
        for _ in range(args.repeat):
            start = time.perf_counter()
            for contours in copies:
                booleanOperations.union(contours, RecordingPointPen())
            elapsed = time.perf_counter() - start
            best = elapsed if best is None else min(best, elapsed)
        print("IPAex Gothic, 40 glyphs with six copies each: best of %d runs: %.1f ms for the set"
              % (args.repeat, best * 1e3))
    for name, make in (("random contour", random_contour), ("random walk", random_walk)):
        for n in (1000, 2000, 10000):
            contours = [Contour(cubic_points(make(n), 0, 0))]
            repeat = 1 if n >= 10000 else args.repeat
            print("%s of %d points: best of %d runs: %.3f s" % (name, n, repeat, time_union(contours, repeat)))


if __name__ == "__main__":
    main()
