#pragma once
// The measuring geometry of the edit view, without a widget: where a guide line is
// measured (its span inside the advance box), where a line crosses the outline, the
// ordered list of ends and crossings along a measured line with the distance labels
// between them, the label texts, and the layout of the four dimensions of the glyph's
// bounding box (side bearings and distances to the top and bottom references).
//
// Font-unit values are doubles; logical positions are device pixels with y upward,
// round(v·z) half away from zero.

#include "geometry/dbpoint.h"
#include "geometry/glyphpoint.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <vector>

// Two values closer than this count as equal in the measuring rules (whole-number
// labels, parallel guides, coinciding span ends).
inline constexpr double kMeasureEpsilon = 1e-11;
// Consecutive entries closer than this (font units) get no distance label.
inline constexpr double kMinLabelledDistance = 0.05;
// How far the crossing line of a guide reaches beyond its span, each way (font units).
inline constexpr double kGuideCrossingReach = 10000.0;

// A distance as its label shows it: "%d" of the rounded value when the value is a
// whole number (within kMeasureEpsilon), else "%.1f".
[[nodiscard]] QString FormatMeasureDistance(double distance);
// The angle label of the measure tool: "　%d°" or "　%.1f°" by the same rule.
[[nodiscard]] QString FormatMeasureAngle(double degrees);
// The start-coordinate label of the measure tool: "(%d,%d)", each rounded.
[[nodiscard]] QString FormatMeasureStart(const CDBPoint& p);

// The part of a guide line that its dimensions measure, in font units.
struct KvGuideSpan {
    CDBPoint p1;
    CDBPoint p2;
};

// A horizontal guide (offset: its y at x = 0; angle in degrees) across the advance
// width aw, cut to the band between the descent line (−descent) and the ascent line
// where it leaves that band inside the advance width.
[[nodiscard]] KvGuideSpan HorizontalGuideSpan(double offset, double angleDegrees, double aw, double ascent,
                                              double descent);
// A vertical guide (offset: its x at y = 0) from the ascent line to the descent line,
// cut to the advance width where it leaves 0 … aw between them.
[[nodiscard]] KvGuideSpan VerticalGuideSpan(double offset, double angleDegrees, double aw, double ascent,
                                            double descent);

// The stretch of the line cross = offset + slope · along that lies in the box
// alongLo … alongHi by crossLo … crossHi (either order), as its first and last
// `along` values: false when the line misses the box or a value is not finite. A
// guide's drawing takes its ends from here, so a steep or far guide never hands the
// canvas a number larger than the box.
[[nodiscard]] bool GuideStretchInBox(double offset, double slope, double alongLo, double alongHi, double crossLo,
                                     double crossHi, double& from, double& to);

// Every crossing of the line (x1, y1)–(x2, y2) with the outline's segments, in segment
// order: straight segments with their ends included, curves through 100 chords (a
// chord's end belongs to the next chord). A curve is only flattened when the line
// meets its control triangle. The last point of an open contour ends the walk.
[[nodiscard]] std::vector<CDBPoint> CollectLineCrossings(int x1, int y1, int x2, int y2,
                                                         const std::vector<CGlyphPoint>& points);

// The entries of a measured line from P1 to P2 in order along it: the crossings with
// the outline and the ends. With extend, the crossings are those of the line reaching
// kGuideCrossingReach beyond P1 both ways, and an end is listed only when it lies at
// or beyond every crossing on its side (along the line's dominant axis); without
// extend (or with no crossing) both ends are always listed. The list runs from P1's
// side to P2's side.
[[nodiscard]] std::vector<CDBPoint> MeasurementPoints(const CDBPoint& p1, const CDBPoint& p2,
                                                      const std::vector<CGlyphPoint>& points, bool extend);

// One distance label between two consecutive entries.
struct KvMeasureLabel {
    size_t after = 0;    // between entries after and after + 1
    CDBPoint middle;     // font units
    double distance = 0;
    QString text;
};

// The labels between consecutive entries at least kMinLabelledDistance apart.
[[nodiscard]] std::vector<KvMeasureLabel> MeasurementLabels(const std::vector<CDBPoint>& entries);

// The angle of P1 → P2 in degrees (atan2, −180 … 180).
[[nodiscard]] double MeasureAngleDegrees(const CDBPoint& p1, const CDBPoint& p2);

// --- The glyph's bounding box with its four dimensions ---

// What the layout needs besides the glyph: zoom, the visible range in whole font
// units, the references and the screen-scaled sizes (pixels).
struct KvBoxDimensionInput {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;   // the outline's bounds, font units
    double advanceWidth = 0;
    double topReference = 0;      // the ascent, or the vertical top line
    double bottomReference = 0;   // −descent, or minus the vertical bottom line
    double zoom = 1;
    int visLeft = 0, visBottom = 0, visRight = 0, visTop = 0;   // font units
    int arrowHead = 4;     // a: arrow heads, and how far inside the ends the arrows start
    int marginX = 4;       // px: label box margin left and right of the text
    int marginY = 2;       // py: above and below
    int gap = 4;           // g: distance of an outside label from the line's end
};

// One dimension line with its label (logical coordinates).
struct KvBoxDimension {
    enum Kind { LeftBearing, RightBearing, TopDistance, BottomDistance };
    Kind kind = LeftBearing;
    QPoint from, to;                       // the dimension line
    std::array<QPoint, 2> arrowStart;      // arrow towards `from`, arrow towards `to`
    double value = 0;                      // signed: negative when the outline passes the reference
    QString text;                          // |value|, FormatMeasureDistance
    bool negative = false;                 // drawn on the red label brush
    QPoint labelCentre;
    // The label's box around its centre: the text extent plus the margins (y up).
    int boxLeft = 0, boxBottom = 0, boxRight = 0, boxTop = 0;
};

// The dimensions of the box that lie (with their glyph edge) inside the visible
// range, in the order left, right, top, bottom. textSize gives the extent of a label
// text in the label font.
[[nodiscard]] std::vector<KvBoxDimension>
LayoutBoxDimensions(const KvBoxDimensionInput& in, const std::function<QSize(const QString&)>& textSize);
