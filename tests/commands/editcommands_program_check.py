"""Checks the glyph the edit commands' whole-program test saved.

usage: editcommands_program_check.py ORIGINAL SAVED CODEPOINT PERCENT

The character's glyph in SAVED must hold its outline from ORIGINAL twice over (the
glyph import took the document's own typeface, so the imported contours lie on the
first ones), the whole scaled by PERCENT about one point: each contour of the second
half equals the one it copies, and the glyph's box is PERCENT of the original box
(within a unit for rounding). Read with fontTools. Prints what differs; exit 0 when
all holds.
"""
import sys

from fontTools.ttLib import TTFont


def contours(path, code):
    font = TTFont(path)
    glyf = font["glyf"]
    glyph = glyf[font.getBestCmap()[code]]
    coords, ends, flags = glyph.getCoordinates(glyf)
    result, start = [], 0
    for end in ends:
        result.append([(int(coords[i][0]), int(coords[i][1]), bool(flags[i] & 1)) for i in range(start, end + 1)])
        start = end + 1
    return result


def box(cs):
    xs = [x for c in cs for x, _, _ in c]
    ys = [y for c in cs for _, y, _ in c]
    return min(xs), min(ys), max(xs), max(ys)


def main():
    original = contours(sys.argv[1], int(sys.argv[3], 0))
    saved = contours(sys.argv[2], int(sys.argv[3], 0))
    percent = int(sys.argv[4])
    problems = []
    n = len(original)
    if len(saved) != 2 * n:
        problems.append("%d contours saved, %d expected (the original's twice)" % (len(saved), 2 * n))
    else:
        for k in range(n):
            if saved[k] != saved[n + k]:
                problems.append("imported contour %d differs from the one it should lie on" % k)
            if len(saved[k]) != len(original[k]):
                problems.append("contour %d has %d points, the original %d" % (k, len(saved[k]), len(original[k])))
    ox0, oy0, ox1, oy1 = box(original)
    sx0, sy0, sx1, sy1 = box(saved)
    for what, was, now in (("width", ox1 - ox0, sx1 - sx0), ("height", oy1 - oy0, sy1 - sy0)):
        if abs(now - was * percent / 100.0) > 1.5:
            problems.append("%s %d, expected %d%% of %d" % (what, now, percent, was))
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)


main()
