#!/usr/bin/python3
"""Compares a minimised font with its source through fontTools.

    minimizedfont_check.py SOURCE MEMBER MINIMISED
    minimizedfont_check.py --keep-outlines N SOURCE OUT

The second form writes the input of a test: SOURCE with the outlines of all but
its first N glyphs that have one (in glyph order) removed.

Prints JSON: the codes the source maps to a glyph with an outline (plus the blank
spaces kept without one), the codes the minimised font maps, the codes whose
outlines differ (coordinates, end points and flags, composites resolved), whether
the minimised font's composites name only glyphs it has, its post version, loca
format, whether it has GPOS, and the vertical pairs (code, source outline equal)
its GSUB 'vert' lookup gives, by code.
"""

import json
import struct
import sys
import unicodedata

from fontTools.ttLib import TTFont

BLANKS = {0x0020, 0x00A0, 0x2002, 0x3000}


def stored_contours(glyf, name):
    """The glyph's number of contours (-1 for a composite), from the head of its data
    while fontTools has not decoded it, so that a glyph is decoded only when needed."""
    g = glyf.glyphs[name]
    data = getattr(g, "data", None)
    if data is None:
        return g.numberOfContours
    return struct.unpack(">h", data[:2])[0] if len(data) >= 2 else 0


def has_outline(glyf, name):
    return stored_contours(glyf, name) != 0


def same_simple_glyph(a, name_a, b, name_b):
    """Whether two simple glyphs are stored byte for byte alike (so their outlines
    are), told without decoding either; False when either is decoded or composite
    (whose components' glyph ids may differ between the fonts)."""
    ga, gb = a["glyf"], b["glyf"]
    data = getattr(ga.glyphs[name_a], "data", None)
    return (data is not None and data == getattr(gb.glyphs[name_b], "data", None)
            and stored_contours(ga, name_a) > 0)


def outline(font, name):
    glyf = font["glyf"]
    coords, ends, flags = glyf[name].getCoordinates(glyf)
    # x and y in turn in one flat list: compared as the points are, without building
    # a pair for each point.
    return list(map(int, coords.array)), list(ends), [f & 1 for f in flags]


def vert_pairs(font):
    if "GSUB" not in font:
        return {}
    gsub = font["GSUB"].table
    lookups = set()
    for rec in gsub.FeatureList.FeatureRecord:
        if rec.FeatureTag == "vert":
            lookups.update(rec.Feature.LookupListIndex)
    pairs = {}
    for i in sorted(lookups):
        lookup = gsub.LookupList.Lookup[i]
        for sub in lookup.SubTable:
            if lookup.LookupType == 7:
                sub = sub.ExtSubTable
            if lookup.LookupType in (1, 7) and hasattr(sub, "mapping"):
                for base, v in sub.mapping.items():
                    pairs.setdefault(base, v)
    return pairs


def main():
    if sys.argv[1] == "--keep-outlines":
        keep_outlines(int(sys.argv[2]), sys.argv[3], sys.argv[4])
        return
    source_path, member, minimised_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    src = TTFont(source_path, fontNumber=member)
    out = TTFont(minimised_path)
    src_cmap = src.getBestCmap()
    out_cmap = out.getBestCmap()
    src_glyf = src["glyf"]
    expected = sorted(c for c, n in src_cmap.items() if has_outline(src_glyf, n) or c in BLANKS)
    differing = []
    for code, name in out_cmap.items():
        if code in src_cmap and not same_simple_glyph(src, src_cmap[code], out, name) \
                and outline(src, src_cmap[code]) != outline(out, name):
            differing.append(code)
    out_order = set(out.getGlyphOrder())
    bad_components = []
    for name in out.getGlyphOrder():
        g = out["glyf"][name]
        if g.isComposite():
            bad_components += [name for c in g.components if c.glyphName not in out_order]

    # Vertical forms: every pair of the minimised font carries the source pair's outline.
    src_pairs = vert_pairs(src)
    out_pairs = vert_pairs(out)
    out_code_of = {}
    for code, name in sorted(out_cmap.items(), reverse=True):
        out_code_of[name] = code
    vert_differing = []
    vert_codes = []
    for base, v in out_pairs.items():
        code = out_code_of.get(base)
        if code is None or src_cmap.get(code) not in src_pairs:
            vert_differing.append(base)
            continue
        vert_codes.append(code)
        if not same_simple_glyph(src, src_pairs[src_cmap[code]], out, v) \
                and outline(src, src_pairs[src_cmap[code]]) != outline(out, v):
            vert_differing.append(code)

    uvs = []
    for table in out["cmap"].tables:
        if table.format == 14:
            for selector, entries in table.uvsDict.items():
                for base, name in entries:
                    uvs.append([base, selector, name is None])
    json.dump({
        "expected": expected,
        "mapped": sorted(out_cmap),
        "differing": sorted(differing),
        "badComponents": bad_components,
        "composites": sum(1 for n in out.getGlyphOrder() if out["glyf"][n].isComposite()),
        "postVersion": out["post"].formatType,
        "locaFormat": out["head"].indexToLocFormat,
        "hasGPOS": "GPOS" in out,
        "numGlyphs": out["maxp"].numGlyphs,
        "vertCodes": sorted(vert_codes),
        "vertDiffering": vert_differing,
        "uvs": uvs,
        "hinting": all((t in out) == (t in src) and (t not in src or out[t].compile(out) == src[t].compile(src))
                   for t in ("cvt ", "fpgm", "prep")),
    "shapes": shapes(out, out_cmap, out_pairs, out_code_of),
    }, sys.stdout)


def shapes(out, out_cmap, out_pairs, out_code_of):
    """What hb-shape must give: [code points, vertical, glyph ids] per line."""
    gid = out.getGlyphID
    # Marks are shaped alone (in a run they compose with or reorder around their
    # neighbours); format characters, which shaping hides, are left out.
    categories = {c: unicodedata.category(chr(c)) for c in out_cmap}
    codes = sorted(c for c in out_cmap if categories[c][0] not in "MC")
    lines = [[[c], False, [gid(out_cmap[c])]] for c in sorted(out_cmap) if categories[c][0] == "M"]
    for i in range(0, len(codes), 64):
        chunk = codes[i:i + 64]
        lines.append([chunk, False, [gid(out_cmap[c]) for c in chunk]])
    vert = sorted((out_code_of[b], v) for b, v in out_pairs.items() if b in out_code_of)
    for i in range(0, len(vert), 64):
        chunk = vert[i:i + 64]
        lines.append([[c for c, _ in chunk], True, [gid(v) for _, v in chunk]])
    for table in out["cmap"].tables:
        if table.format == 14:
            for selector, entries in sorted(table.uvsDict.items()):
                for base, name in entries:
                    glyph = out_cmap[base] if name is None else name
                    lines.append([[base, selector], False, [gid(glyph)]])
    return lines


def keep_outlines(n, source_path, out_path):
    font = TTFont(source_path)
    glyf = font["glyf"]
    kept = 0
    for name in font.getGlyphOrder():
        if glyf[name].numberOfContours == 0:
            continue
        if kept < n and not glyf[name].isComposite():
            kept += 1
            continue
        glyf[name] = type(glyf[name])()
    font.save(out_path)


if __name__ == "__main__":
    main()
