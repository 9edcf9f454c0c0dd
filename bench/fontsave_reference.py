# Saving a whole font, as whole processes side by side on one machine:
#   - `fontroundtrip --edit-all FONT OUT`: opens FONT as File > Open does, loads every
#     glyph and commits it as edited, so that Save As encodes every glyph again;
#   - FontForge (Debian's fontforge-nox with python3-fontforge) opening FONT and
#     generating it again.
# Both write into the same folder (a memory-backed one when there is one, so that
# neither measures the disk). Each is a fresh process, the two take turns, and each
# keeps its best of RUNS. Prints both times, peak memory and the ratio. A collection
# is read at MEMBER.
#
# Usage: /usr/bin/python3 bench/fontsave_reference.py [BUILD] [FONT] [RUNS] [MEMBER]
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import procbench  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else 'build'
font = sys.argv[2] if len(sys.argv) > 2 else '/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf'
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
member = int(sys.argv[4]) if len(sys.argv) > 4 else 0
tool = os.path.join(build, 'tools', 'fontroundtrip', 'fontroundtrip')
base = '/dev/shm' if os.path.isdir('/dev/shm') and os.access('/dev/shm', os.W_OK) else None

# FontForge names a member of a collection by its font name in parentheses.
FONTFORGE = r'''
import sys
import fontforge
path = sys.argv[1]
member = int(sys.argv[3])
if path.lower().endswith('.ttc'):
    path = '%s(%s)' % (path, fontforge.fontsInFile(path)[member])
fontforge.open(path).generate(sys.argv[2])
'''

with tempfile.TemporaryDirectory(dir=base) as folder:
    commands = [
        ('Kanvel', [tool, '--member', str(member), '--edit-all', font, os.path.join(folder, 'kanvel.ttf')]),
        ('FontForge', ['/usr/bin/python3', '-c', FONTFORGE, font, os.path.join(folder, 'fontforge.ttf'), str(member)]),
    ]
    results = procbench.best_of(commands, runs)
procbench.report('open, re-encode every glyph and save, whole process, best of %d: %s' % (runs, font), results,
                 'Kanvel', ['FontForge'])
