# Writes a small TrueType font whose only cmap subtable is a Shift-JIS one, (3,2)
# format 2 or format 4, for the glyph-lookup tests to read next to FreeType.
# One-byte codes 0x20..0x7E and 0xA1..0xDF and a spread of double-byte codes (every
# trail byte of a few lead bytes, with gaps) map to glyphs of their own.
#
# Usage: /usr/bin/python3 glyphlookup_makefont.py OUTPUT FORMAT   (FORMAT 2 or 4)
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

out, fmt = sys.argv[1], int(sys.argv[2])

codes = list(range(0x20, 0x7F)) + list(range(0xA1, 0xE0))
for lead in (0x81, 0x82, 0x88, 0x9F, 0xE0, 0xEA, 0xF0, 0xFC):
    for trail in range(0x40, 0xFD):
        if trail != 0x7F and (trail % 7 != 3 or lead == 0x82):
            codes.append(lead << 8 | trail)

names = ['.notdef'] + ['g%04X' % c for c in codes]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({})
pen = TTGlyphPen(None)
pen.moveTo((100, 0))
pen.lineTo((100, 700))
pen.lineTo((600, 700))
pen.closePath()
box = pen.glyph()
fb.setupGlyf({n: box for n in names})
fb.setupHorizontalMetrics({n: (1000, 100) for n in names})
fb.setupHorizontalHeader(ascent=880, descent=-120)
fb.setupNameTable({'familyName': 'Lookup Test', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()

sub = CmapSubtable.newSubtable(fmt)
sub.platformID, sub.platEncID, sub.language = 3, 2, 0
sub.cmap = {c: 'g%04X' % c for c in codes}
fb.font['cmap'].tables = [sub]
fb.save(out)
