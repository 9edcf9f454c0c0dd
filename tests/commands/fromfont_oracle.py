#!/usr/bin/python3
# FreeType's own rendering of one character of a font file, unhinted and antialiased,
# for the glyph import tests: prints "width rows left top" on the first line, then the
# coverage bytes row by row (top first) as hexadecimal.
#   fromfont_oracle.py FILE INDEX CODEPOINT PIXELS
import sys

import freetype

path, index, code, pixels = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
face = freetype.Face(path, index)
face.set_pixel_sizes(0, pixels)
face.load_char(chr(code), freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_RENDER)
bitmap = face.glyph.bitmap
print(bitmap.width, bitmap.rows, face.glyph.bitmap_left, face.glyph.bitmap_top)
for r in range(bitmap.rows):
    row = bitmap.buffer[r * bitmap.pitch:r * bitmap.pitch + bitmap.width]
    print(bytes(row).hex())
