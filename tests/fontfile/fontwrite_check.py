# Independent checks of what the font writers produce, with fontTools.
#
#   fontwrite_check.py glyphs          stdin: JSON list of hex glyph records; prints,
#                                      per record, what fontTools decodes from it
#   fontwrite_check.py font FONT [--reference REF] [--keep-glyphs]
#                                      loads FONT with checksum checking on, decodes
#                                      every table and every glyph; prints the tables,
#                                      the whole-file sum and the decoded name records.
#                                      With REF, also compares the simple-glyph outlines
#                                      of REF with FONT's (contours rotated to their
#                                      first on-curve point, contours of fewer than
#                                      three points left out). --keep-glyphs: glyf is
#                                      known to be unchanged, its glyphs are not decoded.
import json
import struct
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph


def decoded_glyph(g):
    if g.numberOfContours == 0:
        return {'numberOfContours': 0}
    return {'numberOfContours': g.numberOfContours,
            'box': [g.xMin, g.yMin, g.xMax, g.yMax],
            'endPts': list(g.endPtsOfContours),
            'coords': [list(p) for p in g.coordinates],
            'onCurve': [int(f & 1) for f in g.flags],
            'program': len(g.program.getBytecode()) if hasattr(g, 'program') else 0}


def glyphs():
    out = []
    for h in json.load(sys.stdin):
        g = Glyph(bytes.fromhex(h))
        g.expand(None)
        out.append(decoded_glyph(g))
    print(json.dumps(out))


def font(path, reference=None, expand=True):
    f = TTFont(path, checkChecksums=2)
    tags = sorted(f.reader.keys())
    for tag in tags:
        table = f[tag]
        if tag == 'glyf':
            if expand and not reference:   # the comparison decodes every glyph anyway
                for name in f.getGlyphOrder():
                    table[name].expand(table)
        elif hasattr(table, 'ensureDecompiled'):
            table.ensureDecompiled()   # layout tables decode their subtables lazily otherwise
    with open(path, 'rb') as fh:
        data = fh.read()
    data += b'\0' * (-len(data) % 4)
    total = sum(struct.unpack('>%dI' % (len(data) // 4), data)) & 0xFFFFFFFF
    names = [{'platformID': n.platformID, 'encodingID': n.platEncID, 'languageID': n.langID, 'nameID': n.nameID,
              'text': n.toUnicode()} for n in f['name'].names] if 'name' in f else []
    result = {'tables': tags, 'sum': total, 'names': names}
    if reference:
        result['outlines'] = compare_outlines(TTFont(reference), f)
    print(json.dumps(result))


def contours(f, name):
    g = f['glyf'][name]
    if g.numberOfContours <= 0:
        return None
    coords, ends, flags = g.getCoordinates(f['glyf'])
    out, start = [], 0
    for end in ends:
        c = [(coords[i][0], coords[i][1], flags[i] & 1) for i in range(start, end + 1)]
        start = end + 1
        if len(c) < 3:
            continue
        first_on = next((i for i, p in enumerate(c) if p[2]), 0)
        out.append(c[first_on:] + c[:first_on])
    return out


def compare_outlines(fa, fb):
    same = differ = skipped = 0
    first_difference = None
    # Glyphs pair up by index: glyph names need not survive.
    for name, other in zip(fa.getGlyphOrder(), fb.getGlyphOrder()):
        ca = contours(fa, name)
        if ca is None:
            skipped += 1
            continue
        if ca == contours(fb, other):
            same += 1
        else:
            differ += 1
            first_difference = first_difference or name
    return {'same': same, 'differ': differ, 'skipped': skipped, 'firstDifference': first_difference}


if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'glyphs':
        glyphs()
    elif command == 'font':
        args = sys.argv[3:]
        reference = args[args.index('--reference') + 1] if '--reference' in args else None
        font(sys.argv[2], reference, '--keep-glyphs' not in args)
