# Makes a small gaiji font the way the new-font wizard's gaiji kind starts one: the
# program's gaiji template (U+E000..U+E757, every glyph empty), with a square drawn
# into a few characters.
#
# Usage: /usr/bin/python3 make_gaiji.py TEMPLATE OUT CODE...   (codes in hex)
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
cmap = font.getBestCmap()
for code in sys.argv[3:]:
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 800))
    pen.lineTo((900, 800))
    pen.lineTo((900, 0))
    pen.closePath()
    font["glyf"][cmap[int(code, 16)]] = pen.glyph()
font.save(sys.argv[2])
