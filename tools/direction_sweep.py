#!/usr/bin/python3
"""Checks the direction repair on every glyph of the fonts setup.sh installs.

Run with Debian's interpreter after a build:

    /usr/bin/python3 tools/direction_sweep.py [--build build] [--jobs 3] [--list] [--reversed] [FONT[:MEMBER]...]

Reads each glyph of each TrueType font (every member of a collection whose glyph table
is not one already read) with fontTools, composites resolved, and hands the outlines to
build/tools/directionfix/directionfix, which runs the program's direction repair on
them. The polygon clipper of python3-booleanoperations (tests/geometry/fill_rule_oracle.py)
then compares the outline after the repair, filled by the non-zero rule, with the
outline before it, filled by the even-odd rule. Where the two differ by more than a
square unit it asks whether the glyph's contours cross one another or themselves:
there the non-zero and the even-odd fills differ whatever the senses, so only a glyph
without crossings whose fills differ is a fault. Prints a line per font and the totals;
exits 1 when any glyph without crossings is filled differently, listing them (all of
them with --list, else the first 20 per font).

With --reversed every contour is handed over reversed (its first point first), so that
the repair has every contour to turn; the even-odd fill before it stays the same.

Fonts with PostScript outlines (no glyf table) are named and left out.
"""
import argparse
import glob
import multiprocessing
import os
import subprocess
import sys

from fontTools.ttLib import TTCollection, TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "geometry"))
import fill_rule_oracle as oracle  # noqa: E402

# The font folders of the packages setup.sh installs.
FONT_GLOBS = [
    "/usr/share/fonts/opentype/ipafont-gothic/*.ttf",
    "/usr/share/fonts/opentype/ipaexfont-gothic/*.ttf",
    "/usr/share/fonts/opentype/ipaexfont-mincho/*.ttf",
    "/usr/share/fonts/truetype/wqy/*.tt[fc]",
    "/usr/share/fonts/truetype/freefont/*.ttf",
    "/usr/share/fonts/truetype/arphic/*.tt[fc]",
    "/usr/share/fonts/opentype/noto/*.tt[fc]",
]
DIFFERENT = 1.0   # square units


def fonts_of(path):
    """(label, TTFont) of each member of the file."""
    if path.endswith(".ttc"):
        collection = TTCollection(path, lazy=True)
        return [("%s:%d" % (path, i), f) for i, f in enumerate(collection.fonts)]
    return [(path, TTFont(path, lazy=True))]


def glyph_outlines(font, reversed_contours=False):
    """(name, code, contours) of every glyph with contours, each contour a list of (x, y, on)."""
    glyf = font["glyf"]
    codes = {}
    for name_code in (font.getBestCmap() or {}).items():
        codes.setdefault(name_code[1], name_code[0])
    out = []
    for name in font.getGlyphOrder():
        g = glyf[name]
        if g.numberOfContours == 0:
            continue
        coords, ends, flags = g.getCoordinates(glyf)
        contours, start = [], 0
        for end in ends:
            contours.append([(int(round(coords[i][0])), int(round(coords[i][1])), bool(flags[i] & 1))
                             for i in range(start, end + 1)])
            if reversed_contours:
                contours[-1] = contours[-1][:1] + contours[-1][:0:-1]
            start = end + 1
        if any(not (-32768 <= x <= 32767 and -32768 <= y <= 32767) for c in contours for x, y, _ in c):
            continue
        out.append((name, codes.get(name), contours))
    return out


def write_outlines(glyphs):
    lines = []
    for index, (_, _, contours) in enumerate(glyphs):
        lines.append("outline %d" % index)
        for c in contours:
            lines.append("contour")
            lines.extend("%d %d %d" % (x, y, 1 if on else 0) for x, y, on in c)
    return "\n".join(lines) + "\n"


def judge(pair):
    """(changed, area where the fills differ, crossing or None when not asked)."""
    before, after = pair
    b = [oracle.polygon(c) for c in before]
    a = [oracle.polygon(c) for c in after]
    area = oracle.fill_difference(b, a)
    crossing = oracle.has_crossing(b) if area > DIFFERENT else None
    return before != after, area, crossing


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--reversed", action="store_true")
    parser.add_argument("fonts", nargs="*")
    args = parser.parse_args()
    tool = os.path.join(args.build, "tools", "directionfix", "directionfix")
    if not os.access(tool, os.X_OK):
        sys.exit("direction_sweep: %s is not built" % tool)

    paths = args.fonts or sorted(p for g in FONT_GLOBS for p in glob.glob(g))
    totals = {"fonts": 0, "glyphs": 0, "changed": 0, "crossing": 0, "faults": 0}
    seen_tables = set()
    faults = []
    with multiprocessing.Pool(args.jobs) as pool:
        for path in paths:
            member = None
            if ":" in path:
                path, member = path.rsplit(":", 1)
                member = int(member)
            for index, (label, font) in enumerate(fonts_of(path)):
                if member is not None and index != member:
                    continue
                if "glyf" not in font:
                    print("%s: PostScript outlines, left out" % label, flush=True)
                    continue
                key = (path, font.reader.tables["glyf"].offset)
                if key in seen_tables:
                    print("%s: the glyph table of an earlier member" % label, flush=True)
                    continue
                seen_tables.add(key)
                glyphs = glyph_outlines(font, args.reversed)
                run = subprocess.run([tool], input=write_outlines(glyphs), capture_output=True, text=True)
                if run.returncode != 0:
                    sys.exit("direction_sweep: directionfix failed on %s: %s" % (label, run.stderr.strip()))
                repaired = oracle.read_outlines(run.stdout.splitlines())
                if len(repaired) != len(glyphs):
                    sys.exit("direction_sweep: directionfix gave %d outlines for %d" % (len(repaired), len(glyphs)))
                results = pool.map(judge, [(g[2], r) for g, r in zip(glyphs, repaired)], chunksize=64)
                changed = sum(1 for c, _, _ in results if c)
                crossing = sum(1 for _, _, x in results if x)
                font_faults = [(glyphs[i], area) for i, (_, area, x) in enumerate(results) if x is False]
                print("%s: %d glyphs, %d repaired, %d differ where contours cross, %d differ without crossings"
                      % (label, len(glyphs), changed, crossing, len(font_faults)), flush=True)
                for (name, code, _), area in font_faults[:None if args.list else 20]:
                    print("  %s%s: %.1f square units" % (name, " U+%04X" % code if code is not None else "", area))
                totals["fonts"] += 1
                totals["glyphs"] += len(glyphs)
                totals["changed"] += changed
                totals["crossing"] += crossing
                totals["faults"] += len(font_faults)
                faults += font_faults
    print("%(fonts)d fonts, %(glyphs)d glyphs, %(changed)d repaired; %(crossing)d differ where contours cross; "
          "%(faults)d without crossings filled differently" % totals)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
