# What fontTools reads from a saved new font, as JSON, for the glyphs and characters
# the test names: the font loads with every checksum checked; head, maxp, the OS/2
# Unicode-range word 2; the glyph each code maps to in the best cmap; the glyph of each
# variation sequence; and for each glyph id its contour count and instruction length.
#
# Usage: /usr/bin/python3 newfont_check.py FONT CODES SEQUENCES GLYPHS
#   CODES: comma-separated hexadecimal code points; SEQUENCES: "base:selector" pairs in
#   hexadecimal, comma-separated (or "-"); GLYPHS: comma-separated glyph ids.
import json
import sys

from fontTools.ttLib import TTFont

path, codes, sequences, glyphs = sys.argv[1:5]
font = TTFont(path, checkChecksums=2)
order = font.getGlyphOrder()
# A symbol font maps its characters through its (3,0) subtable alone.
best = font.getBestCmap() or font['cmap'].getcmap(3, 0).cmap
out = {
    'unitsPerEm': font['head'].unitsPerEm,
    'numGlyphs': font['maxp'].numGlyphs,
    'maxFunctionDefs': font['maxp'].maxFunctionDefs,
    'maxStackElements': font['maxp'].maxStackElements,
    'maxSizeOfInstructions': font['maxp'].maxSizeOfInstructions,
    'unicodeRange2': font['OS/2'].ulUnicodeRange2,
    'cmap': {},
    'sequences': {},
    'glyphs': {},
}
for c in filter(None, codes.split(',')):
    name = best.get(int(c, 16))
    out['cmap'][c] = font.getGlyphID(name) if name else -1
uvs = {}
for sub in font['cmap'].tables:
    if sub.format == 14:
        for selector, pairs in sub.uvsDict.items():
            for base, name in pairs:
                uvs[(base, selector)] = name
if sequences != '-':
    for pair in sequences.split(','):
        base, selector = (int(x, 16) for x in pair.split(':'))
        if (base, selector) not in uvs:
            value = -2
        else:
            name = uvs[(base, selector)]
            value = font.getGlyphID(name if name else best[base])
        out['sequences'][pair] = value
glyf = font['glyf']
for g in filter(None, glyphs.split(',')):
    glyph = glyf[order[int(g)]]
    program = getattr(glyph, 'program', None)
    out['glyphs'][g] = {'contours': glyph.numberOfContours,
                        'instructions': len(program.getBytecode()) if program is not None else 0}
json.dump(out, sys.stdout)
