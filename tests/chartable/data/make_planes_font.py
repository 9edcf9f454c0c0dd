#!/usr/bin/python3
"""Writes planes.ttf beside this script: a small Unicode font whose cmap has a
format-12 subtable with groups in planes 0, 2 and 16 and a format-14 subtable of
ideographic variation sequences, for the character-table layout tests.

Run with the system Python (fontTools): /usr/bin/python3 make_planes_font.py
"""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(pen_glyphs, x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


names = [".notdef", "A", "uni4E00", "uni4E00.alt", "uni4E01", "u20000", "u20001", "u20002", "u100000"]
glyphs = {
    ".notdef": empty(),
    "A": box(None, 100, 0, 500, 700),
    "uni4E00": box(None, 100, 350, 900, 450),
    "uni4E00.alt": box(None, 100, 300, 900, 500),
    "uni4E01": empty(),                      # mapped, but without an outline
    "u20000": box(None, 200, 100, 800, 700),
    "u20001": empty(),
    "u20002": box(None, 300, 0, 700, 800),
    "u100000": box(None, 0, -100, 1000, 880),
}
cmap = {0x41: "A", 0x4E00: "uni4E00", 0x4E01: "uni4E01", 0x20000: "u20000", 0x20001: "u20001",
        0x20002: "u20002", 0x100000: "u100000"}
uvs = [(0x4E00, 0xE0100, "uni4E00.alt"), (0x4E00, 0xE0101, None), (0x4E01, 0xFE00, "uni4E00.alt")]

fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap(cmap, uvs=uvs)
fb.setupGlyf(glyphs)
# Each glyph's left side bearing is its xMin, as in any sound font.
fb.setupHorizontalMetrics({n: (1000, getattr(glyphs[n], "xMin", 0)) for n in names})
fb.setupHorizontalHeader(ascent=880, descent=-120)
fb.setupNameTable({"familyName": "Kanvel Planes", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
fb.setupPost()
fb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "planes.ttf"))
