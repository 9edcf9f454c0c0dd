#pragma once
// Drawing lists of a glyph outline in the edit view's logical coordinates (font units
// times the zoom, y up): moves, lines and cubic Béziers (each quadratic piece turned
// into the equivalent cubic), as the canvas's PolyDraw takes them. Plain: built and
// tested without a display.
//
// A contour is drawn as TrueType defines it. When its first point is off-curve it
// starts at the implied on-curve point: its last point when that is on-curve, else the
// midpoint of its last and first points. No figure is ever joined to the previous
// contour or to the origin.

#include "geometry/glyphpoint.h"

#include <QPoint>

#include <cstdint>
#include <vector>

struct KvDrawList {
    std::vector<QPoint> points;
    std::vector<uint8_t> types;   // kDrawMoveTo, kDrawLineTo, kDrawBezierTo, | kDrawCloseFigure

    bool empty() const { return points.empty(); }
    void Add(QPoint p, uint8_t type)
    {
        points.push_back(p);
        types.push_back(type);
    }
};

struct KvOutlineLists {
    KvDrawList closed;   // the complete contours: filled when the fill is shown
    KvDrawList open;     // the contour still being drawn (no end flag yet): stroked only
};

// The outline path. With skipSelectedContours, a contour whose points are all
// selected is left out (it is drawn in bold by the selected-segments list).
KvOutlineLists BuildOutlineLists(const std::vector<CGlyphPoint>& points, double zoom, bool skipSelectedContours);

// The segments whose points are all selected (a line between two on-curve points, or
// a run from an on-curve point through off-curve points to the next on-curve point,
// the closing point included); consecutive ones form one figure.
KvDrawList BuildSelectedSegments(const std::vector<CGlyphPoint>& points, double zoom);

// The index of the last point of the contour starting at start: the first point at or
// after start with the end flag, else the last point of the array.
size_t ContourEndIndex(const std::vector<CGlyphPoint>& points, size_t start);
