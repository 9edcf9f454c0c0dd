#!/usr/bin/python3
"""Times python3-booleanoperations' union of the same contours as bench/overlap_bench.cpp.

Run with Debian's interpreter: /usr/bin/python3 bench/overlap_reference.py [--repeat N]

Reads tests/geometry/data/ipag_outlines.txt (or the file named by KANVEL_GLYPH_FIXTURE),
overlays every glyph with copies of itself shifted by (37, 23) and (-61, 45), and unites
each pair with booleanOperations.union. booleanOperations takes line and cubic segments
only, so each TrueType quadratic is passed as the equal cubic (degree elevation); that
conversion is done before the clock starts. Prints the total for the set and the mean
per union, the figures to set beside the benchmark's ms_per_union.
"""
import argparse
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=5)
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


if __name__ == "__main__":
    main()
