#!/usr/bin/python3
"""Overlap removal on every glyph of the TrueType fonts scripts/setup.sh installs, each drawn twice.

Run with Debian's interpreter: /usr/bin/python3 bench/overlap_sweep.py BUILD_DIR [FONT ...]

Each font (every member of a collection) is dumped with fontTools in the glyph fixture
form (composites resolved), and BUILD_DIR/bench/bench_overlap_bench's sweep case unites
every glyph drawn twice (every contour twice, as a glyph pasted onto itself) and
compares the result with the glyph's own filling (the non-zero rule, by Qt's
rasteriser). It prints, per font, the glyphs and the time, then every glyph refused or
filling a different area; the exit status is 1 when there was any. The fonts in CFF
form (Noto CJK) have cubic outlines the removal never sees, so they are left out.
"""
import os
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont, TTCollection

ON_CURVE, CONTOUR_START, CONTOUR_END = 0x0001, 0x0100, 0x0200

SETUP_FONTS = [
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf",
    "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/arphic/uming.ttc",
] + sorted(
    os.path.join("/usr/share/fonts/truetype/freefont", f)
    for f in (os.listdir("/usr/share/fonts/truetype/freefont") if os.path.isdir("/usr/share/fonts/truetype/freefont") else [])
    if f.endswith(".ttf"))


def members(path):
    if path.endswith(".ttc"):
        return [(i, font) for i, font in enumerate(TTCollection(path).fonts)]
    return [(0, TTFont(path))]


def dump(font, label, out):
    glyf = font["glyf"]
    codes = {}
    for code, name in font.getBestCmap().items():
        codes.setdefault(name, code)
    for name in font.getGlyphOrder():
        coords, ends, flags = glyf[name].getCoordinates(glyf)
        if not ends:
            continue
        code = codes.get(name)
        out.write("glyph %s:%s %s\n" % (label, "U+%04X" % code if code is not None else "-", name))
        start = 0
        for end in ends:
            for i in range(start, end + 1):
                f = ON_CURVE if flags[i] & 1 else 0
                if i == start:
                    f |= CONTOUR_START
                if i == end:
                    f |= CONTOUR_END
                out.write("%d %d %d\n" % (coords[i][0], coords[i][1], f))
            start = end + 1
        out.write("end\n")


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    bench = os.path.join(sys.argv[1], "bench", "bench_overlap_bench")
    fonts = sys.argv[2:] or [f for f in SETUP_FONTS if os.path.exists(f)]
    bad = 0
    for path in fonts:
        for number, font in members(path):
            if "glyf" not in font:
                continue
            label = os.path.basename(path) + ("#%d" % number if path.endswith(".ttc") else "")
            with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
                dump(font, label, f)
                dumped = f.name
            try:
                run = subprocess.run(
                    [bench, "--benchmark_filter=SweepOfGlyphsDrawnTwice", "--benchmark_format=csv"],
                    env=dict(os.environ, KANVEL_OVERLAP_SWEEP=dumped), capture_output=True, text=True)
            finally:
                os.unlink(dumped)
            problems = [line for line in run.stderr.splitlines() if line.startswith(("refused", "differs"))]
            rows = [line for line in run.stdout.splitlines() if "SweepOfGlyphsDrawnTwice" in line]
            print(label, rows[0] if rows else "(no result: exit %d)" % run.returncode, flush=True)
            for line in problems:
                print("  " + line)
            bad += len(problems) + (0 if rows else 1)
    print("glyphs refused or differing:", bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
