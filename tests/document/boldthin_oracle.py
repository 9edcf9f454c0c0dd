"""Bold and thin of one character's outline, computed from the font by fontTools alone.

usage: boldthin_oracle.py FONT CODEPOINT AMOUNT

Reads the character's simple glyph from glyf and moves every point, each by the
positions its neighbours in the contour had before, as 太くする (bold, to the left of
the direction of travel) and 細くする (thin, to the right) do: both edges that meet at
the point are shifted by AMOUNT and the point goes to where the shifted lines cross.
x is rounded half away from zero first and y is then taken on the shifted outgoing
edge at that x; a vertical edge fixes x at its shifted x, truncated toward zero;
parallel edges (slopes closer than 1e-11) move the point along the normal of the
outgoing edge, truncated toward zero. A shifted value within 1e-9 of a whole number
counts as that number. Corners sharper than the program's spike limit are refused
(exit 2): this oracle covers ordinary outlines only.

Prints one line per point: "BOLD_X BOLD_Y THIN_X THIN_Y", in glyf's point order.
"""
import math
import sys

from fontTools.ttLib import TTFont

PARALLEL = 1e-11
WHOLE = 1e-9
SPIKE_FACTOR = 10.0


def round_half_away(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


def truncate(v):
    whole = round_half_away(v)
    return whole if abs(v - whole) < WHOLE else int(v)


def moved(prev, cur, nxt, d):
    dx1, dy1 = cur[0] - prev[0], cur[1] - prev[1]
    dx2, dy2 = nxt[0] - cur[0], nxt[1] - cur[1]
    a1 = 0.0 if dx1 == 0 and dy1 == 0 else math.atan2(dy1, dx1)
    a2 = 0.0 if dx2 == 0 and dy2 == 0 else math.atan2(dy2, dx2)
    l1 = (prev[0] - d * math.sin(a1), prev[1] + d * math.cos(a1))
    l2 = (cur[0] - d * math.sin(a2), cur[1] + d * math.cos(a2))
    if dx1 == 0 and dx2 == 0:
        return truncate(l2[0]), truncate(l2[1])
    if dx1 == 0:
        x = truncate(l1[0])
        result = (x, round_half_away(dy2 / dx2 * (x - l2[0]) + l2[1]))
    elif dx2 == 0:
        x = truncate(l2[0])
        result = (x, round_half_away(dy1 / dx1 * (x - l1[0]) + l1[1]))
    else:
        s1, s2 = dy1 / dx1, dy2 / dx2
        if abs(s1 - s2) < PARALLEL:
            return truncate(l2[0]), truncate(l2[1])
        x = round_half_away((s1 * l1[0] + (l2[1] - l1[1]) - s2 * l2[0]) / (s1 - s2))
        result = (x, round_half_away((x - l2[0]) * s2 + l2[1]))
    if math.hypot(result[0] - cur[0], result[1] - cur[1]) > SPIKE_FACTOR * abs(d) - 2:
        sys.exit(2)
    return result


def main():
    font = TTFont(sys.argv[1])
    code, amount = int(sys.argv[2], 0), int(sys.argv[3])
    glyf = font["glyf"]
    glyph = glyf[font.getBestCmap()[code]]
    if glyph.isComposite():
        sys.exit(2)
    coords, ends, _ = glyph.getCoordinates(glyf)
    start = 0
    for end in ends:
        contour = [(int(x), int(y)) for x, y in coords[start : end + 1]]
        n = len(contour)
        for i in range(n):
            prev, cur, nxt = contour[i - 1], contour[i], contour[(i + 1) % n]
            bold = moved(prev, cur, nxt, amount)
            thin = moved(prev, cur, nxt, -amount)
            print(bold[0], bold[1], thin[0], thin[1])
        start = end + 1


main()
