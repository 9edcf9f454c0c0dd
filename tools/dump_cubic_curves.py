#!/usr/bin/python3
"""Writes the cubic curve segments of a few glyphs of a CFF-flavoured font as text,
for the cubic-to-quadratic conversion tests.

Usage: /usr/bin/python3 tools/dump_cubic_curves.py FONT FONTNUMBER CHARS MAXCURVES \\
           > tests/geometry/data/FILE.txt

Each curve is one line of eight numbers, the start point, the two control points and
the end point, x before y, in font units:

    x0 y0 x1 y1 x2 y2 x3 y3

Curves are taken glyph by glyph in the order of CHARS, each glyph's curves in outline
order; repeated curves are written once, and the list stops after MAXCURVES curves. A
comment line before each glyph's curves names it. Coordinates are written as they come
from the charstrings (integers in the fonts used here; a fractional value is kept).
Needs fontTools (Debian's python3-fonttools).
"""
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont


class CubicCollector(BasePen):
    """Collects every cubic segment with the point it starts from."""

    def __init__(self, glyph_set):
        super().__init__(glyph_set)
        self.curves = []

    def _moveTo(self, pt):
        pass

    def _lineTo(self, pt):
        pass

    def _curveToOne(self, pt1, pt2, pt3):
        self.curves.append((self._getCurrentPoint(), pt1, pt2, pt3))

    def _closePath(self):
        pass


def number(v):
    return "%d" % v if float(v).is_integer() else repr(float(v))


def dump(font_path, font_number, chars, max_curves, out):
    font = TTFont(font_path, fontNumber=font_number, lazy=True)
    if "CFF " not in font:
        raise SystemExit("%s #%d has no CFF outlines" % (font_path, font_number))
    cmap = font.getBestCmap()
    glyph_set = font.getGlyphSet()
    out.write("# cubic curves of %s, font %d\n" % (font_path.rsplit("/", 1)[-1], font_number))
    seen = set()
    written = 0
    for ch in chars:
        name = cmap.get(ord(ch))
        if name is None:
            raise SystemExit("no glyph for U+%04X" % ord(ch))
        pen = CubicCollector(glyph_set)
        glyph_set[name].draw(pen)
        out.write("# U+%04X %s\n" % (ord(ch), name))
        for curve in pen.curves:
            key = tuple(c for p in curve for c in p)
            if key in seen:
                continue
            seen.add(key)
            out.write(" ".join(number(c) for c in key) + "\n")
            written += 1
            if written >= max_curves:
                return


if __name__ == "__main__":
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    dump(sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.stdout)
