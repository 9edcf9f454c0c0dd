"""Compares a font saved after a font information change with the font it came from.

usage: fontinfo_check.py ORIGINAL SAVED ASCENT_DELTA EDITED_GLYPHS

EDITED_GLYPHS: comma-separated glyph indices whose own metrics were also changed
(their outline, hmtx and vmtx are not compared but reported under "edited"). Prints one JSON object: "errors" (what
differs where it must not), "names" ("platform,language,id" -> text of the saved
font), "hhea" (ascent, descent), "os2" (typo ascender and descender, win ascent and
descent) and "vmtxChecked" (the glyphs whose top side bearing was compared).
"""
import json
import sys

from fontTools.ttLib import TTFont

# Tables written from the document: compared field by field below, or allowed to
# differ (dates, checksums, extremes that follow the vertical metrics).
REWRITTEN = {"head", "hhea", "maxp", "vhea", "post", "hmtx", "vmtx", "OS/2", "name", "glyf", "loca"}


def main():
    original, saved, delta = sys.argv[1], sys.argv[2], int(sys.argv[3])
    edited = {int(x) for x in sys.argv[4].split(",") if x} if len(sys.argv) > 4 else set()
    a = TTFont(original, lazy=False)
    b = TTFont(saved, lazy=False, checkChecksums=2)
    errors = []
    for tag in sorted(set(a.reader.keys()) | set(b.reader.keys())):
        if tag not in a.reader or tag not in b.reader:
            errors.append("table %s only in one font" % tag)
        elif tag not in REWRITTEN and a.reader[tag] != b.reader[tag]:
            errors.append("table %s changed" % tag)
    order = a.getGlyphOrder()
    if order != b.getGlyphOrder():
        errors.append("glyph order differs")
    ga, gb = a["glyf"], b["glyf"]
    checked = 0
    edits = {}
    for i, name in enumerate(order):
        if i in edited:
            gb[name].recalcBounds(gb)
            edits[str(i)] = {
                "hmtxBefore": list(a["hmtx"][name]), "hmtxAfter": list(b["hmtx"][name]),
                "vmtxBefore": list(a["vmtx"][name]) if "vmtx" in a else None,
                "vmtxAfter": list(b["vmtx"][name]) if "vmtx" in b else None,
                "xMinAfter": getattr(gb[name], "xMin", 0),
            }
            continue
        if ga[name].getCoordinates(ga)[0] != gb[name].getCoordinates(gb)[0]:
            errors.append("glyph %d outline changed" % i)
        if a["hmtx"][name] != b["hmtx"][name]:
            errors.append("hmtx of glyph %d changed" % i)
        if "vmtx" in a:
            (ah, at), (bh, bt) = a["vmtx"][name], b["vmtx"][name]
            outlined = ga[name].numberOfContours != 0
            want = at + delta if outlined else at
            if ah != bh or bt != want:
                errors.append("vmtx of glyph %d: %s, want %s" % (i, (bh, bt), (ah, want)))
            checked += outlined
    # (fontRevision is the save's own business: older fonts take the program's.)
    for field in ("unitsPerEm", "indexToLocFormat"):
        if getattr(a["head"], field) != getattr(b["head"], field):
            errors.append("head.%s changed" % field)
    names = {}
    for r in b["name"].names:
        names["%d,%d,%d" % (r.platformID, r.langID, r.nameID)] = r.toUnicode()
    os2 = b["OS/2"]
    print(json.dumps({
        "errors": errors,
        "names": names,
        "hhea": [b["hhea"].ascent, b["hhea"].descent],
        "os2": [os2.sTypoAscender, os2.sTypoDescender, os2.usWinAscent, os2.usWinDescent],
        "vmtxChecked": checked,
        "edited": edits,
    }, ensure_ascii=False))


main()
