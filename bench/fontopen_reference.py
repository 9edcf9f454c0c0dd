# Opening a font and decoding every glyph, as whole processes side by side on one
# machine:
#   - `fontroundtrip --edit-all FONT` (no output file): opens FONT as File > Open
#     does and decodes every glyph into the glyph store, saving nothing;
#   - FreeType (build/bench/bench_peer_ftloadall, bench/peers/ftloadall.c): loads
#     every glyph unscaled, the C peer;
#   - fontTools (with --fonttools): opens FONT, decodes the tables the editor reads
#     when it opens a font and expands every glyph into its coordinates (composites
#     resolved).
# Each run is a fresh process; the commands take turns round by round
# (fontopen_pairs.py) and the ratios are taken pair by pair. Without FONT, IPAex
# Gothic and members 0 and 1 of WenQuanYi Zen Hei are measured one after another.
# Each figure is printed with the machine it was taken on (cores, load average,
# installed font files).
#
# Usage: /usr/bin/python3 bench/fontopen_reference.py [--core N] [--runs N] [--tool PATH]
#            [--fonttools] [BUILD] [FONT [MEMBER]]
#   --core N     pins the benchmark and its processes to core N (one of 2-7 here)
#   --tool PATH  another fontroundtrip to measure (a build from before a change, say)
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontopen_pairs  # noqa: E402
import procbench  # noqa: E402

IPAEX_GOTHIC = '/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf'
WQY_ZENHEI = '/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc'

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

parser = argparse.ArgumentParser()
parser.add_argument('--core', type=int)
parser.add_argument('--runs', type=int, default=9)
parser.add_argument('--tool')
parser.add_argument('--fonttools', action='store_true')
parser.add_argument('build', nargs='?', default='build')
parser.add_argument('font', nargs='?')
parser.add_argument('member', nargs='?', type=int, default=0)
args = parser.parse_args()

fontopen_pairs.pin(args.core)
tool = args.tool or os.path.join(args.build, 'tools', 'fontroundtrip', 'fontroundtrip')
freetype_peer = os.path.join(args.build, 'bench', 'bench_peer_ftloadall')
fonts = [(args.font, args.member)] if args.font else [(IPAEX_GOTHIC, 0), (WQY_ZENHEI, 0), (WQY_ZENHEI, 1)]

for font, member in fonts:
    commands = [
        ('Kanvel', [tool, '--member', str(member), '--edit-all', font]),
        ('FreeType', [freetype_peer, font, str(member)]),
    ]
    if args.fonttools:
        commands.append(('fontTools', ['/usr/bin/python3', '-c', FONTTOOLS, font, str(member)]))
    times, peaks, _ = fontopen_pairs.paired_runs(commands, args.runs)
    fontopen_pairs.report_pairs('open and decode every glyph, whole processes, %d rounds, core %s: %s member %d'
                                % (args.runs, args.core, font, member), times, peaks, 'Kanvel',
                                [name for name, _ in commands[1:]])
    print('  ' + procbench.machine_line())
