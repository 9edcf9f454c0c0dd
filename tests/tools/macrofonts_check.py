# Compares the fonts two macros saved from one original, with fontTools.
#
#   macrofonts_check.py ORIGINAL A B
#
# Prints JSON: "sameTables", whether A and B hold the same tables with the same
# bytes (head compared without its modification time and checksum adjustment, which
# follow the moment of saving); and for A and B the glyphs mapped in cmap whose
# outline or advance width differ from ORIGINAL's: code, contour points, on-curve
# flags, contour count and advance width.
import json
import sys

from fontTools.ttLib import TTFont


def head_without_times(font):
    data = bytearray(font.reader['head'])
    data[8:12] = b'\0' * 4      # checkSumAdjustment
    data[28:36] = b'\0' * 8     # modified
    return bytes(data)


def raw_tables(font):
    tables = {tag: font.reader[tag] for tag in font.reader.keys() if tag != 'head'}
    tables['head'] = head_without_times(font)
    return tables


def outline(font, name):
    glyf = font['glyf']
    g = glyf[name]
    if g.numberOfContours <= 0:
        return [], [], 0
    coords, ends, flags = g.getCoordinates(glyf)
    return [list(p) for p in coords], [int(f & 1) for f in flags], g.numberOfContours


def changed(original, font):
    out = []
    for code, name in sorted(font.getBestCmap().items()):
        if outline(original, name) != outline(font, name) or original['hmtx'][name][0] != font['hmtx'][name][0]:
            coords, on_curve, contours = outline(font, name)
            out.append({'code': code, 'coords': coords, 'onCurve': on_curve, 'contours': contours,
                        'width': font['hmtx'][name][0]})
    return out


original, a, b = (TTFont(path) for path in sys.argv[1:4])
print(json.dumps({'sameTables': raw_tables(a) == raw_tables(b),
                  'a': changed(original, a), 'b': changed(original, b)}))
