"""Compares the filled area of every glyph of a saved font with the font it came from.

usage: outline_areas.py ORIGINAL SAVED [MEMBER]

MEMBER is the font of ORIGINAL that was saved when ORIGINAL is a collection. Each
glyph is drawn with its components resolved and its area measured without the
contours of one or two points, which the editor does not keep. A glyph whose
absolute area differs by more than EDGE_TOLERANCE times the length of its outline
(and more than ABS_TOLERANCE square units) counts as changed: an outline lost in
part, or components not resolved, show as such a difference. Prints one JSON
object: "glyphs", "changed", "errors" (the first 50 changed glyphs) and "worst"
(the largest difference seen, in units of outline length, with its glyph).
"""
import json
import sys

from fontTools.pens.areaPen import AreaPen
from fontTools.pens.perimeterPen import PerimeterPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

# The editor keeps whole units where fontTools does not round: a scaled component's
# points are truncated toward zero, and the start point inserted into a contour that
# begins off-curve is rounded. Each moves a point by less than a unit along either
# axis, and so an edge by about as much: the area may move by up to the outline's
# length in units (0.85 of it for WenQuanYi Zen Hei's rectangles scaled to a third
# of their height, under 0.4 in GNU FreeSans and FreeSerif). A lost component moves
# it by the component's whole area, far more.
EDGE_TOLERANCE = 1.0
ABS_TOLERANCE = 4.0


def contours(value):
    """The drawing operations of value, split into contours."""
    out, current = [], []
    for op, args in value:
        current.append((op, args))
        if op in ("closePath", "endPath"):
            out.append(current)
            current = []
    if current:
        out.append(current)
    return out


def stored_points(contour):
    n = 0
    for op, args in contour:
        if op in ("moveTo", "lineTo"):
            n += 1
        elif op in ("qCurveTo", "curveTo"):
            n += sum(1 for a in args if a is not None)
    return n


def area_and_length(glyph_set, name):
    pen = DecomposingRecordingPen(glyph_set)
    glyph_set[name].draw(pen)
    area_pen, length_pen = AreaPen(), PerimeterPen()
    for contour in contours(pen.value):
        if stored_points(contour) < 3:
            continue
        for op, args in contour:
            getattr(area_pen, op)(*args)
            getattr(length_pen, op)(*args)
    return abs(area_pen.value), length_pen.value


def main():
    original, saved = sys.argv[1], sys.argv[2]
    member = int(sys.argv[3]) if len(sys.argv) > 3 else -1
    a = TTFont(original, lazy=True, fontNumber=member)
    b = TTFont(saved, lazy=True)
    order = a.getGlyphOrder()
    errors = []
    worst = (0.0, None)
    if order != b.getGlyphOrder():
        errors.append("glyph order changed")
    else:
        set_a, set_b = a.getGlyphSet(), b.getGlyphSet()
        for i, name in enumerate(order):
            before, length = area_and_length(set_a, name)
            after, _ = area_and_length(set_b, name)
            difference = abs(after - before)
            if difference <= ABS_TOLERANCE:
                continue
            per_length = difference / length if length else float("inf")
            if per_length > worst[0]:
                worst = (per_length, i)
            if per_length > EDGE_TOLERANCE:
                errors.append("glyph %d (%s): area %.1f, saved %.1f" % (i, name, before, after))
    print(json.dumps({"glyphs": len(order), "changed": len(errors), "errors": errors[:50],
                      "worst": {"perLength": worst[0] if worst[0] != float("inf") else "inf", "glyph": worst[1]}}))

main()
