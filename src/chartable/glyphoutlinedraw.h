#pragma once
// A glyph's quadratic outline drawn into a square of the character table and of the
// windows that borrow its cells: filled and stroked in one colour, anti-aliased,
// scaled so that the font's ascent line lands on the square's top margin and its
// descent line on the bottom one.

#include "geometry/glyphpoint.h"
#include "platform/ui/canvas.h"

#include <QPainterPath>

#include <vector>

// The closed contours (filled) and the contour still being drawn (stroked only), in
// device coordinates of a y-down canvas. The square's top-left corner is (x, y) and
// its side size; a margin of CScreenDpi::ScaleY(2) stays free at the bottom, as the
// scale is (size - 2 m) / (ascent + descent). Both paths are empty when
// ascent + descent is 0 or there are no points.
struct KvGlyphCellPaths {
    QPainterPath filled;
    QPainterPath open;
    double scale = 0;
};
KvGlyphCellPaths BuildGlyphCellPaths(const std::vector<CGlyphPoint>& points, double x, double y, int ascent,
                                     int descent, int size);

// The glyph drawn once into a transparent picture with a margin on every side for
// the parts of a glyph that reach out of its square; drawn over a cell with its
// top-left corner at the square's minus the margin it gives the same pixels as
// DrawGlyphOutline (cells lie on whole pixels).
inline int GlyphCellImageMargin(int size)
{
    return size / 4;
}
QImage RenderGlyphCellImage(const std::vector<CGlyphPoint>& points, int ascent, int descent, int size,
                            KvColorRef color);

// Draws the outline into the canvas (device coordinates = the canvas's own pixels).
void DrawGlyphOutline(KvCanvas& canvas, const std::vector<CGlyphPoint>& points, double x, double y, int ascent,
                      int descent, int size, KvColorRef color);
