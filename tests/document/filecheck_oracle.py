"""Independent answers for the file-check and dump tests, from fontTools.

  extremes FONT            the stored glyph headers' box over every glyph with contours
  cmap FONT                "code glyphID" for every Unicode code 1..0xFFFE the cmap maps
  descend FONT OUT CODE    a copy of FONT whose glyph for CODE (hex) has its first two
                           contour end points swapped, so they do not ascend
  rename FONT OUT NAME     a copy of FONT whose family, full and PostScript names are NAME
"""
import struct
import sys

from fontTools.ttLib import TTFont


def extremes(path):
    font = TTFont(path)
    glyf = font["glyf"]
    box = None
    for name in font.getGlyphOrder():
        g = glyf[name]
        if g.numberOfContours == 0:
            continue
        b = (g.xMin, g.yMin, g.xMax, g.yMax)
        box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]), max(box[2], b[2]), max(box[3], b[3]))
    print(*box)


def cmap(path):
    font = TTFont(path)
    order = {name: i for i, name in enumerate(font.getGlyphOrder())}
    for code, name in sorted(font.getBestCmap().items()):
        if 1 <= code <= 0xFFFE:
            print(code, order[name])


def descend(path, out, code):
    font = TTFont(path)
    glyph_id = font.getGlyphID(font.getBestCmap()[int(code, 16)])
    data = bytearray(open(path, "rb").read())
    num_tables = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(num_tables):
        tag, _, offset, length = struct.unpack(">4sLLL", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode("latin-1")] = offset
    long_loca = font["head"].indexToLocFormat == 1
    loca = tables["loca"]
    entry = struct.unpack(">L" if long_loca else ">H",
                          data[loca + glyph_id * (4 if long_loca else 2):][: 4 if long_loca else 2])[0]
    at = tables["glyf"] + (entry if long_loca else 2 * entry)
    contours = struct.unpack(">h", data[at:at + 2])[0]
    assert contours >= 2, "the glyph needs two contours"
    first, second = data[at + 10:at + 12], data[at + 12:at + 14]
    data[at + 10:at + 12], data[at + 12:at + 14] = second, first
    open(out, "wb").write(data)
    print(struct.unpack(">H", second)[0], struct.unpack(">H", first)[0])


def rename(path, out, name):
    font = TTFont(path)
    for record in font["name"].names:
        if record.nameID in (1, 4, 16, 18, 21):
            record.string = name
        elif record.nameID == 6:
            record.string = name.replace(" ", "")
    font.save(out)


if __name__ == "__main__":
    verb, args = sys.argv[1], sys.argv[2:]
    {"extremes": extremes, "cmap": cmap, "descend": descend, "rename": rename}[verb](*args)
