#pragma once
// KvHandleDrag: the drags the select and rotate/skew tools start before their point,
// curve and band gestures: the selection box's handles (move, scale, rotate, skew,
// transform centre), guide lines (existing ones, and new ones pulled out of a ruler)
// and the glyph's metric lines (advance width, left edge, vertical centre, top and
// bottom). Only one of the three runs at a time: a handle drag (handle != 0), a guide
// drag (one or both guide flags) or a metric-line drag (metric != None).
//
// Also the geometry of a scale drag on the selection box, as a plain function: which
// edges move with the pointer, which stay, and the ratios the selection is scaled by.

#include "document/chardata.h"
#include "document/guideline.h"
#include "editview/hittest.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <vector>

class KvEditToolContext;
struct KvToolEvent;

// A box in font units, y up: left ≤ right, bottom ≤ top.
struct KvScaleBox {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;
};

struct KvScaleDrag {
    bool valid = false;              // false: the box would turn inside out; nothing changes
    KvScaleBox box;                  // the box after the drag
    int32_t fixedX = 0, fixedY = 0;  // the point that stays where it is
    int32_t numX = 1, denX = 1;      // horizontal ratio (1 / 1 when the width keeps)
    int32_t numY = 1, denY = 1;      // vertical ratio
};

// The box of a scale handle (1 top-left, 2 top, 3 top-right, 4 right, 5 bottom-right,
// 6 bottom, 7 bottom-left, 8 left) dragged by delta font units. Without aboutCentre
// the edges opposite the dragged ones stay and a dragged edge may not reach them; with
// it the box scales about its centre (integer halves) and a dragged edge may not reach
// the centre. keepRatio on a corner scales both ways by the larger of the two ratios.
KvScaleDrag ScaleBoxForHandle(const KvScaleBox& box, int handle, QPoint delta, bool keepRatio, bool aboutCentre);

// The metric line being dragged.
enum class KvMetricLine { None, Advance, Left, Centre, Top, Bottom };

// What the drags keep between a press and its release; the picture shows the dragged
// guides and the left line's preview from here.
struct KvHandleDragState {
    // --- Selection-box handle drag ---
    int handle = 0;                  // the handle's cursor id while a handle is dragged, else 0
    int boxHandle = 0;               // 1..8 for a scale handle (1 top-left, clockwise)
    QPoint handleAnchor;             // snapped font point of the press
    int32_t boxLeft = 0, boxBottom = 0, boxRight = 0, boxTop = 0;   // the box at the press
    QPoint anchorPoint;              // (left, bottom) of the box as last drawn
    QPoint currentPoint;             // (right, top) of the box as last drawn
    CCharData charCopy;              // the character when the drag began
    QPoint centreAtStart;            // transform centre when the drag began
    QPoint strokeWidth{-1, -1};      // (-1, -1): not estimated yet
    bool moved = false;              // a move reached the drag

    // --- Ctrl-click toggles (disarmed by the next press) ---
    int selectToggle = -1;           // a curve to select when the click ends unmoved
    int unselectToggle = -1;         // a curve to unselect likewise

    // --- Guide-line drags ---
    bool vertGuideDrag = false;
    bool horzGuideDrag = false;
    CGuideLine draggedVertGuide;
    CGuideLine draggedHorzGuide;
    // Where each dragged guide came from, so a lost gesture can put it back: its index
    // in its array and its values there (-1: pulled out of a ruler).
    int vertGuideOrigin = -1;
    int horzGuideOrigin = -1;
    CGuideLine vertGuideBefore;
    CGuideLine horzGuideBefore;

    // --- Metric-line drags ---
    KvMetricLine metric = KvMetricLine::None;
    int16_t leftLinePreview = 0;     // the left line's position while it is dragged

    // The press that began the drag (logical point, unsnapped font point).
    QPoint downLogical;
    QPoint downFont;

    bool IsGuideDrag() const { return vertGuideDrag || horzGuideDrag; }
};

class KvHandleDrag {
public:
    // dragStartOutline: where the select tool keeps the outline its drags began with.
    KvHandleDrag(KvEditToolContext& context, std::vector<CGlyphPoint>& dragStartOutline);

    // A press on a handle of a valid selection box (or a Ctrl-click toggle): true when
    // the press started a drag or ended here.
    bool Press(const KvToolEvent& event);
    // A press on a ruler, a metric line (with Shift) or a guide: true when it started
    // a drag.
    bool GuideOrMetricPress(const KvToolEvent& event);
    // True when the move or release belonged to a drag. lost: the capture went before
    // the release (a guide taken from its array goes back, a new one is not made).
    bool Move(const KvToolEvent& event);
    bool Release(const KvToolEvent& event, bool lost);

    // The handle under a logical point (rotate form: the rotate, skew and centre
    // handles too), with the select tools' tolerances.
    KvHandleHit HitTest(QPoint logical, bool rotateForm) const;

    const KvHandleDragState& State() const { return m_state; }
    KvHandleDragState& State() { return m_state; }

private:
    void StartNewGuide(bool vertical, QPoint fontPoint);
    void HandleMove(const KvToolEvent& event);
    void MetricLineMove(QPoint fontPoint);
    void ShowDragBox(const std::array<QPoint, 4>& corners);
    void HandleRelease(const KvToolEvent& event);
    void GuideRelease(const KvToolEvent& event, bool lost);
    void MetricLineRelease(QPoint fontPoint);
    void SelectCurveAround(int index, bool select);
    // The advance, centre, top and bottom markers on the rulers (device points).
    bool HitTestAdvanceMarker(QPoint device) const;
    bool HitTestVerticalCentreMarker(QPoint device) const;
    bool HitTestVerticalTopMarker(QPoint device) const;
    bool HitTestVerticalBottomMarker(QPoint device) const;

    KvEditToolContext& m_context;
    std::vector<CGlyphPoint>& m_dragStartOutline;
    KvHandleDragState m_state;
};
