#pragma once
// Knife and glue: contour surgery along a straight line drawn across a glyph.
//
// The knife cuts every stroke the line passes through: between two crossings in black
// area the outline is split, so one contour becomes two, or an outer and an inner
// contour become one contour with a slit. The glue does the opposite: between two
// crossings in white area the outline is bridged, so two contours become one (or one
// becomes two). Both work on the glyph's integer points in font units and change them
// only when something was cut or joined.
//
// Segment vocabulary: a segment starts at every point and runs to the next point of
// its contour (from the end point back to the start). It is a line between two
// on-curve points; at an off-curve point it is the quadratic whose control point that
// is, starting at the previous on-curve point (or the middle between two off-curve
// points) and ending at the next on-curve point (or the middle). An on-curve point
// followed by an off-curve one starts no segment of its own. Plain C++: no Qt.

#include <cstdint>
#include <vector>

#include "geometry/dbpoint.h"
#include "geometry/glyphpoint.h"

// The working mark of the knife and glue: crossings not used yet. Never left on a
// point handed back.
inline constexpr uint16_t kPointSurgeryMark = 0x1000;

// One crossing of a line with an outline.
struct CROSSOVERPOINTINFO {
    int32_t onPoint = 0;     // 1: snapped to an existing on-curve point
    CDBPoint position;       // the crossing, or the snapped point
    int32_t pointIndex = -1; // the snapped point, else the segment's start (a curve's control point)
};

// Near-hits around a crossing are judged in screen pixels: the view's point-hit
// tolerance (hx, hy pixels) at its zoom (pixels per font unit).
struct KvSnapWindow {
    int hx = 3;
    int hy = 3;
    double zoom = 1.0;
    // Whether the integer point (px, py) lies in the window around (x, y): from
    // round(x - hx/z) inclusive to round(x + (hx + 1)/z) exclusive, likewise in y.
    bool Contains(double x, double y, double px, double py) const;
};

// The next (previous) point of the same contour, wrapping from its end to its start
// (start to end); -1 when the contour has no end (start) flag that way.
int NextPointInContour(const std::vector<CGlyphPoint>& points, int index);
int PrevPointInContour(const std::vector<CGlyphPoint>& points, int index);

// One record per crossing of the line with the outline, in segment order (snapped to
// an on-curve point within the window).
void ComputeCrossovers(double x1, double y1, double x2, double y2, const std::vector<CGlyphPoint>& points,
                       const KvSnapWindow& snap, std::vector<CROSSOVERPOINTINFO>& out);
// Whether (x, y) lies inside the outline by the non-zero rule; (x2, y2) picks the
// ray: horizontal when the two differ more in x, vertical otherwise. Only contours
// with an end flag count.
bool IsPointInsideOutline(double x, double y, double x2, double y2, const std::vector<CGlyphPoint>& points);
// The curve P0 P1 P2 split at its crossings with the line, appended as off-curve
// points (flags 0) and crossing points (on-curve and selected); false when the line
// does not cross it.
bool SplitQuadAtLineCrossings(double x1, double y1, double x2, double y2, const CDBPoint& p0, const CDBPoint& p1,
                              const CDBPoint& p2, std::vector<CDBGlyphPoint>& out);
// The outline copied to out with an on-curve point inserted, or an existing one
// marked, at each crossing; the crossing points carry kPointSelected.
void InsertCrossingPoints(double x1, double y1, double x2, double y2, const std::vector<CGlyphPoint>& in,
                          const KvSnapWindow& snap, std::vector<CGlyphPoint>& out);
// Splits the contour holding on-curve points a < b into two contours that share the
// edge a–b; false when a and b are not in one contour.
bool SplitContourAt(const std::vector<CGlyphPoint>& in, std::vector<CGlyphPoint>& out, int a, int b);
// Joins the contours of a < b into one, bridged by a slit of zero width along a–b;
// false when they are one contour.
bool JoinContoursAt(const std::vector<CGlyphPoint>& in, std::vector<CGlyphPoint>& out, int a, int b);
// The shared driver: true when the points were changed.
bool CutOrJoinAlongLine(bool knife, double x1, double y1, double x2, double y2, std::vector<CGlyphPoint>& points,
                        const KvSnapWindow& snap);
inline bool KnifeCut(int x1, int y1, int x2, int y2, std::vector<CGlyphPoint>& points, const KvSnapWindow& snap)
{
    return CutOrJoinAlongLine(true, x1, y1, x2, y2, points, snap);
}
inline bool GlueContours(int x1, int y1, int x2, int y2, std::vector<CGlyphPoint>& points, const KvSnapWindow& snap)
{
    return CutOrJoinAlongLine(false, x1, y1, x2, y2, points, snap);
}
