#!/usr/bin/python3
"""Compares two fills of outlines with the polygon clipper of python3-booleanoperations.

Run with Debian's interpreter: /usr/bin/python3 tests/geometry/fill_rule_oracle.py < OUTLINES

Reads outlines from standard input in pairs, each outline a line "outline" followed by
a line "contour" before each of its contours and a line "x y on" per point (on: 1 for
an on-curve point). For each pair (BEFORE, AFTER) it writes one line

    AREA CROSSING

AREA: the area in square font units of the region where BEFORE filled by the even-odd
rule and AFTER filled by the non-zero rule differ (0 when a direction repair kept the
filled area); CROSSING: 1 when a contour of BEFORE crosses itself or another contour
(their edges pass through each other's areas by more than a sixteenth of a square
unit, or a contour folds over itself), else 0. Touching edges and shared points are no
crossing.

TrueType quadratics are cut into 16 chords at the same parameters whichever way the
contour runs, so a contour and its reverse give the same polygon; coordinates go to the
clipper in 1/64 units.
"""
import sys

import pyclipper

SCALE = 64          # clipper units per font unit
CHORDS = 16         # chords per quadratic
EPSILON = SCALE * SCALE   # one square font unit, in clipper units
# Contours crossing by less than this (a sixteenth of a square unit) are taken as
# touching: chords of curves that touch may overlap by slivers.
CROSSING = EPSILON // 16


def polygon(contour):
    """The contour, a list of (x, y, on_curve), as a clipper polygon."""
    n = len(contour)
    if n == 0:
        return []
    first = next((i for i, p in enumerate(contour) if p[2]), None)
    if first is None:
        # Off-curve points only: the loop starts at the point implied before the first.
        pts = [((contour[-1][0] + contour[0][0]), (contour[-1][1] + contour[0][1]), True)]
        pts += [(2 * x, 2 * y, on) for x, y, on in contour]
    else:
        rot = contour[first:] + contour[:first]
        pts = [(2 * x, 2 * y, on) for x, y, on in rot]
    # Doubled coordinates from here: implied points are whole numbers.
    out = []
    start = pts[0]
    pen = (start[0], start[1])
    m = len(pts)
    i = 1
    denominator = 2 * CHORDS * CHORDS

    def emit(nx, ny):
        # Exact numerators, rounded once: the same point from either direction.
        out.append((round(nx * SCALE / denominator), round(ny * SCALE / denominator)))

    emit(pen[0] * CHORDS * CHORDS, pen[1] * CHORDS * CHORDS)
    while i <= m:
        x, y, on = pts[i % m] if i < m else start
        if on:
            emit(x * CHORDS * CHORDS, y * CHORDS * CHORDS)
            pen = (x, y)
            i += 1
            continue
        nx, ny, non = pts[(i + 1) % m] if i + 1 < m else start
        end = (nx, ny) if non else ((x + nx) // 2, (y + ny) // 2) if (x + nx) % 2 == 0 and (y + ny) % 2 == 0 else None
        if end is None:
            # An implied point between doubled coordinates of odd sum cannot occur:
            # doubled coordinates are even.
            raise ValueError("odd implied point")
        for k in range(1, CHORDS + 1):
            u = CHORDS - k
            emit(u * u * pen[0] + 2 * u * k * x + k * k * end[0], u * u * pen[1] + 2 * u * k * y + k * k * end[1])
        pen = end
        i += 2 if non else 1
    if len(out) > 1 and out[-1] == out[0]:
        out.pop()
    return out


def area_of(paths):
    return abs(sum(pyclipper.Area(p) for p in paths))


def execute(subject, clip, operation, subject_fill, clip_fill):
    pc = pyclipper.Pyclipper()
    added = False
    for p in subject:
        try:
            pc.AddPath(p, pyclipper.PT_SUBJECT, True)
            added = True
        except pyclipper.ClipperException:
            pass   # no area
    for p in clip:
        try:
            pc.AddPath(p, pyclipper.PT_CLIP, True)
            added = True
        except pyclipper.ClipperException:
            pass
    if not added:
        return []
    return pc.Execute(operation, subject_fill, clip_fill)


def box(p):
    xs = [q[0] for q in p]
    ys = [q[1] for q in p]
    return min(xs), min(ys), max(xs), max(ys)


def has_crossing(polys):
    polys = [p for p in polys if len(p) >= 3]
    own = []
    for p in polys:
        filled = area_of(execute([p], [], pyclipper.CT_UNION, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO))
        alternate = area_of(execute([p], [], pyclipper.CT_UNION, pyclipper.PFT_EVENODD, pyclipper.PFT_EVENODD))
        # A simple contour fills its signed area's worth by either rule; one crossing
        # itself fills more (its loops of either sense) or less, and one folding over
        # itself fills the fold by one rule only.
        if abs(filled - abs(pyclipper.Area(p))) > CROSSING or abs(filled - alternate) > CROSSING:
            return True
        own.append(filled)
    boxes = [box(p) for p in polys]
    for i in range(len(polys)):
        for j in range(i + 1, len(polys)):
            a, b = boxes[i], boxes[j]
            if a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]:
                continue
            common = area_of(execute([polys[i]], [polys[j]], pyclipper.CT_INTERSECTION,
                                     pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO))
            if common <= CROSSING or abs(common - own[i]) <= CROSSING or abs(common - own[j]) <= CROSSING:
                continue
            return True
    return False


def compare(before, after):
    """(area in square units where the fills differ, whether BEFORE has crossings)."""
    b = [polygon(c) for c in before]
    a = [polygon(c) for c in after]
    return fill_difference(b, a), has_crossing(b)


def fill_difference(before, after):
    """Square units where BEFORE's even-odd fill and AFTER's non-zero fill differ.

    Each fill is made on its own first: the clipper mixes two fill rules in one
    operation wrongly where edges of one input run along each other."""
    even_odd = execute(before, [], pyclipper.CT_UNION, pyclipper.PFT_EVENODD, pyclipper.PFT_EVENODD)
    non_zero = execute(after, [], pyclipper.CT_UNION, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)
    return area_of(execute(even_odd, non_zero, pyclipper.CT_XOR, pyclipper.PFT_NONZERO, pyclipper.PFT_NONZERO)) / EPSILON


def read_outlines(lines):
    outlines = []
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "outline":
            outlines.append([])
        elif words[0] == "contour":
            outlines[-1].append([])
        else:
            outlines[-1][-1].append((int(words[0]), int(words[1]), words[2] == "1"))
    return outlines


def main():
    outlines = read_outlines(sys.stdin)
    for k in range(0, len(outlines) - 1, 2):
        area, crossing = compare(outlines[k], outlines[k + 1])
        print("%.6f %d" % (area, 1 if crossing else 0))


if __name__ == "__main__":
    main()
