"""Compares a saved font with the font it was made from: prints as JSON the glyphs
whose outline differs, and whether a second saved file has the same outlines as the
first."""
import json
import sys

from fontTools.ttLib import TTFont


def outlines(path):
    font = TTFont(path)
    glyf = font["glyf"]
    result = {}
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        coords = glyph.getCoordinates(glyf)[0] if glyph.numberOfContours != 0 else []
        result[name] = [tuple(c) for c in coords]
    return result


original, first, second = (outlines(p) for p in sys.argv[1:4])
changed = sorted(n for n in original if original[n] != first.get(n))
json.dump({"changed": changed, "emptied": [n for n in changed if not first[n]],
           "secondSame": first == second}, sys.stdout)
