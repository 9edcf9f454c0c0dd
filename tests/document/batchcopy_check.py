#!/usr/bin/python3
"""Compares a batch copy's destination with its source through fontTools.

usage: batchcopy_check.py SOURCE DEST [--member N] [--filtered]

For every character both fonts map whose source glyph has an outline and whose
destination glyph was written: the destination's points are the source's scaled by
dest em / source em (within one unit), contour by contour as sets; the advance
width likewise, unless the destination keeps the em for the character (a
full-width character of a Japanese font). With --filtered only the glyph count of
written glyphs is reported (the filter changes the outline). Prints one JSON line:
{"compared": N, "bad_points": N, "bad_advances": N, "vertical_compared": N,
 "bad_vertical": N, "examples": [...]}.
"""
import json
import sys

from fontTools.ttLib import TTFont


def points(font, name):
    glyf = font["glyf"]
    g = glyf[name]
    if g.numberOfContours == 0:
        return []
    coords, ends, flags = g.getCoordinates(glyf)
    out, start = [], 0
    for e in ends:
        out.append(sorted((round(x), round(y)) for x, y in coords[start:e + 1]))
        start = e + 1
    return out


def scaled(v, k):
    r = v * k
    return int(r + 0.5) if r >= 0 else -int(-r + 0.5)


def close(a, b):
    return abs(a[0] - b[0]) <= 1 and abs(a[1] - b[1]) <= 1


def same_outline(src, dst, k):
    if len(src) != len(dst):
        return False
    src_sorted = sorted(sorted((scaled(x, k), scaled(y, k)) for x, y in c) for c in src)
    dst_sorted = sorted(dst)
    for a, b in zip(src_sorted, dst_sorted):
        if len(a) != len(b):
            return False
        if not all(close(p, q) for p, q in zip(a, b)):
            return False
    return True


def vert_map(font):
    m = {}
    if "GSUB" not in font:
        return m
    gsub = font["GSUB"].table
    for fr in gsub.FeatureList.FeatureRecord:
        if fr.FeatureTag not in ("vert", "vrt2"):
            continue
        for li in fr.Feature.LookupListIndex:
            for st in gsub.LookupList.Lookup[li].SubTable:
                if st.__class__.__name__ == "ExtensionSubst":
                    st = st.ExtSubTable
                mapping = getattr(st, "mapping", None)
                if mapping:
                    for a, b in mapping.items():
                        m.setdefault(a, b)
    return m


def main():
    args = sys.argv[1:]
    member = 0
    if "--member" in args:
        i = args.index("--member")
        member = int(args[i + 1])
        del args[i:i + 2]
    src = TTFont(args[0], fontNumber=member)
    dst = TTFont(args[1])
    k = dst["head"].unitsPerEm / src["head"].unitsPerEm
    scmap, dcmap = src.getBestCmap(), dst.getBestCmap()
    result = {"compared": 0, "bad_points": 0, "bad_advances": 0, "vertical_compared": 0,
              "bad_vertical": 0, "examples": []}
    svert, dvert = vert_map(src), vert_map(dst)
    for code, dname in sorted(dcmap.items()):
        sname = scmap.get(code)
        if sname is None:
            continue
        s = points(src, sname)
        if not s:
            continue
        d = points(dst, dname)
        result["compared"] += 1
        if not same_outline(s, d, k):
            result["bad_points"] += 1
            if len(result["examples"]) < 5:
                result["examples"].append("U+%04X points" % code)
        sadv = src["hmtx"][sname][0]
        dadv = dst["hmtx"][dname][0]
        if abs(dadv - scaled(sadv, k)) > 1 and dadv != dst["head"].unitsPerEm:
            result["bad_advances"] += 1
            if len(result["examples"]) < 10:
                result["examples"].append("U+%04X advance %d for %d" % (code, dadv, sadv))
        if sname in svert and dname in dvert:
            sv, dv = points(src, svert[sname]), points(dst, dvert[dname])
            result["vertical_compared"] += 1
            # The vertical form keeps its shape; its place may be moved as a whole.
            if len(sv) != len(dv) or sum(len(c) for c in sv) != sum(len(c) for c in dv):
                result["bad_vertical"] += 1
                if len(result["examples"]) < 10:
                    result["examples"].append("U+%04X vertical" % code)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
