# Prints, for every glyph of a font (or of one member of a collection), the outline
# the editor is expected to read, computed from fontTools' decoding of glyf: one
# line per glyph index, "x y flags" for each point, separated by blanks (an empty
# line for a glyph without points). The first line is the number of glyphs.
#
# fontTools gives the stored contours; the rules by which the editor's outline
# differs from them are applied here, independently of the editor's code:
# - a contour of one or two points is dropped;
# - a contour that begins off-curve is rotated to begin at its first on-curve point;
#   one without an on-curve point gets an on-curve start point inserted before it,
#   midway between its last and first point (rounded half away from zero);
# - flags: 0x0101 the start point, 0x0001 on-curve, 0x0200 added on the last point;
# - a composite glyph is its components' contours, each component read as a simple
#   glyph or, when composite, as its own components' points (an empty component
#   gives nothing), transformed with 2.14 products truncated toward zero and moved
#   by its two arguments, all in 16 bits, level by level; a composite that names
#   itself or one it is read within, or one more than 8 composites deep, gives
#   nothing;
# - the whole outline is moved horizontally by hmtx lsb - the header's xMin.
#
# Usage: /usr/bin/python3 fonttools_glyphs.py FONT MEMBER [STEP]
# With STEP, only every STEP-th glyph (0, STEP, 2 STEP...) is decoded; the lines of
# the others are left empty.
import math
import sys

from fontTools.misc.fixedTools import floatToFixed
from fontTools.ttLib import TTFont


def wrap16(v):
    return ((v + 0x8000) & 0xFFFF) - 0x8000


def round_half_away(v):
    return int(math.copysign(math.floor(abs(v) + 0.5), v))


def mul_f2dot14(coordinate, f2dot14):
    return int(f2dot14 / 16384.0 * coordinate)   # int() truncates toward zero


def stored_contours(glyph):
    coords = glyph.coordinates
    flags = glyph.flags
    contours = []
    start = 0
    for end in glyph.endPtsOfContours:
        contours.append([(coords[i][0], coords[i][1], flags[i] & 1) for i in range(start, end + 1)])
        start = end + 1
    return contours


def editor_points(contours):
    out = []
    for c in contours:
        if len(c) < 3:
            continue
        first_on = next((i for i, p in enumerate(c) if p[2]), None)
        if first_on:
            c = c[first_on:] + c[:first_on]
        x0, y0, on0 = c[0]
        if on0:
            out.append((x0, y0, 0x0101))
        else:
            xl, yl, _ = c[-1]
            out.append((round_half_away((xl + x0) * 0.5), round_half_away((yl + y0) * 0.5), 0x0101))
            out.append((x0, y0, 0))
        for x, y, on in c[1:-1]:
            out.append((x, y, 1 if on else 0))
        xl, yl, onl = c[-1]
        out.append((xl, yl, 0x0200 | (1 if onl else 0)))
    return out


MAX_COMPOSITE_LEVELS = 8


def composite_points(glyf, name, within):
    pts = []
    for component in glyf[name].components:
        pts += component_points(glyf, component, within + (name,))
    return pts


def component_points(glyf, component, within):
    sub = glyf[component.glyphName]
    if sub.numberOfContours == 0:
        return []
    if sub.isComposite():
        if component.glyphName in within or len(within) == MAX_COMPOSITE_LEVELS:
            return []
        pts = composite_points(glyf, component.glyphName, within)
    else:
        pts = editor_points(stored_contours(sub))
    if hasattr(component, 'x'):
        dx, dy = component.x, component.y
    else:
        # Point-matching arguments are taken as offsets as well; without the stored
        # width flag only values that read the same signed and unsigned are certain.
        dx, dy = component.firstPt, component.secondPt
        if dx > 127 or dy > 127:
            raise SystemExit('point-matched component with ambiguous arguments in ' + component.glyphName)
    if hasattr(component, 'transform'):
        t = component.transform
        xs, s01 = floatToFixed(t[0][0], 14), floatToFixed(t[0][1], 14)
        s10, ys = floatToFixed(t[1][0], 14), floatToFixed(t[1][1], 14)
        pts = [(wrap16(mul_f2dot14(x, xs) + mul_f2dot14(y, s10)), wrap16(mul_f2dot14(x, s01) + mul_f2dot14(y, ys)), f)
               for x, y, f in pts]
    return [(wrap16(x + dx), wrap16(y + dy), f) for x, y, f in pts]


def main():
    path, member = sys.argv[1], int(sys.argv[2])
    step = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    font = TTFont(path, fontNumber=member, lazy=True)
    glyf = font['glyf']
    hmtx = font['hmtx'].metrics
    order = font.getGlyphOrder()
    lines = [str(len(order))]
    for index, name in enumerate(order):
        if index % step:
            lines.append('')
            continue
        g = glyf[name]
        if g.numberOfContours == 0:
            lines.append('')
            continue
        if g.isComposite():
            pts = composite_points(glyf, name, ())
        else:
            pts = editor_points(stored_contours(g))
        shift = hmtx[name][1] - g.xMin
        lines.append(' '.join('%d %d %d' % (wrap16(x + shift), y, f) for x, y, f in pts))
    sys.stdout.write('\n'.join(lines) + '\n')


main()
