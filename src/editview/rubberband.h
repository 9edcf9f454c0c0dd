#pragma once
// Transient feedback of mouse gestures, drawn on the view's overlay buffer: rubber
// lines, rectangles and ellipses (inverting the pixels under them), dotted
// exclusive-or quadrilaterals and boxes, and the crosshair that leads from a dragged
// point to the rulers. Coordinates are font units, drawn at (round(x·zoom),
// round(y·zoom)) on a canvas prepared with the view's mapping.
//
// The inverting and exclusive-or figures cancel out when drawn twice with the same
// arguments, so a tool erases its last figure by drawing it again. Every function
// puts back the pen and the raster operation it changed; the hollow brush, where a
// figure selects it, stays selected.

#include "framework/canvas.h"
#include "geometry/glyphpoint.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <vector>

namespace KvRubberBand {

void DrawBandLine(KvCanvas& canvas, double zoom, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The frame through the two corners, given in any order.
void DrawBandRect(KvCanvas& canvas, double zoom, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The ellipse in the box of the two corners, reaching one pixel beyond the larger x
// and below the smaller y so that its outline touches both corners.
void DrawBandEllipse(KvCanvas& canvas, double zoom, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The closed dotted polyline p1 → p2 → p3 → p4 → p1 (a rotated or skewed box); its
// dots invert the pixels under them.
void DrawBandQuad(KvCanvas& canvas, double zoom, const std::array<QPoint, 4>& corners);
// The dotted frame from the selection box's (left, bottom) corner to (x, y).
void DrawBoxBand(KvCanvas& canvas, double zoom, int32_t boxLeft, int32_t boxBottom, int32_t x, int32_t y);
// A horizontal and a vertical line through (x, y) across the device rectangle,
// grey (darker while the grid is shown), in the canvas's current raster operation.
void DrawCrosshair(KvCanvas& canvas, double zoom, int32_t x, int32_t y, const QRect& deviceClient, bool gridShown);

} // namespace KvRubberBand

// Fills the outline black as one path (winding rule), each quadratic turned into the
// equivalent cubic; coordinates are used as they are (the caller shifts or scales).
void FillOutlinePath(KvCanvas& canvas, const std::vector<CGlyphPoint>& points);
