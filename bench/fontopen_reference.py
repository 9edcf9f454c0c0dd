# The side-by-side reference of bench_fontopen_bench: fontTools opens ipaexg.ttf,
# decodes the tables the editor reads when it opens a font, and expands every glyph
# into its coordinates (composites resolved). Prints the best of several runs.
#
# Usage: /usr/bin/python3 bench/fontopen_reference.py [FONT] [RUNS]
import sys
import time

from fontTools.ttLib import TTFont

path = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf'
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
TABLES = ['cmap', 'head', 'maxp', 'hhea', 'loca', 'hmtx', 'name', 'OS/2', 'post', 'vhea', 'vmtx', 'GSUB']


def open_and_expand():
    font = TTFont(path)
    for tag in TABLES:
        if tag in font:
            font[tag]
    glyf = font['glyf']
    points = 0
    for name in font.getGlyphOrder():
        coordinates, _, _ = glyf[name].getCoordinates(glyf)
        points += len(coordinates)
    return points


best_open = best_all = float('inf')
for _ in range(runs):
    t0 = time.perf_counter()
    font = TTFont(path)
    for tag in TABLES:
        if tag in font:
            font[tag]
    font['glyf']
    best_open = min(best_open, time.perf_counter() - t0)
    t0 = time.perf_counter()
    points = open_and_expand()
    best_all = min(best_all, time.perf_counter() - t0)
print('fontTools open (tables, glyf index)     %9.1f ms' % (best_open * 1e3))
print('fontTools open and expand every glyph   %9.1f ms  (%d points)' % (best_all * 1e3, points))
