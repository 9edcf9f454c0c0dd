#!/usr/bin/python3
"""How the time of a JScript macro's call of each built-in grows with its size.

Run with Debian's interpreter, pinned to one core:
  taskset -c 5 /usr/bin/python3 bench/jsguard_growth.py [--build build] [--ceiling MS]

Runs the walk over every built-in function of the arrays, typed arrays, texts, Object
and JSON (tests/tools/builtinwalk.js, which the test runs untimed) through
`glyphtool macro` on a copy of the program's own template font, with each call timed:
each function with each kind of value (texts of the characters that cost the engine
most, arrays, array-likes, nested arrays, typed arrays) at sizes growing sixteenfold
and just beyond what one call may take. It prints the walk's counts and slowest call,
then, for each function, kind and arguments that took a tenth of the ceiling at some
size or are marked, its times size by size. Marked (MARKED, and the script exits 1):
a call whose time grew more than 64 times over a sixteenfold step (a quadratic engine
the guards have not bounded: at the most a call may take it runs for minutes), or one
over the ceiling (default 6000 ms: a bounded call takes a second or two, a few where the
guards carry it out in steps the stop can end), each timed again twice before it is
marked. The machine is printed beside the figures; on a loaded machine the marks may be
its moods: run it again on a quiet one.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import procbench  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'), help='build folder (default build)')
    parser.add_argument('--ceiling', type=int, default=6000, help='milliseconds a call may take (default 6000)')
    args = parser.parse_args()

    tool = os.path.join(args.build, 'tools', 'glyphtool', 'glyphtool')
    font = os.path.join(args.build, 'System', 'Kanvel2P_4.bin')
    for path in (tool, font):
        if not os.path.exists(path):
            sys.exit('%s is missing: build the program first' % path)
    with open(os.path.join(SOURCE, 'tests', 'tools', 'builtinwalk.js'), encoding='utf-8') as f:
        walk = f.read()
    walk = walk.replace('TIMED', 'true').replace('EVERYSIZE', 'true').replace('CEILING', str(args.ceiling))
    with tempfile.TemporaryDirectory() as folder:
        macro = os.path.join(folder, 'walk.js')
        with open(macro, 'w', encoding='utf-8') as f:
            f.write(walk)
        copy = os.path.join(folder, 'own font.ttf')
        shutil.copyfile(font, copy)
        os.chmod(copy, 0o600)
        start = time.perf_counter()
        proc = subprocess.run([tool, 'macro', copy, macro], capture_output=True)
        seconds = time.perf_counter() - start
    out = proc.stdout.decode('utf-8', errors='replace')
    # The error dialog's text: the line number, then the report.
    report = out.split('\r\n', 1)[1] if '\r\n' in out else out
    lines = [line for line in report.splitlines() if line]
    if not lines or ' calls of ' not in lines[0]:
        sys.exit('the walk did not end as it should (exit code %d):\n%s%s'
                 % (proc.returncode, out, proc.stderr.decode('utf-8', errors='replace')))
    print('walk over every built-in, timed: %.1f s in all, ceiling %d ms' % (seconds, args.ceiling))
    print('  ' + lines[0])
    marked = [line for line in lines[1:] if line.startswith('MARKED ')]
    for line in lines[1:]:
        print('  ' + line)
    print('  %d marked' % len(marked))
    print('  ' + procbench.machine_line())
    return 1 if marked else 0


if __name__ == '__main__':
    sys.exit(main())
