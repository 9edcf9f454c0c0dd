#pragma once
// What lies under the pointer in the edit view: a point of an outline, a segment of
// it, a guide line, a metric line, a ruler marker or a handle of the selection box.
// Plain: the view builds a tester from its zoom and screen resolution and asks it on
// every mouse move, so it allocates nothing per question beyond one curve's chords.
//
// Positions are logical points (one unit per device pixel, y up, font point (x, y) at
// (round(x·zoom), round(y·zoom))) unless a function says device point. Tolerances in
// pixels are given at 96 dpi and scaled with the resolution.
//
// Segments follow the TrueType contour rules: between two on-curve points a line, an
// off-curve point the control of a quadratic whose ends are the neighbouring on-curve
// points or the midpoints towards neighbouring off-curve points, the last point
// joining the first. A contour whose first point is off-curve starts at its implied
// point (its last point when that is on-curve, else the midpoint of the last and the
// first), so a segment is never joined to the previous contour. A contour without an
// end point (still being drawn) has no closing segment.

#include "geometry/glyphpoint.h"

#include <QPoint>

#include <cstdint>
#include <optional>
#include <vector>

class CGuideLine;
class CViewData;

// Cursor ids the hover and handle tests choose.
inline constexpr int kCursorArrow = 387;
inline constexpr int kCursorMove = 146;
inline constexpr int kCursorOverPoint = 359;
inline constexpr int kCursorTransformCentre = 216;
inline constexpr int kCursorSizeNwse = 388;   // top-left or bottom-right corner
inline constexpr int kCursorSizeNesw = 389;   // bottom-left or top-right corner
inline constexpr int kCursorSizeWe = 390;     // left or right middle
inline constexpr int kCursorSizeNs = 391;     // bottom or top middle
inline constexpr int kCursorRotate = 215;
inline constexpr int kCursorSkewHorizontal = 214;   // handles above and below the box
inline constexpr int kCursorSkewVertical = 213;     // handles left and right of the box

// Segment tolerances the tools pass (pixels at 96 dpi).
inline constexpr double kGlyphSegmentTolerance = 3.0;
inline constexpr double kDragCopySegmentTolerance = 6.0;
inline constexpr double kWideSegmentTolerance = 10.0;

// A segment under the pointer.
struct KvSegmentHit {
    int segment = -1;      // index of the segment's first point (the point before a curve's control)
    int endHalf = 0;       // for a curve: 1 when the pointer lies on the side of its end
    double position = 0;   // 0 at the segment's start, 1 at its end
};

// A logical rectangle: the visible client area (y up, so top > bottom).
struct KvLogicalRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class KvHitTester {
public:
    // zoom: device pixels per font unit (> 0); dpi: the screen's resolution.
    explicit KvHitTester(double zoom, int dpiX = 96, int dpiY = 96);

    double Zoom() const { return m_zoom; }

    // --- Points: -1 when none ---
    // The point whose box (tx, ty pixels either side) holds pt; of several, the one of
    // highest index, except that the start of the last contour is taken at once.
    int HitTestPoint(const std::vector<CGlyphPoint>& points, QPoint pt, int tx, int ty) const;
    // The first on-curve (selected) point whose box holds pt.
    int HitTestOnCurvePoint(const std::vector<CGlyphPoint>& points, QPoint pt, int tx, int ty) const;
    int HitTestSelectedPoint(const std::vector<CGlyphPoint>& points, QPoint pt, int tx, int ty) const;

    // --- Segments ---
    // The first segment within tolerance (pixels at 96 dpi, truncated to whole pixels)
    // of pt. Whole contours whose enlarged box misses pt are skipped unflattened.
    std::optional<KvSegmentHit> HitTestOutlineSegment(const std::vector<CGlyphPoint>& points, double tolerance,
                                                      QPoint pt) const;
    // The same over the segments whose points are all selected.
    std::optional<KvSegmentHit> HitTestSelectedSegment(const std::vector<CGlyphPoint>& points, double tolerance,
                                                       QPoint pt) const;
    // Whether pt lies in the band around the segment (font units): the tolerance either
    // side, 2 pixels beyond each end. A zero-length segment gives a band 2 pixels left
    // and right and the tolerance above and below its point.
    bool IsNearLine(QPoint pt, double x1, double y1, double x2, double y2, double tolerance) const;

    // --- Guide lines: index of the first guide whose band holds pt, -1 if none ---
    int HitTestVerticalGuide(const std::vector<CGuideLine>& guides, QPoint pt, const KvLogicalRect& client) const;
    int HitTestHorizontalGuide(const std::vector<CGuideLine>& guides, QPoint pt, const KvLogicalRect& client) const;

    // --- Metric lines: the line at fontValue lies within 1 pixel of the coordinate ---
    bool IsOnVerticalMetricLine(int32_t fontValue, int logicalX) const;
    bool IsOnHorizontalMetricLine(int32_t fontValue, int logicalY) const;

    // --- Ruler markers, in device points: markerDevice is the marker's device x (on
    // the horizontal ruler) or y (on the vertical ruler) ---
    bool HitTestHorizontalRulerMarker(QPoint device, int markerDeviceX) const;
    bool HitTestVerticalRulerMarker(QPoint device, int markerDeviceY) const;

    int ScaleX(int px) const;
    int ScaleY(int px) const;

    struct Pt3 {   // a point of a segment, font units
        double x;
        double y;
    };

private:
    bool NearCurveBox(const Pt3& a, const Pt3& c, const Pt3& e, double tolerance, QPoint pt) const;
    std::optional<KvSegmentHit> WalkSegments(const std::vector<CGlyphPoint>& points, double tolerance, QPoint pt,
                                             bool selectedOnly) const;
    bool PtInContourBox(const std::vector<CGlyphPoint>& points, int s, int e, double tolerance, QPoint pt) const;

    double m_zoom;
    int m_dpiX;
    int m_dpiY;
};

// The screen-scaled sizes of the selection-box handles (pixels at the screen's
// resolution).
struct KvHandleSizes {
    int pointTolX = 3, pointTolY = 3;
    int markerTolX = 4, markerTolY = 4;
    int halfX = 4, halfY = 4;       // half-size of a resize handle
    int offsetX = 10, offsetY = 10; // distance of the resize handles from the box
    int distX = 32, distY = 32;     // distance of the rotate and skew handles
    int iconW = 32, iconH = 32;
};

struct KvHandleHit {
    int cursorId = kCursorArrow;
    int handle = 0;   // 1..8 for a resize handle (1 top-left, clockwise), else 0
};

// The handle of the view's selection box under pt: the transform centre and the
// rotate and skew handles only in rotate mode, then the eight resize handles, then
// the move area (inside the box, or on a selected segment when clicks inside the box
// do not select it), then a selected point.
KvHandleHit HitTestSelectionHandles(const KvHitTester& tester, const CViewData& view, QPoint pt, bool rotateMode,
                                    const KvHandleSizes& sizes, bool clickInsideBoxMoves);

// x from left to left + w − 1 (exclusive) and y from top − h + 1 to top (exclusive):
// the box hangs down from top in y-up coordinates.
bool PtInIconBox(int left, int top, int width, int height, QPoint pt);
// The square of half-size (halfX, halfY) round (hx, hy), right and top edges excluded.
bool PtInHandle(int hx, int hy, int halfX, int halfY, QPoint pt);
