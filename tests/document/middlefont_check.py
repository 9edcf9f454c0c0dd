#!/usr/bin/python3
"""Fonts and checks for the middle-weight font tests.

make FONT1 OUT
    OUT: a copy of FONT1 whose simple glyphs are emboldened (every point pushed
    away from its contour's centre, contour structure kept), with a few glyph
    pairs broken on purpose:
      B (U+0042)  one point removed              -> point-count error
      C (U+0043)  first on-curve flag flipped    -> point-type error
      D (U+0044)  first contour started elsewhere (rotated to its lowest on-curve
                  point) -> matched by reordering
      E (U+0045)  every point pushed to x + 20000 -> out of range at rate 250
check FONT1 FONT2 OUT RATE [OUT RATE...]
    Prints, for each OUT built at its RATE, one JSON object on a line of its
    own (FONT1 and FONT2 are read once for all): how many glyphs matched
    round-half-away-from-zero of P + (Q - P) * rate / 100 point by point, the
    mismatches, the glyphs that are empty, the metrics of OUT beside FONT1's,
    and the vertical forms (GSUB 'vert') whose advance height is not FONT1's or
    whose top is not FONT1's top (yMax + top side bearing), the vertical origin
    a proportional font keeps.
"""

import json
import math
import sys
import time

from fontTools.ttLib import TTFont

BROKEN = {0x42: "remove", 0x43: "flip", 0x44: "rotate", 0x45: "far"}


def contours_of(glyph):
    ends = list(glyph.endPtsOfContours)
    out, start = [], 0
    for e in ends:
        out.append(list(range(start, e + 1)))
        start = e + 1
    return out


def embolden(glyph):
    coords = glyph.coordinates
    for contour in contours_of(glyph):
        xs = [coords[i][0] for i in contour]
        ys = [coords[i][1] for i in contour]
        cx, cy = sum(xs) / len(xs), sum(ys) / len(ys)
        for i in contour:
            x, y = coords[i]
            dx = 9 if x > cx else (-9 if x < cx else 0)
            dy = 7 if y > cy else (-7 if y < cy else 0)
            coords[i] = (x + dx, y + dy)


def break_glyph(glyph, how):
    flags = glyph.flags
    coords = glyph.coordinates
    if how == "remove":
        last = glyph.endPtsOfContours[0]
        del coords[last]
        del flags[last]
        glyph.endPtsOfContours = [e - 1 for e in glyph.endPtsOfContours]
    elif how == "flip":
        on = next(i for i in range(len(flags)) if flags[i] & 1)
        flags[on] = flags[on] & ~1
    elif how == "rotate":
        contour = contours_of(glyph)[0]
        ons = [i for i in contour if flags[i] & 1]
        lowest = min(ons, key=lambda i: (coords[i][1], coords[i][0]))
        k = contour.index(lowest)
        order = contour[k:] + contour[:k]
        if order[0] == contour[0]:
            order = contour[1:] + contour[:1]
        pts = [coords[i] for i in order]
        fl = [flags[i] for i in order]
        for j, i in enumerate(contour):
            coords[i] = pts[j]
            flags[i] = fl[j]
    elif how == "far":
        for i in range(len(coords)):
            x, y = coords[i]
            coords[i] = (x + 20000, y)


def make(src, out):
    font = TTFont(src)
    glyf = font["glyf"]
    cmap = font.getBestCmap()
    broken = {cmap[c]: how for c, how in BROKEN.items() if c in cmap}
    for name in font.getGlyphOrder():
        g = glyf[name]
        if g.isComposite() or g.numberOfContours <= 0:
            continue
        embolden(g)
        if name in broken:
            break_glyph(g, broken[name])
        g.recalcBounds(glyf)
        # The left side bearing follows the new box, as in any consistent font.
        advance, _ = font["hmtx"][name]
        font["hmtx"][name] = (advance, g.xMin)
    font.save(out)


def round_half_away(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def points(font, name):
    glyf = font["glyf"]
    g = glyf[name]
    if g.numberOfContours == 0:
        return [], [], []
    coords, ends, flags = g.getCoordinates(glyf)
    return list(coords), list(ends), [f & 1 for f in flags]


def vertical_forms(font):
    """Code -> the glyph name of its vertical form, by the single substitutions of 'vert'."""
    forms = {}
    if "GSUB" not in font:
        return forms
    gsub = font["GSUB"].table
    lookups = set()
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag == "vert":
            lookups.update(record.Feature.LookupListIndex)
    mapping = {}
    for index in sorted(lookups):
        for sub in gsub.LookupList.Lookup[index].SubTable:
            if hasattr(sub, "mapping"):
                mapping.update(sub.mapping)
    for code, name in font.getBestCmap().items():
        if name in mapping:
            forms[code] = mapping[name]
    return forms


def vertical_tops(f1, out):
    """(forms checked, forms whose advance height or top differs from FONT1's)."""
    if "vmtx" not in f1 or "vmtx" not in out:
        return 0, []
    v1, vo = vertical_forms(f1), vertical_forms(out)
    checked, wrong = 0, []
    for code, name1 in sorted(v1.items()):
        if code not in vo:
            continue
        g1, go = f1["glyf"][name1], out["glyf"][vo[code]]
        if g1.numberOfContours <= 0 or go.numberOfContours <= 0:
            continue
        g1.recalcBounds(f1["glyf"])
        go.recalcBounds(out["glyf"])
        h1, t1 = f1["vmtx"][name1]
        ho, to = out["vmtx"][vo[code]]
        checked += 1
        if ho != h1 or to + go.yMax != t1 + g1.yMax:
            wrong.append("%04X" % code)
    return checked, wrong


class Cached:
    """A font whose glyphs' points are read once for every check against it."""

    def __init__(self, path):
        self.font = TTFont(path)
        self.cmap = self.font.getBestCmap()
        self._points = {}

    def points(self, name):
        if name not in self._points:
            self._points[name] = points(self.font, name)
        return self._points[name]


def check(f1, f2, outpath, rate):
    out = TTFont(outpath)
    c1, c2, co = f1.cmap, f2.cmap, out.getBestCmap()
    matched, reordered, mismatched, empty, skipped = 0, 0, [], [], 0
    for code, name1 in sorted(c1.items()):
        if code not in c2 or code not in co:
            continue
        p, pe, pf = f1.points(name1)
        q, qe, qf = f2.points(c2[code])
        o, oe, of = points(out, co[code])
        if not o:
            if p:
                empty.append(code)
            continue
        if len(p) != len(q) or pe != qe or pf != qf:
            skipped += 1   # a pair the program had to reorder
            continue
        want = [(round_half_away(a[0] + (b[0] - a[0]) * rate / 100.0),
                 round_half_away(a[1] + (b[1] - a[1]) * rate / 100.0)) for a, b in zip(p, q)]
        if want == o and oe == pe and of == pf:
            matched += 1
        elif sorted(want) == sorted(o) and len(oe) == len(pe):
            reordered += 1   # the same points with contours restarted or sorted
        else:
            mismatched.append(code)
    f1 = f1.font
    advances = {}
    for code in (0x41, 0x61, 0x3042, 0x4E00):
        if code in c1 and code in co:
            advances["%04X" % code] = [f1["hmtx"][c1[code]][0], out["hmtx"][co[code]][0]]
    metrics = {
        "unitsPerEm": [f1["head"].unitsPerEm, out["head"].unitsPerEm],
        "hheaAscender": [f1["hhea"].ascent, out["hhea"].ascent],
        "hheaDescender": [f1["hhea"].descent, out["hhea"].descent],
        "typoAscender": [f1["OS/2"].sTypoAscender, out["OS/2"].sTypoAscender],
        "typoDescender": [f1["OS/2"].sTypoDescender, out["OS/2"].sTypoDescender],
        "winAscent": [f1["OS/2"].usWinAscent, out["OS/2"].usWinAscent],
        "winDescent": [f1["OS/2"].usWinDescent, out["OS/2"].usWinDescent],
        # Both dates are the time of the build, in the 1904-based format.
        "datesNow": [True, abs(out["head"].created - (int(time.time()) + 2082844800)) < 3600
                     and out["head"].created == out["head"].modified],
        "family": [str(f1["name"].getDebugName(1)), str(out["name"].getDebugName(1))],
    }
    vertical_checked, vertical_wrong = vertical_tops(f1, out)
    print(json.dumps({"matched": matched, "reordered": reordered, "mismatched": mismatched[:20], "mismatchCount": len(mismatched),
                      "empty": empty, "skipped": skipped, "advances": advances, "metrics": metrics,
                      "verticalChecked": vertical_checked, "verticalWrong": vertical_wrong[:20]}), flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "check" and len(sys.argv) >= 6 and len(sys.argv) % 2 == 0:
        font1, font2 = Cached(sys.argv[2]), Cached(sys.argv[3])
        for at in range(4, len(sys.argv), 2):
            check(font1, font2, sys.argv[at], float(sys.argv[at + 1]))
    else:
        sys.exit("usage: make FONT1 OUT | check FONT1 FONT2 OUT RATE [OUT RATE...]")
