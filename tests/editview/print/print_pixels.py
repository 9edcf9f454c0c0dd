# Compares the filled glyph cells of a printed character list with FreeType's
# rendering of the same glyphs at the cell's scale. The page is the first page of
# a job "--size large --order unicode --chars range" starting at the first code
# given, rendered by pdftoppm at DPI; the codes given are the first ones of the
# range, all with glyphs, so they fill row 0 from column 0. Cell positions come
# from the printing rules (A4, default margins, the face name printed).
#
# Usage: /usr/bin/python3 print_pixels.py PAGE.pgm FONT DPI CODE...   (codes in hex; the
# page as pdftoppm -gray writes it)
# Prints, per code, the share of pixels of the cell's square (its frame left out)
# on which the page and FreeType agree about ink.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from pgm import parse_pgm  # noqa: E402

import freetype
from fontTools.ttLib import TTFont

page_path, font_path, dpi = sys.argv[1], sys.argv[2], float(sys.argv[3])
codes = [int(c, 16) for c in sys.argv[4:]]
L, R, T, HB = 1500, 21000 - 1500, 1700, 1000
S, P = 1800, 2200                 # the large list's cell and pitch, 0.01 mm
n = (R - L - S) // P + 1
x0 = L + (R - L - (n - 1) * P - S) // 2
top = T + HB

tt = TTFont(font_path)
os2 = tt["OS/2"]
asc, desc = (os2.sTypoAscender, abs(os2.sTypoDescender)) if os2.sTypoAscender else (
    tt["hhea"].ascent, abs(tt["hhea"].descent))
upem = tt["head"].unitsPerEm
t = asc + desc
cmap = tt.getBestCmap()
hmtx = tt["hmtx"]

def read_pgm(path):
    magic, width, _, maximum, pixels = parse_pgm(open(path, "rb").read())
    assert magic == b"P5" and maximum == 255
    return width, pixels


width, pixels = read_pgm(page_path)
px = dpi / 2540.0                 # pixels per 0.01 mm
face = freetype.Face(font_path)
scale = S * px / t                # pixels per font unit
face.set_char_size(int(round(upem * scale * 64)), 0, 72, 72)

for k, code in enumerate(codes):
    advance = hmtx[cmap[code]][0]
    s = (upem - advance) * S // t // 2
    ox = (x0 + P * k + s) * px                    # the glyph's origin
    oy = (top + asc * S / t) * px                 # its baseline
    face.set_transform(freetype.Matrix(0x10000, 0, 0, 0x10000),
                       freetype.Vector(int(round((ox - int(ox)) * 64)), -int(round((oy - int(oy)) * 64))))
    face.load_char(chr(code), freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_RENDER)
    bitmap = face.glyph.bitmap
    buffer = bitmap.buffer                        # a fresh list at every access: take it once
    left = int(ox) + face.glyph.bitmap_left
    top_px = int(oy) - face.glyph.bitmap_top
    cell_left = int((x0 + P * k) * px) + 4
    cell_right = int((x0 + P * k + S) * px) - 4
    cell_top = int(top * px) + 4
    cell_bottom = int((top + S) * px) - 4
    agree = total = 0
    for y in range(cell_top, cell_bottom):
        for x in range(cell_left, cell_right):
            bx, by = x - left, y - top_px
            ink = 0
            if 0 <= bx < bitmap.width and 0 <= by < bitmap.rows:
                ink = buffer[by * bitmap.pitch + bx]
            agree += (ink >= 128) == (pixels[y * width + x] < 128)
            total += 1
    print("%X %.4f" % (code, agree / total))
