"""Checks a font saved after a folder import against the files imported.

    folderimport_program_check.py ORIGINAL SAVED CODE:KIND:FILE...

KIND is png (a black picture on white), csv (a glyph-point list), svg (an SVG
drawing). For each character, the saved glyph must begin with the original glyph's
contours, each with the same points (the SVG import sets the directions of the whole
glyph anew, so a stroke under the drawing may run the other way); the contours after
them are what the import added. Those are
rendered by FreeType and the input by its own means (the picture's pixels, the list's
points as a glyph of their own, the drawing by rsvg-convert), and the two compared.

The measure: each shape is rasterised at about 600 pixels across with anti-aliasing,
a pixel counts as covered when at least half of it is ink, and the covered pixels are
cropped to their bounding box. Both crops are then sampled on one 256 x 256 grid that
spans each crop's box, so that position and scale (which the import chooses: the em
box, the font's metrics) drop out and only the shape remains. The agreement is the
intersection over union of the two grids' covered cells: 1 for the same shape, less
for every cell covered by one only.

Prints JSON: {"U+XXXX": {"kept": bool, "added": contours, "iou": float}}.
"""
import io
import json
import os
import subprocess
import sys
import tempfile

import freetype
import numpy as np
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pgm import parse_pgm  # noqa: E402

GRID = 256
RENDER = 600


def contours(glyph, glyf):
    if glyph.numberOfContours <= 0:
        return []
    coords, ends, flags = glyph.getCoordinates(glyf)
    result, start = [], 0
    for end in ends:
        result.append([(tuple(coords[i]), flags[i] & 1) for i in range(start, end + 1)])
        start = end + 1
    return result


def same_points(a, b):
    return len(a) == len(b) and all(sorted(x) == sorted(y) for x, y in zip(a, b))


def glyph_of(contour_list):
    glyph = Glyph()
    coords, flags, ends = [], [], []
    for contour in contour_list:
        for point, on in contour:
            coords.append(point)
            flags.append(1 if on else 0)
        ends.append(len(coords) - 1)
    glyph.coordinates = GlyphCoordinates(coords)
    glyph.flags = bytearray(flags)
    glyph.endPtsOfContours = ends
    glyph.numberOfContours = len(ends)
    glyph.program = ttProgram.Program()
    glyph.program.fromBytecode(b"")
    return glyph


def render_glyphs(font_path, glyphs):
    """glyphs: name -> Glyph; each rendered alone by FreeType as coverage 0..1."""
    font = TTFont(font_path)
    glyf = font["glyf"]
    for name, glyph in glyphs.items():
        glyph.recalcBounds(glyf)
        glyf[name] = glyph
    data = io.BytesIO()
    font.save(data)
    face = freetype.Face(io.BytesIO(data.getvalue()))
    order = font.getGlyphOrder()
    result = {}
    for name, glyph in glyphs.items():
        span = max(glyph.xMax - glyph.xMin, glyph.yMax - glyph.yMin, 1)
        face.set_pixel_sizes(0, max(8, int(RENDER * font["head"].unitsPerEm / span)))
        face.load_glyph(order.index(name), freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP
                        | freetype.FT_LOAD_RENDER)
        bitmap = face.glyph.bitmap
        rows = np.array(bitmap.buffer, dtype=np.uint8).reshape(bitmap.rows, bitmap.pitch)
        result[name] = rows[:, :bitmap.width] / 255.0
    return result


def read_pgm(data):
    """A binary PGM (P5, 8 bits) as values 0..1."""
    _, width, height, maximum, data = parse_pgm(data)
    pixels = np.frombuffer(data[:width * height], dtype=np.uint8)
    return pixels.reshape(height, width) / float(maximum)


def picture_ink(path):
    gray = read_pgm(subprocess.run(["convert", path, "-colorspace", "Gray", "pgm:-"],
                                   check=True, capture_output=True).stdout)
    return 1.0 - gray


def svg_ink(path):
    with tempfile.TemporaryDirectory() as folder:
        png = os.path.join(folder, "drawing.png")
        subprocess.run(["rsvg-convert", "-w", str(RENDER), "-h", str(RENDER), "-o", png, path], check=True)
        return read_pgm(subprocess.run(["convert", png, "-alpha", "extract", "pgm:-"],
                                       check=True, capture_output=True).stdout)


def csv_contours(path):
    """The glyph-point list: kind 1 starts a contour, 2 on-curve, 3 off-curve."""
    result = []
    with open(path, "rb") as f:
        for line in f.read().splitlines():
            parts = line.split(b",")
            if len(parts) != 3 or not all(p.strip().lstrip(b"-").isdigit() for p in parts):
                continue
            kind, x, y = (int(p) for p in parts)
            if kind == 1 or not result:
                result.append([])
            result[-1].append(((x, y), kind != 3))
    return result


def normalised(coverage):
    """The covered pixels' bounding box sampled on the grid (cell centres)."""
    covered = coverage >= 0.5
    ys, xs = np.nonzero(covered)
    if len(xs) == 0:
        return np.zeros((GRID, GRID), dtype=bool)
    crop = covered[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
    h, w = crop.shape
    rows = np.minimum(((np.arange(GRID) + 0.5) * h / GRID).astype(int), h - 1)
    cols = np.minimum(((np.arange(GRID) + 0.5) * w / GRID).astype(int), w - 1)
    return crop[np.ix_(rows, cols)]


def iou(a, b):
    a, b = normalised(a), normalised(b)
    union = np.logical_or(a, b).sum()
    return float(np.logical_and(a, b).sum() / union) if union else 0.0


def main(argv):
    original, saved = TTFont(argv[0]), TTFont(argv[1])
    cmap = saved.getBestCmap()
    glyf_original, glyf_saved = original["glyf"], saved["glyf"]
    report, added, inputs = {}, {}, {}
    own_glyphs = {}
    for item in argv[2:]:
        code_text, kind, path = item.split(":", 2)
        code = int(code_text, 16)
        key = "U+%04X" % code
        name = cmap[code]
        before = contours(glyf_original[name], glyf_original)
        after = contours(glyf_saved[name], glyf_saved)
        report[key] = {"kept": same_points(after[:len(before)], before), "added": len(after) - len(before)}
        if len(after) > len(before):
            added[name] = (key, glyph_of(after[len(before):]))
        inputs[key] = (kind, path, name)
        if kind == "csv":
            own_glyphs[name] = glyph_of(csv_contours(path))
    rendered = render_glyphs(argv[1], {name: glyph for name, (_, glyph) in added.items()})
    own = render_glyphs(argv[1], own_glyphs) if own_glyphs else {}
    for key, (kind, path, name) in inputs.items():
        if name not in rendered:
            report[key]["iou"] = 0.0
            continue
        if kind == "png":
            source = picture_ink(path)
        elif kind == "svg":
            source = svg_ink(path)
        else:
            source = own[name]
        report[key]["iou"] = round(iou(rendered[name], source), 4)
    json.dump(report, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1:])
