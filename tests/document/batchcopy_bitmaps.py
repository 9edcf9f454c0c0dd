#!/usr/bin/python3
"""The embedded-bitmap fixture of the batch copy and its FreeType check.

  batchcopy_bitmaps.py make COLLECTION MEMBER PROGRAM_FONT OUT CODES...
      OUT: the collection member cut down to CODES (hexadecimal) with its strikes,
      carrying the hinting programs and the font revision of PROGRAM_FONT (a font
      the program made), so that the program takes it for one of its own.
  batchcopy_bitmaps.py render FONT INDEX CODE PPEM[,PPEM...]
      prints the embedded bitmap FreeType draws for CODE at each PPEM as JSON, a
      line each: {"width", "rows", "left", "top", "buffer"}.
"""
import json
import sys


def make(collection, member, program_font, out, codes):
    from fontTools import subset
    from fontTools.ttLib import TTFont
    options = subset.Options()
    options.font_number = int(member)
    options.notdef_outline = True
    options.hinting = True
    options.layout_features = []
    options.drop_tables = [t for t in options.drop_tables if t not in ("EBLC", "EBDT", "EBSC")]
    font = subset.load_font(collection, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[int(c, 16) for c in codes])
    subsetter.subset(font)
    program = TTFont(program_font)
    for tag in ("fpgm", "prep", "cvt "):
        font[tag] = program[tag]
    font["head"].fontRevision = program["head"].fontRevision
    font.save(out)


def render(path, index, code, ppems):
    import freetype
    face = freetype.Face(path, index=int(index))
    for ppem in ppems.split(","):
        face.set_pixel_sizes(0, int(ppem))
        face.load_char(int(code, 16), freetype.FT_LOAD_RENDER | freetype.FT_LOAD_MONOCHROME)
        slot = face.glyph
        b = slot.bitmap
        print(json.dumps({"width": b.width, "rows": b.rows, "left": slot.bitmap_left, "top": slot.bitmap_top,
                          "bitmap": bool(slot.format == freetype.FT_GLYPH_FORMAT_BITMAP),
                          "buffer": list(b.buffer)}))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:])
    else:
        render(*sys.argv[2:6])
