"""Compares a saved font with the font it was opened from, with fontTools.

usage: fontsave_check.py ORIGINAL SAVED EDITED [MEMBER]

EDITED is a comma-separated list of the glyph indices the program changed (may be
empty); MEMBER is the index of the font saved when ORIGINAL is a collection. Prints
one JSON object: "errors" (what differs where it must not) and "edited" (for each
edited glyph: its points as [x, y, onCurve] and its contour ends).
"""
import json
import sys

from fontTools.ttLib import TTFont

# The tables a save writes from the document; everything else is carried over.
REWRITTEN = {"head", "hhea", "maxp", "vhea", "post", "hmtx", "vmtx", "OS/2", "name", "glyf", "loca"}


def outline(glyf, name):
    g = glyf[name]
    if g.isComposite():
        return ("composite", [(c.glyphName, c.x, c.y, c.flags) for c in g.components])
    if g.numberOfContours == 0:
        return ("empty",)
    coords, ends, flags = g.getCoordinates(glyf)
    # x and y in turn in one flat list: compared as the points are.
    return ("simple", list(coords.array), list(ends), [f & 1 for f in flags])


def same_stored_glyph(ga, gb, name):
    """Whether a glyph is stored byte for byte alike in both fonts (so its outline
    is: the glyph order is the same), told without decoding it."""
    data = getattr(ga.glyphs[name], "data", None)
    return data is not None and data == getattr(gb.glyphs[name], "data", None)


def main():
    original, saved, edited = sys.argv[1], sys.argv[2], sys.argv[3]
    member = int(sys.argv[4]) if len(sys.argv) > 4 else -1
    edited = {int(x) for x in edited.split(",") if x}
    a = TTFont(original, fontNumber=member)
    b = TTFont(saved, checkChecksums=2)
    # Every table of the saved font must decode; its glyphs are decoded where their
    # data differ from the original's below.
    for tag in b.keys():
        b[tag]
    errors = []
    for tag in sorted(set(a.reader.keys()) | set(b.reader.keys())):
        if tag not in a.reader or tag not in b.reader:
            errors.append("table %s only in one font" % tag)
        elif tag not in REWRITTEN and a.reader[tag] != b.reader[tag]:
            errors.append("table %s changed" % tag)
    order = a.getGlyphOrder()
    if order != b.getGlyphOrder():
        errors.append("glyph order changed")
    if a.getBestCmap() != b.getBestCmap():
        errors.append("cmap mapping changed")
    ga, gb = a["glyf"], b["glyf"]
    result = {}
    for i, name in enumerate(order):
        if i in edited:
            g = gb[name]
            coords, ends, flags = g.getCoordinates(gb) if g.numberOfContours else ([], [], [])
            result[str(i)] = {"points": [[x, y, f & 1] for (x, y), f in zip(coords, flags)], "ends": list(ends),
                              "lsb": b["hmtx"][name][1], "xMin": getattr(g, "xMin", 0)}
            continue
        if not same_stored_glyph(ga, gb, name) and outline(ga, name) != outline(gb, name):
            errors.append("glyph %d (%s) changed" % (i, name))
        if a["hmtx"][name] != b["hmtx"][name]:
            errors.append("hmtx of glyph %d changed" % i)
        if "vmtx" in a and a["vmtx"][name] != b["vmtx"][name]:
            errors.append("vmtx of glyph %d changed" % i)
    print(json.dumps({"errors": errors[:50], "edited": result}))


main()
