#!/usr/bin/python3
"""Checks the decomposition groups of the related-character table against Python's own
unicodedata (an independent copy of the Unicode data, one version older than Debian's
files, so characters it does not know are left out).

Input on stdin, one line per group the program answered: the asked base character
followed by the group, all as hexadecimal code points separated by spaces. For a
kana base the group must hold exactly the characters unicodedata relates to it
(voiced forms, small forms by name, circled forms); for a Latin letter exactly the
letters whose canonical decomposition starts with it and its full-width, circled and
parenthesised forms. Prints one line per difference; exit status 1 when any.
"""

import sys
import unicodedata

ALL = [chr(cp) for cp in range(0x30000) if unicodedata.name(chr(cp), None)]


def first_of_canonical(c):
    d = unicodedata.normalize('NFD', c)
    return d[0] if d != c else None


def expected_kana(base):
    name = unicodedata.name(base)
    script = name.split()[0]
    small = name.replace('LETTER ', 'LETTER SMALL ', 1)
    out = {base}
    for c in ALL:
        d = unicodedata.normalize('NFD', c)
        if len(d) == 2 and d[0] == base and d[1] in '\u3099\u309a':
            out.add(c)
        elif unicodedata.name(c) == small:
            out.add(c)
        elif script == 'KATAKANA' and unicodedata.decomposition(c) == '<circle> %04X' % ord(base):
            out.add(c)
    return out


def expected_latin(base):
    out = {base}
    for c in ALL:
        dec = unicodedata.decomposition(c)
        if first_of_canonical(c) == base:
            out.add(c)
        elif dec in ('<wide> %04X' % ord(base), '<circle> %04X' % ord(base),
                     '<compat> 0028 %04X 0029' % ord(base)):
            out.add(c)
    return out


def main():
    faults = 0
    for line in sys.stdin:
        values = [chr(int(v, 16)) for v in line.split()]
        if not values:
            continue
        base, group = values[0], set(values[1:]) or {values[0]}
        name = unicodedata.name(base, '')
        if (unicodedata.normalize('NFD', base) != base or 'SMALL' in name
                or not ('LETTER' in name or 'ITERATION MARK' in name)):
            continue   # not the base of a group
        known = {c for c in group if unicodedata.name(c, None)}
        want = expected_kana(base) if ord(base) >= 0x3000 else expected_latin(base)
        if known != want:
            faults += 1
            print('U+%04X: table has extra %s, lacks %s' % (
                ord(base), ' '.join('U+%04X' % ord(c) for c in sorted(known - want)),
                ' '.join('U+%04X' % ord(c) for c in sorted(want - known))))
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
