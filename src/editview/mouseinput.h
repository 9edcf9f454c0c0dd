#pragma once
// The rules every mouse tool of the edit view shares, as plain functions, and the
// mouse state the view keeps between a press and its release.
//
// A pointer position becomes font units by dividing the logical point by the zoom and
// rounding half away from zero; the grid snap and the ±20000 edit range apply after.
// A gesture runs from the press that takes the capture to the release that gives it
// back; when the capture is lost before the release (the window loses the focus or
// is hidden), the gesture ends as a release at the last position would, so a drag is
// committed once and never left half done.

#include "document/chardata.h"
#include "editview/freehandstate.h"
#include "editview/handledragstate.h"
#include "editview/shapetoolstate.h"

#include <QPoint>
#include <qnamespace.h>

#include <cstdint>
#include <vector>

// Within this many milliseconds after a double click, a press is a triple click.
inline constexpr uint32_t kTripleClickMs = 500;

// The families of tools that handle the pointer (see ToolFamilyOf).
enum class KvToolFamily { None, Select, Shape, Freehand };

namespace KvMouseInput {

// Snaps each coordinate to the grid of step gridSize (read as unsigned; 0 and 1 leave
// the point as it is): v + g/2 (v − g/2 + 1 when negative), truncated to a multiple
// of g.
QPoint SnapToGrid(int32_t gridSize, QPoint fontPoint);
// Each coordinate clamped into the edit range (−20000 … 20000).
QPoint ClampToEditRange(QPoint fontPoint);
// Whether a press at tick now is the third click after the double click at tick
// lastDoubleClick (unsigned difference, so a tick counter that wraps still works).
bool IsTripleClick(uint32_t now, uint32_t lastDoubleClick);
// The tool-continuation rule after a tool's one use: back to the select tool when the
// setting and the repeat flag agree, else the tool stays.
void ApplyToolContinuation(CCharData& character, bool paletteToolContinue);
// Which family of tools handles the pointer in a tool mode: the select family (select
// and rotate/skew, with the handle, guide and metric drags), the point and shape tools
// (points, shapes, lines, alignment, insertion, guide line, measure) or the freehand
// family (pencils, eraser, zoom, scroll, lasso, cut select, knife, glue). A stored
// mode outside the numbering belongs to none: its presses do nothing.
KvToolFamily ToolFamilyOf(int32_t toolMode);

} // namespace KvMouseInput

// One pointer position as every handler sees it.
struct KvPointerPos {
    QPoint logical;     // device → logical (y up, scroll applied)
    QPoint font;        // logical / zoom, rounded
    QPoint snapped;     // font, snapped to the grid when snapping is on
};

// What the select tool is doing between a press and its release.
enum class KvSelectGesture {
    None,
    PointDrag,       // a point (or the selection through it) follows the pointer
    BoxMove,         // the selected points move with the pointer (press inside the box)
    FloatingDrag,    // the floating copy follows the pointer
    CurveDrag,       // a segment is bent (or, click-only, selected on release)
    RubberBand,      // a band selects on release
    Pan,             // middle-button panning
};

struct KvMouseState {
    bool capture = false;            // the view holds the capture for a gesture it started
    KvSelectGesture gesture = KvSelectGesture::None;
    QPoint downLogical;              // logical point of the last left press
    QPoint downFont;                 // unsnapped font point of the last left press
    QPoint anchor;                   // start of the gesture
    QPoint current;                  // last position of the gesture
    QPoint dragReference;            // position already applied to the dragged points
    QPoint lastFont;                 // last unsnapped font point seen (clamped)
    QPoint lastSnapped;              // last snapped font point seen
    bool moved = false;              // the dragged points changed since the press
    // Curve drag.
    bool clickOnly = false;
    bool curveChanged = false;
    int segment = -1;
    int segmentSide = 0;
    double segmentT = 0;
    std::vector<CGlyphPoint> curveReference;
    // Rubber band: the corner drawn last (to erase it before drawing the next).
    bool bandShown = false;
    QPoint bandCorner;
    // Middle-button pan.
    QPoint panScrollStart;
    // The last pointer event: a lost capture ends the gesture there.
    QPoint lastDevice;
    Qt::KeyboardModifiers lastModifiers;
    // Triple click.
    uint32_t lastDoubleClickTick = 0;
    bool doubleClickSeen = false;

    // What each tool family keeps between a press and its release.
    KvHandleDragState drag;         // selection-box handles, guide and metric lines
    KvShapeToolState shape;         // point and shape tools
    KvFreehandState freehand;       // pencils, eraser, lasso, knife, glue, zoom, scroll
};
