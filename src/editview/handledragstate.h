#pragma once
// The mouse state of the drags of selection-box handles, guide lines and metric
// lines, kept in the view's mouse state between a press and its release.
//
// Only one of the three drags runs at a time: a handle drag (handle != 0), a guide
// drag (one or both guide flags) or a metric-line drag (metric != None). The
// drawing side reads the dragged guides and the left-line preview from here.

#include "document/chardata.h"
#include "document/guideline.h"

#include <QPoint>

#include <cstdint>

// The metric line being dragged.
enum class KvMetricLine { None, Advance, Left, Centre, Top, Bottom };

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

    bool IsGuideDrag() const { return vertGuideDrag || horzGuideDrag; }
};
