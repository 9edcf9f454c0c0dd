# Saving a whole font, side by side with another font editor on one machine:
#   - `fontroundtrip --edit-all FONT OUT`: opens FONT as File > Open does, loads every
#     glyph and commits it as edited, so that Save As encodes every glyph again;
#   - FontForge (Debian's python3-fontforge) opening FONT and generating it again.
# Both write into the same folder (a memory-backed one when there is one, so that
# neither measures the disk), and each is timed inside its own process: the program's
# own "total" line, FontForge's open + generate. Prints the best of several runs and
# the ratio.
#
# Usage: /usr/bin/python3 bench/fontsave_reference.py [BUILD] [FONT] [RUNS]
import os
import re
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else 'build'
font = sys.argv[2] if len(sys.argv) > 2 else '/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf'
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
tool = os.path.join(build, 'tools', 'fontroundtrip', 'fontroundtrip')
base = '/dev/shm' if os.path.isdir('/dev/shm') and os.access('/dev/shm', os.W_OK) else None

FONTFORGE = r'''
import sys, time
import fontforge
t0 = time.perf_counter()
f = fontforge.open(sys.argv[1])
f.generate(sys.argv[2])
print('%.6f' % (time.perf_counter() - t0))
'''


def kanvel_once(out):
    result = subprocess.run([tool, '--edit-all', font, out], capture_output=True, text=True, check=True)
    match = re.search(r'^total\s+([0-9.]+) ms', result.stdout, re.M)
    if not match:
        sys.exit('fontroundtrip printed no total:\n' + result.stdout + result.stderr)
    return float(match.group(1)) / 1e3


def fontforge_once(out):
    result = subprocess.run(['/usr/bin/python3', '-c', FONTFORGE, font, out], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit('FontForge failed (is python3-fontforge installed?):\n' + result.stderr)
    return float(result.stdout.strip().splitlines()[-1])


with tempfile.TemporaryDirectory(dir=base) as folder:
    best_kanvel = min(kanvel_once(os.path.join(folder, 'kanvel.ttf')) for _ in range(runs))
    best_fontforge = min(fontforge_once(os.path.join(folder, 'fontforge.ttf')) for _ in range(runs))

print('font                                     %s' % font)
print('Kanvel: open, re-encode every glyph, save %9.1f ms' % (best_kanvel * 1e3))
print('FontForge: open and generate             %9.1f ms' % (best_fontforge * 1e3))
print('ratio                                    %9.1f x' % (best_fontforge / best_kanvel))
