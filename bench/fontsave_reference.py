# Saving a whole font, as whole processes side by side on one machine:
#   - `fontroundtrip --edit-all FONT OUT`: opens FONT as File > Open does, loads every
#     glyph and commits it as edited, so that Save As encodes every glyph again;
#   - FontForge (Debian's fontforge) opening FONT and generating it again:
#     fontforge -lang=py -c 'import fontforge,sys; f=fontforge.open(sys.argv[1]);
#     f.generate(sys.argv[2])' FONT OUT (a collection member named by its font name).
# Both write into the same folder (a memory-backed one when there is one, so that
# neither measures the disk). Each run is a fresh process; the two take turns round
# by round (fontopen_pairs.py) and the ratio is taken pair by pair, with both peak
# memories.
#
# Usage: /usr/bin/python3 bench/fontsave_reference.py [--core N] [--runs N] [--tool PATH]
#            [BUILD] [FONT [MEMBER]]
#   --core N     pins the benchmark and its processes to core N (one of 2-7 here)
#   --tool PATH  another fontroundtrip to measure (a build from before a change, say)
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fontopen_pairs  # noqa: E402

FONTFORGE = 'import fontforge,sys; f=fontforge.open(sys.argv[1]); f.generate(sys.argv[2])'

parser = argparse.ArgumentParser()
parser.add_argument('--core', type=int)
parser.add_argument('--runs', type=int, default=5)
parser.add_argument('--tool')
parser.add_argument('build', nargs='?', default='build')
parser.add_argument('font', nargs='?', default='/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf')
parser.add_argument('member', nargs='?', type=int, default=0)
args = parser.parse_args()

fontopen_pairs.pin(args.core)
tool = args.tool or os.path.join(args.build, 'tools', 'fontroundtrip', 'fontroundtrip')
source = args.font
if source.lower().endswith('.ttc'):
    # FontForge opens a member of a collection by its font name in parentheses.
    names = subprocess.run(['fontforge', '-lang=py', '-c', 'import fontforge,sys; print("\\n".join(fontforge.fontsInFile(sys.argv[1])))',
                            source], capture_output=True, text=True, check=True).stdout.split('\n')
    source = '%s(%s)' % (source, names[args.member])
base = '/dev/shm' if os.path.isdir('/dev/shm') and os.access('/dev/shm', os.W_OK) else None

with tempfile.TemporaryDirectory(dir=base) as folder:
    commands = [
        ('Kanvel', [tool, '--member', str(args.member), '--edit-all', args.font, os.path.join(folder, 'kanvel.ttf')]),
        ('FontForge', ['fontforge', '-lang=py', '-c', FONTFORGE, source, os.path.join(folder, 'fontforge.ttf')]),
    ]
    times, peaks, _ = fontopen_pairs.paired_runs(commands, args.runs)
fontopen_pairs.report_pairs('open, re-encode every glyph and save, whole processes, %d rounds, core %s: %s member %d'
                            % (args.runs, args.core, args.font, args.member), times, peaks, 'Kanvel', ['FontForge'])
