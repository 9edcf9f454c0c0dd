#!/usr/bin/python3
# Checks of the glyph clipboard's whole-program test.
#   glyphclipboard_program_check.py same BLOCK FONT CODEPOINT [DX DY]
#     The outline block (the clipboard's "KanvelFormat" bytes) holds exactly the
#     contours of the character's glyph in the font (read with fontTools), each moved
#     by DX, DY; a contour may start at another of its points. Exit 0 when it does.
import struct
import sys

from fontTools.ttLib import TTFont


def block_contours(path):
    data = open(path, 'rb').read()
    if len(data) < 12:
        sys.exit('block too short: %d bytes' % len(data))
    ascent, descent, upem, _, _, n = struct.unpack_from('<hhHHHh', data, 0)
    if n <= 0 or len(data) < 12 + 6 * n:
        sys.exit('block count %d does not fit %d bytes' % (n, len(data)))
    contours, current = [], []
    for k in range(n):
        x, y, flags = struct.unpack_from('<hhH', data, 12 + 6 * k)
        current.append((x, y, bool(flags & 1)))
        if flags & 0x0200:
            contours.append(current)
            current = []
    if current:
        sys.exit('the last contour has no end')
    return upem, contours


def font_contours(font_path, code):
    font = TTFont(font_path)
    glyph = font['glyf'][font.getBestCmap()[code]]
    coords, ends, flags = glyph.getCoordinates(font['glyf'])
    contours, start = [], 0
    for end in ends:
        contours.append([(int(coords[i][0]), int(coords[i][1]), bool(flags[i] & 1)) for i in range(start, end + 1)])
        start = end + 1
    return font['head'].unitsPerEm, contours


def canonical(contour):
    # The editor starts a contour on an on-curve point and drops a closing point that
    # repeats the start: compare from every rotation, without such a point.
    if len(contour) > 3 and contour[-1] == contour[0]:
        contour = contour[:-1]
    return min(tuple(contour[i:] + contour[:i]) for i in range(len(contour)))


def main():
    if sys.argv[1] != 'same':
        sys.exit('unknown check')
    upem, got = block_contours(sys.argv[2])
    font_upem, want = font_contours(sys.argv[3], int(sys.argv[4], 0))
    dx, dy = (int(sys.argv[5]), int(sys.argv[6])) if len(sys.argv) > 6 else (0, 0)
    if upem != font_upem:
        sys.exit('unitsPerEm %d, the font has %d' % (upem, font_upem))
    want = [[(x + dx, y + dy, on) for x, y, on in c] for c in want]
    a = sorted(canonical(c) for c in got)
    b = sorted(canonical(c) for c in want)
    if a != b:
        sys.exit('contours differ: %d in the block, %d in the font' % (len(a), len(b)))
    print('same: %d contours' % len(a))


main()
