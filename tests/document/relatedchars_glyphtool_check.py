#!/usr/bin/python3
"""Checks what `glyphtool related` printed and saved against fontTools and iconv.

    relatedchars_glyphtool_check.py FONT ASKED ORDER SAVED < glyphtool-output

FONT the font file, ASKED the asked code point (hexadecimal), ORDER "sjis" or
"unicode", SAVED the file written by --save. Checks: every listed character is in the
font's best cmap (fontTools); the asked character is never listed; in Shift-JIS order
no character is above U+FFFF and, where glibc's CP932 converter gives codes for two
neighbours, they stand in code order; the saved file decodes (iconv -f UTF-16) to
each listed character once, in first-seen order, and is empty for an empty list.
Prints one line per fault; exit status 1 when any.
"""

import subprocess
import sys

from fontTools.ttLib import TTFont


def cp932_codes(cps):
    """glibc's CP932 code of each character; None where it has none (one iconv run:
    a character per line, -c leaves an unconvertible one's line empty)."""
    text = ''.join(chr(cp) + '\n' for cp in cps).encode('utf-8')
    r = subprocess.run(['iconv', '-c', '-f', 'UTF-8', '-t', 'CP932'], input=text, capture_output=True)
    lines = r.stdout.split(b'\n')[:len(cps)]
    return [int.from_bytes(b, 'big') if b else None for b in lines]


def main():
    font, asked, order, saved = sys.argv[1], int(sys.argv[2], 16), sys.argv[3], sys.argv[4]
    cmap = TTFont(font, lazy=True).getBestCmap()
    faults = []
    groups = []
    for line in sys.stdin:
        codes = line.split('\t')[0].split()
        groups.append([int(c, 16) for c in codes])
    for g in groups:
        if not g:
            faults.append('an empty group was printed')
        for cp in g:
            if cp not in cmap:
                faults.append('U+%04X is not in the font' % cp)
            if cp == asked:
                faults.append('the asked character U+%04X is listed' % cp)
            if order == 'sjis' and cp > 0xFFFF:
                faults.append('U+%04X above U+FFFF in Shift-JIS order' % cp)
        if order == 'sjis':
            codes = cp932_codes(g)
            # Codes from the extension rows (0xED00 on) are where glibc and the
            # program's own table may pick different duplicates: left out.
            known = [c for c in codes if c is not None and c < 0xED00]
            if known != sorted(known):
                faults.append('group not in CP932 order: %s' % ' '.join('%04X' % cp for cp in g))
    with open(saved, 'rb') as fh:
        data = fh.read()
    flat = []
    for g in groups:
        for cp in g:
            if cp not in flat:
                flat.append(cp)
    if not flat:
        if data:
            faults.append('an empty list saved as %d bytes' % len(data))
    else:
        r = subprocess.run(['iconv', '-f', 'UTF-16', '-t', 'UTF-32LE'], input=data, capture_output=True)
        if r.returncode != 0:
            faults.append('iconv cannot decode the saved file')
        else:
            got = [int.from_bytes(r.stdout[i:i + 4], 'little') for i in range(0, len(r.stdout), 4)]
            if got != flat:
                faults.append('saved file holds %d characters, expected %d once each' % (len(got), len(flat)))
    for f in faults[:20]:
        print(f)
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
