# Counts the pages of a glyph-sheet print job on A4 paper from the printing rules,
# over fontTools' reading of the font, independently of the editor's code: which
# codes are printed (a glyph with contours, or the order's space), where the
# character list's fixed places fall (the row tables), how many cells fit in a row
# and how many rows on a page. Only horizontal codes: run the job with a code range.
#
# Usage: /usr/bin/python3 print_pages.py FONT TYPE ORDER FILL SIZE FIRST LAST [MODE]
#   TYPE list|multi|single, ORDER sjis|jis|unicode, FILL 0|1, SIZE small|large,
#   FIRST and LAST hexadecimal, MODE "eudc" for a gaiji font edited as gaiji or
#   "western" for a font of Western codes (one-byte codes of code page 1252).
# Prints the page count.
#    or: /usr/bin/python3 print_pages.py -
#   reads one job a line from standard input, its fields as above separated by tabs
#   (MODE may be empty), and prints a page count a line, in order. Each font is read
#   once however many jobs name it: reading a large font is most of the work.
import sys

from fontTools.ttLib import TTFont

# Page frame of A4 with the default margins, the face name and the page number,
# 0.01 mm: left, right, top, bottom, header band, footer band.
L, R, T, B, HB, FB = 1500, 21000 - 1500, 1700, 29700 - 1700, 1000, 600
SPACE = {"sjis": 0x8140, "jis": 0x2121, "unicode": 0x3000}


def jis_to_sjis(code):
    if code < 0x100:
        return code
    j1, j2 = code >> 8, code & 0xFF
    if not (0x21 <= j1 <= 0x7E and 0x21 <= j2 <= 0x7E):
        return 0
    s1 = (j1 + 1) // 2 + 0x70
    if s1 >= 0xA0:
        s1 += 0x40
    s2 = j2 + (0x1F if j1 % 2 else 0x7D)
    if s2 >= 0x7F:
        s2 += 1
    return (s1 << 8) | s2


def to_unicode(code, order, western):
    if order == "unicode":
        return code
    if western:
        if code > 0xFF:
            return 0
        try:
            return ord(bytes([code]).decode("cp1252"))
        except UnicodeDecodeError:
            return 0
    if order == "jis":
        code = jis_to_sjis(code)
        if code == 0:
            return 0
    raw = bytes([code]) if code < 0x100 else bytes([code >> 8, code & 0xFF])
    try:
        text = raw.decode("cp932")
    except UnicodeDecodeError:
        return 0
    return ord(text) if len(text) == 1 else 0


def row_table(order, eudc, glyph_count, western):
    rows = []
    if western and order != "unicode":
        return list(range(0x20, 0xF1, 0x10))
    singles = [0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0xA0, 0xB0, 0xC0, 0xD0]
    lead_rows = lambda lead: [lead * 256 + r for r in range(0x40, 0xF1, 0x10)]
    jis_rows = lambda first: [first * 256 + r for r in range(0x20, 0x71, 0x10)]
    if order == "sjis":
        if eudc:
            for lead in range(0xF0, 0xFA):
                rows += lead_rows(lead)
            return rows
        rows += singles
        for lead in (0x81, 0x82, 0x83):
            rows += lead_rows(lead)
        rows += list(range(0x8440, 0x84B1, 0x10)) + list(range(0x8740, 0x8791, 0x10))
        rows += list(range(0x8890, 0x88F1, 0x10))
        for lead in list(range(0x89, 0xA0)) + list(range(0xE0, 0xEA)):
            rows += lead_rows(lead)
        rows += list(range(0xEA40, 0xEAA1, 0x10))
        for lead in (0xED, 0xEE, 0xFA, 0xFB):
            rows += lead_rows(lead)
        return rows
    if order == "jis":
        rows += singles
        for first in range(0x21, 0x28):
            rows += jis_rows(first)
        rows += [0x2820, 0x2830, 0x2840] + jis_rows(0x2D)
        for first in range(0x30, 0x74):
            rows += jis_rows(first)
        rows.append(0x7420)
        for first in range(0x79, 0x7D):
            rows += jis_rows(first)
        return rows
    if eudc:
        last = 0xE750 if glyph_count < 1900 else 0xF8F0
        return list(range(0xE000, last + 1, 0x10))
    return (list(range(0x20, 0x71, 0x10)) + list(range(0xA0, 0xF1, 0x10)) + list(range(0x100, 0xDFF1, 0x10))
            + list(range(0xF900, 0xFFF1, 0x10)))


class Pages:
    """Rows on pages: the first row of a page is always placed, another opens when it fits."""

    def __init__(self, row_pitch, row_need):
        self.row_pitch, self.row_need = row_pitch, row_need
        self.pages, self.row, self.open_row = 0, 0, True

    def cell(self):
        if self.pages == 0:
            self.pages = 1
        elif self.open_row:
            if T + HB + (self.row + 1) * self.row_pitch + self.row_need <= B:
                self.row += 1
            else:
                self.pages += 1
                self.row = 0
        self.open_row = False


_fonts = {}


def open_font(path):
    if path not in _fonts:
        _fonts[path] = TTFont(path)
    return _fonts[path]


def count_pages(path, kind, order, fill, size, first, last, mode=""):
    eudc, western = mode == "eudc", mode == "western"
    fill, first, last = fill == "1", int(first, 16), int(last, 16)
    # The codes a job may print: the gaiji area, or one byte for Western codes.
    if eudc and order == "sjis":
        first, last = min(max(first, 0xF040), 0xF9FC), min(max(last, 0xF040), 0xF9FC)
    elif eudc and order == "unicode":
        top = 0xE757 if open_font(path)["maxp"].numGlyphs < 1900 else 0xF8FF
        first, last = min(max(first, 0xE000), top), min(max(last, 0xE000), top)
    elif western and order != "unicode":
        first, last = min(first, 0xFF), min(last, 0xFF)
    font = open_font(path)
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    glyph_count = font["maxp"].numGlyphs

    def glyph(code):
        u = to_unicode(code, order, western)
        return cmap.get(u) if u else None

    def has_points(name, depth=0):
        # The editor keeps contours of three points or more; a composite has what
        # its components have.
        g = glyf[name]
        if g.numberOfContours > 0:
            ends = list(g.endPtsOfContours)
            return any(e - s >= 2 for s, e in zip([0] + [x + 1 for x in ends[:-1]], ends))
        if g.isComposite() and depth < 8:
            return any(has_points(c.glyphName, depth + 1) for c in g.components)
        return False

    def printed(code):
        name = glyph(code)
        return name is not None and (has_points(name) or code in (0x20, SPACE[order]))

    if kind == "single":
        return sum(1 for c in range(first, last + 1) if printed(c))
    if kind == "multi":
        x0 = L + ((R - L - 7000) % 8000) // 2
        pages = Pages(8200, 7800 + FB)
        k = 0
        for c in range(first, last + 1):
            if not printed(c):
                continue
            k = 0 if pages.pages == 0 or pages.open_row else k
            pages.cell()
            if x0 + 8000 * (k + 1) + 7000 > R:
                pages.open_row = True
            k += 1
        return pages.pages
    cell, pitch, row_pitch, label_bottom = (900, 1120, 1500, 500) if size == "small" else (1800, 2200, 3000, 700)
    n = max(1, (R - L - cell) // pitch + 1)
    pages = Pages(row_pitch, cell + label_bottom + FB)
    if fill:
        x0 = L + (R - L - (n - 1) * pitch - cell) // 2
        k = 0
        for c in range(first, last + 1):
            if not printed(c):
                continue
            k = 0 if pages.pages == 0 or pages.open_row else k
            pages.cell()
            if x0 + pitch * (k + 1) + cell > R:
                pages.open_row = True
            k += 1
        return pages.pages
    n = max(p for p in (1, 2, 4, 8, 16) if p <= n)
    started = False
    for r in row_table(order, eudc, glyph_count, western):
        for v in range(r, r + 16):
            if v > last:
                return pages.pages
            if v < first:
                continue
            if started and v % n == 0:
                pages.open_row = True
            started = True
            pages.cell()
    return pages.pages


def main():
    if sys.argv[1:] == ["-"]:
        for line in sys.stdin.read().splitlines():
            if line:
                print(count_pages(*line.split("\t")))
    else:
        print(count_pages(*sys.argv[1:9]))


main()
