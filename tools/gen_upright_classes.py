#!/usr/bin/python3
"""Generates src/document/uprightclasstable.cpp, the upright-character classes of
the Basic Multilingual Plane.

Run by hand with Debian's interpreter when the table must change; the output is
committed as source and nothing runs this at build time:

    /usr/bin/python3 tools/gen_upright_classes.py [output path]

Inputs: the Unicode Character Database as Debian's unicode-data package installs
it under /usr/share/unicode (VerticalOrientation.txt, EastAsianWidth.txt,
Blocks.txt), and Python's "cp932" and "shift_jis" decoders for the JIS X 0208
repertoire.

What a class byte means
-----------------------
The editor asks one question of the table: whether bit 0x01 or bit 0x04 is set.
Such a character has an advance width of its own (a Latin letter, a digit, a
half-width katakana), so its width may be edited freely; a class without those
bits (0 or 0x02) marks a character set on the full-width body of a Japanese
font, whose width follows the font's vertical-writing rules.

* 0 for every character of the JIS X 0208 repertoire (rows 1-8 and 16-84, as
  Windows' code page 932 decodes them and as the standard mapping decodes them,
  so that U+FF5E and U+301C both count; Greek and Cyrillic letters of the set
  included) and for every character of the kana, CJK and Hangul blocks and the
  full-width forms (East Asian width F of the Halfwidth and Fullwidth Forms
  block).
* Otherwise the sum of:
  0x01  the character is turned sideways in vertical text (Vertical_Orientation
        R or Tr): a character of a horizontal script;
  0x02  the character stays upright in vertical text (Vertical_Orientation U or
        Tu);
  0x04  the character is not wide in East Asian text (East_Asian_Width N, Na or H).
* The rows the editor's design fixes are written over the derived values:
  U+0020-U+007E 0x07, U+00F8-U+017F 0x07, U+0180-U+0191 0x01, U+01CD-U+01DC 0x03,
  U+03C2 0x07, U+0410-U+044F 0, U+2100-U+2102 0x06, U+2491-U+249B 0x02,
  U+3000-U+30FF 0, U+4E00-U+9FFF 0, U+FF61-U+FF9F 0x07.
  The script stops when a fixed row disagrees with the derived value in the one
  question the editor asks, so a change of the Unicode data that would move the
  rule away from those rows is noticed.

The table is written as runs: (first code point, class) pairs in ascending order,
each run lasting up to the next one's first code point.
"""

import os
import re
import sys

UCD = '/usr/share/unicode'
BMP = 0x10000

FIXED_ROWS = [
    (0x0020, 0x007E, 0x07), (0x00F8, 0x017F, 0x07), (0x0180, 0x0191, 0x01), (0x01CD, 0x01DC, 0x03),
    (0x03C2, 0x03C2, 0x07), (0x0410, 0x044F, 0x00), (0x2100, 0x2102, 0x06), (0x2491, 0x249B, 0x02),
    (0x3000, 0x30FF, 0x00), (0x4E00, 0x9FFF, 0x00), (0xFF61, 0xFF9F, 0x07),
]

SIDEWAYS, UPRIGHT, NARROW = 0x01, 0x02, 0x04
WIDTH_OWN = SIDEWAYS | NARROW   # the bits the editor tests


def read_property(name):
    """Values of a UCD property file for the BMP, with its @missing default."""
    path = os.path.join(UCD, name)
    default = None
    ranges = []
    with open(path, encoding='utf-8') as fh:
        version = fh.readline().strip('# \n')
        for line in fh:
            m = re.match(r'#\s*@missing:\s*([0-9A-F]+)\.\.([0-9A-F]+)\s*;\s*(\w+)', line)
            if m and int(m.group(1), 16) == 0 and int(m.group(2), 16) == 0x10FFFF:
                default = m.group(3)
                continue
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            span, value = [p.strip() for p in line.split(';')[:2]]
            first, _, last = span.partition('..')
            ranges.append((int(first, 16), int(last or first, 16), value))
    if default is None:
        sys.exit(f'{name}: no @missing default for the whole code space')
    values = [default] * BMP
    for first, last, value in ranges:
        for cp in range(first, min(last, BMP - 1) + 1):
            values[cp] = value
    return version, values


def read_blocks():
    blocks = []
    with open(os.path.join(UCD, 'Blocks.txt'), encoding='utf-8') as fh:
        for line in fh:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            span, name = [p.strip() for p in line.split(';')]
            first, last = span.split('..')
            blocks.append((int(first, 16), int(last, 16), name))
    return blocks


def is_east_asian_block(name):
    return any(word in name for word in ('CJK', 'Hiragana', 'Katakana', 'Kana ', 'Hangul', 'Kangxi',
                                         'Ideographic', 'Kanbun'))


def jis_x_0208_repertoire():
    chars = set()
    rows = list(range(1, 9)) + list(range(16, 85))
    for row in rows:
        for cell in range(1, 95):
            j1, j2 = row + 0x20, cell + 0x20
            lead = ((j1 + 1) >> 1) + (0x70 if j1 <= 0x5E else 0xB0)
            trail = j2 + (0x1F if j1 & 1 and j2 < 0x60 else 0x20 if j1 & 1 else 0x7E)
            code = bytes([lead, trail])
            for codec in ('cp932', 'shift_jis'):
                try:
                    text = code.decode(codec)
                except UnicodeDecodeError:
                    continue
                if len(text) == 1:
                    chars.add(ord(text))
    return chars


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'src', 'document', 'uprightclasstable.cpp'))

    vo_version, vo = read_property('VerticalOrientation.txt')
    eaw_version, eaw = read_property('EastAsianWidth.txt')
    blocks = read_blocks()
    jis = jis_x_0208_repertoire()
    if len(jis) < 6879:
        sys.exit(f'JIS X 0208 repertoire has {len(jis)} characters, expected at least 6879')

    classes = bytearray(BMP)
    for cp in range(BMP):
        value = 0
        if vo[cp] in ('R', 'Tr'):
            value |= SIDEWAYS
        if vo[cp] in ('U', 'Tu'):
            value |= UPRIGHT
        if eaw[cp] in ('N', 'Na', 'H'):
            value |= NARROW
        classes[cp] = value
    for first, last, name in blocks:
        if first >= BMP:
            continue
        for cp in range(first, min(last, BMP - 1) + 1):
            if is_east_asian_block(name) or (name == 'Halfwidth and Fullwidth Forms' and eaw[cp] == 'F'):
                classes[cp] = 0
    for cp in jis:
        if cp < BMP:
            classes[cp] = 0

    for first, last, value in FIXED_ROWS:
        for cp in range(first, last + 1):
            if bool(classes[cp] & WIDTH_OWN) != bool(value & WIDTH_OWN):
                sys.exit(f'U+{cp:04X}: derived class 0x{classes[cp]:02X} disagrees with the fixed row 0x{value:02X}')
            classes[cp] = value

    runs = []
    for cp in range(BMP):
        if not runs or runs[-1][1] != classes[cp]:
            runs.append((cp, classes[cp]))

    lines = [
        '// Generated by tools/gen_upright_classes.py from the Unicode Character Database',
        f'// ({vo_version}, {eaw_version}, Blocks.txt) and the JIS X 0208 repertoire.',
        '// Do not edit: change the script and run it again.',
        '',
        '#include "document/uprightclass.h"',
        '',
        'namespace uprightclass {',
        '',
        'const UprightClassRun kRuns[] = {',
    ]
    row = []
    for first, value in runs:
        row.append(f'{{0x{first:04X}, 0x{value:02X}}},')
        if len(row) == 6:
            lines.append('    ' + ' '.join(row))
            row = []
    if row:
        lines.append('    ' + ' '.join(row))
    lines += [
        '};',
        '',
        'const size_t kRunCount = sizeof(kRuns) / sizeof(kRuns[0]);',
        '',
        '} // namespace uprightclass',
        '',
    ]
    with open(out_path, 'w', encoding='utf-8', newline='\n') as fh:
        fh.write('\n'.join(lines))
    print(f'{out_path}: {len(runs)} runs')


if __name__ == '__main__':
    main()
