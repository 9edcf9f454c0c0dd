#!/usr/bin/python3
"""Makes the small fonts the gaiji-link tests install.

    eudc_fonts.py gaiji OUT FAMILY    a TrueType font with square glyphs at U+E000-U+E002
    eudc_fonts.py cff OUT FAMILY      the same with CFF outlines ("OTTO")
    eudc_fonts.py ttc OUT FAMILY1 FAMILY2
                                      a TrueType collection of two families
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont

CODES = [0xE000, 0xE001, 0xE002, 0x41]


def square(pen, inset):
    pen.moveTo((inset, inset))
    pen.lineTo((inset, 1000 - inset))
    pen.lineTo((1000 - inset, 1000 - inset))
    pen.lineTo((1000 - inset, inset))
    pen.closePath()


def build(family, cff):
    names = [".notdef"] + ["g%04X" % c for c in CODES]
    fb = FontBuilder(1000, isTTF=not cff)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({c: "g%04X" % c for c in CODES})
    if cff:
        charstrings = {}
        for i, n in enumerate(names):
            pen = T2CharStringPen(1000, None)
            square(pen, 50 + 20 * i)
            charstrings[n] = pen.getCharString()
        fb.setupCFF(family.replace(" ", ""), {"FullName": family}, charstrings, {})
    else:
        glyphs = {}
        for i, n in enumerate(names):
            pen = TTGlyphPen(None)
            square(pen, 50 + 20 * i)
            glyphs[n] = pen.glyph()
        fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (1000, 50) for n in names})
    fb.setupHorizontalHeader(ascent=880, descent=-120)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    fb.setupPost()
    return fb.font


def main():
    kind, out = sys.argv[1], sys.argv[2]
    if kind == "gaiji":
        build(sys.argv[3], False).save(out)
    elif kind == "cff":
        build(sys.argv[3], True).save(out)
    elif kind == "ttc":
        collection = TTCollection()
        collection.fonts = [build(f, False) for f in sys.argv[3:5]]
        collection.save(out)
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main()
