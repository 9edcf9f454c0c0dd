#pragma once
// A glyph's quadratic outline drawn into a square of the character table and of the
// windows that borrow its cells: filled and stroked with a one-pixel pen in one
// colour, anti-aliased, scaled so that the font's ascent line lands on the square's
// top and its descent line a margin of CScreenDpi::ScaleY(2) twice above the bottom:
// the scale is (size - 2 m) / (ascent + descent).

#include "chartable/glyphraster.h"
#include "framework/canvas.h"
#include "geometry/glyphpoint.h"

#include <QRect>

#include <span>
#include <vector>

// The scale from font units to pixels in a square of side size; 0 when
// ascent + descent is 0 (nothing can be drawn in an empty em box).
double GlyphCellScale(int ascent, int descent, int size);

// How far a glyph may reach out of its square and still be drawn: the parts of a
// glyph beyond its em box (accents, deep descenders) show in the cells around it, as
// far as the window's clip allows.
inline int GlyphCellMargin(int size)
{
    return size / 4;
}

// The glyph's coverage for a square whose top-left corner is (x, y), within the
// square and its margin. Empty for an empty outline or an empty em box.
void RenderGlyphCellMask(KvGlyphRasterizer& rasterizer, std::span<const CGlyphPoint> points, int x, int y,
                         int ascent, int descent, int size, KvGlyphMask& mask);

// Draws a mask over the canvas's picture in a colour, inside clip (device pixels).
void DrawGlyphMask(KvCanvas& canvas, const KvGlyphMask& mask, int dx, int dy, const QRect& clip, KvColorRef color);

// Draws the outline into the canvas (device coordinates = the canvas's own pixels),
// only inside clip (the whole picture when clip is empty).
void DrawGlyphOutline(KvCanvas& canvas, std::span<const CGlyphPoint> points, int x, int y, int ascent,
                      int descent, int size, KvColorRef color, const QRect& clip = QRect());
