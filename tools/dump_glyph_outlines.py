#!/usr/bin/python3
"""Writes the outlines of a few glyphs of a TrueType font as text, for the geometry tests.

Usage: /usr/bin/python3 tools/dump_glyph_outlines.py FONT CHARS [FONT_NUMBER] > tests/geometry/data/FILE.txt

FONT_NUMBER picks a member of a TrueType collection (.ttc), 0 by default.

Each glyph is written as

    glyph U+6C38 uni6C38
    x y flags
    ...
    end

one line per point in glyf order (composites resolved), with flags as the program's
outline points carry them: 0x0001 on-curve, 0x0100 first point of a contour, 0x0200
last point of a contour (written in decimal). Needs fontTools (Debian's python3-fonttools).
"""
import sys

from fontTools.ttLib import TTFont

ON_CURVE, CONTOUR_START, CONTOUR_END = 0x0001, 0x0100, 0x0200


def dump(font_path, chars, out, font_number=0):
    font = TTFont(font_path, fontNumber=font_number)
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    out.write("# outlines of %s\n" % font_path.rsplit("/", 1)[-1]
              + ("" if font_number == 0 else " (font %d)" % font_number))
    for ch in chars:
        name = cmap.get(ord(ch))
        if name is None:
            raise SystemExit("no glyph for U+%04X" % ord(ch))
        coords, ends, flags = glyf[name].getCoordinates(glyf)
        out.write("glyph U+%04X %s\n" % (ord(ch), name))
        start = 0
        for end in ends:
            for i in range(start, end + 1):
                f = ON_CURVE if flags[i] & 1 else 0
                if i == start:
                    f |= CONTOUR_START
                if i == end:
                    f |= CONTOUR_END
                x, y = coords[i]
                out.write("%d %d %d\n" % (x, y, f))
            start = end + 1
        out.write("end\n")


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    dump(sys.argv[1], sys.argv[2], sys.stdout, int(sys.argv[3]) if len(sys.argv) == 4 else 0)
