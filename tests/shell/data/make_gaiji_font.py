#!/usr/bin/python3
"""Writes gaiji.ttf beside this script: a private-use font for the gaiji code chooser
tests, with glyphs for every code U+E000..U+E800 (past U+E757, the last code that
Shift-JIS F9FC reaches) and for U+F8FF, the end of the private-use area. U+E000 and
U+E757 have shapes of their own; the other codes share one box.

Run with the system Python (fontTools): /usr/bin/python3 make_gaiji_font.py
"""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


names = [".notdef", "first", "last", "box"]
glyphs = {
    ".notdef": TTGlyphPen(None).glyph(),
    "first": box(100, -100, 900, 800),
    "last": box(400, 0, 600, 700),
    "box": box(200, 100, 800, 700),
}
cmap = {code: "box" for code in range(0xE000, 0xE801)}
cmap[0xE000] = "first"
cmap[0xE757] = "last"
cmap[0xF8FF] = "box"

fb = FontBuilder(1024, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap(cmap)
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({n: (1024, getattr(glyphs[n], "xMin", 0)) for n in names})
fb.setupHorizontalHeader(ascent=880, descent=-144)
fb.setupNameTable({"familyName": "Kanvel Gaiji", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=880, sTypoDescender=-144, usWinAscent=880, usWinDescent=144)
fb.setupPost()
fb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "gaiji.ttf"))
