# Opening a font and decoding every glyph, as whole processes side by side on one
# machine:
#   - `fontroundtrip --edit-all FONT` (no output file): opens FONT as File > Open
#     does and decodes every glyph into the glyph store, saving nothing;
#   - fontTools: opens FONT, decodes the tables the editor reads when it opens a
#     font and expands every glyph into its coordinates (composites resolved);
#   - FreeType (build/bench/bench_peer_ftloadall): loads every glyph unscaled.
# Each is a fresh process, the three take turns, and each keeps its best of RUNS.
# Prints both times, peak memory and the ratios. A collection is read at MEMBER.
#
# Usage: /usr/bin/python3 bench/fontopen_reference.py [BUILD] [FONT] [RUNS] [MEMBER]
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import procbench  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else 'build'
font = sys.argv[2] if len(sys.argv) > 2 else '/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf'
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
member = int(sys.argv[4]) if len(sys.argv) > 4 else 0
tool = os.path.join(build, 'tools', 'fontroundtrip', 'fontroundtrip')
freetype_peer = os.path.join(build, 'bench', 'bench_peer_ftloadall')

FONTTOOLS = r'''
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]), lazy=True)
for tag in ['cmap', 'head', 'maxp', 'hhea', 'loca', 'hmtx', 'name', 'OS/2', 'post', 'vhea', 'vmtx', 'GSUB']:
    if tag in font:
        font[tag]
glyf = font['glyf']
points = 0
for name in font.getGlyphOrder():
    coordinates, _, _ = glyf[name].getCoordinates(glyf)
    points += len(coordinates)
print(points)
'''

commands = [
    ('Kanvel', [tool, '--member', str(member), '--edit-all', font]),
    ('fontTools', ['/usr/bin/python3', '-c', FONTTOOLS, font, str(member)]),
    ('FreeType', [freetype_peer, font, str(member)]),
]
results = procbench.best_of(commands, runs)
procbench.report('open and decode every glyph, whole process, best of %d: %s' % (runs, font), results, 'Kanvel',
                 ['fontTools', 'FreeType'])
