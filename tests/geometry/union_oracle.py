#!/usr/bin/python3
"""The union python3-booleanoperations (a polygon clipper) makes of outlines, for the tests.

Run with Debian's interpreter: /usr/bin/python3 tests/geometry/union_oracle.py < OUTLINES

Reads outlines from standard input, a line "outline" before each, a line "contour"
before each of its contours and a line "x y on" per point (on: 1 for an on-curve
point), and writes each outline's union by the non-zero rule in the same form, its
curves cut into 16 lines and its points rounded to whole units (without the "on"
column). TrueType quadratics go to the clipper as the equal cubics (degree elevation).
bench/overlap_reference.py uses the same conversion.
"""
import sys

import booleanOperations
from fontTools.pens.recordingPen import RecordingPointPen


def cubic_points(contour, dx=0, dy=0):
    """The contour, a list of (x, y, on_curve), as point-pen points of lines and cubics."""
    pts = [(x + dx, y + dy, on) for x, y, on in contour]
    n = len(pts)
    first_on = next((i for i, p in enumerate(pts) if p[2]), None)
    if first_on is None:
        return []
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


def write_path(path):
    """One contour of the union: lines as they are, cubics cut into 16 lines."""
    start = next(i for i, p in enumerate(path) if p[1] is not None)
    path = path[start + 1:] + path[:start + 1]
    print("contour")
    prev, controls = path[-1][0], []
    for pt, kind in path:
        if kind is None:
            controls.append(pt)
            continue
        if kind == "curve" and len(controls) == 2:
            (ax, ay), (bx, by), (cx, cy), (ex, ey) = prev, controls[0], controls[1], pt
            for k in range(1, 16):
                t = k / 16.0
                u = 1 - t
                print(round(u * u * u * ax + 3 * u * u * t * bx + 3 * u * t * t * cx + t * t * t * ex),
                      round(u * u * u * ay + 3 * u * u * t * by + 3 * u * t * t * cy + t * t * t * ey))
        print(round(pt[0]), round(pt[1]))
        prev, controls = pt, []


def main():
    outlines = []
    for line in sys.stdin:
        words = line.split()
        if words[0] == "outline":
            outlines.append([])
        elif words[0] == "contour":
            outlines[-1].append([])
        else:
            outlines[-1][-1].append((int(words[0]), int(words[1]), words[2] == "1"))
    for contours in outlines:
        pen = RecordingPointPen()
        booleanOperations.union([Contour(cubic_points(c)) for c in contours], pen)
        print("outline")
        path = []
        for method, args, kwargs in pen.value:
            if method == "beginPath":
                path = []
            elif method == "addPoint":
                path.append((args[0], kwargs.get("segmentType", args[1] if len(args) > 1 else None)))
            elif method == "endPath":
                write_path(path)


if __name__ == "__main__":
    main()
