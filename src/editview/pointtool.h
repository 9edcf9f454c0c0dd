#pragma once
// KvPointTool: what the tools that draw a contour point by point share (on-curve and
// off-curve points, lines, polygons): the second press of a double click adds nothing,
// a press on the start point of the contour being drawn completes it, and so does a
// double click.

#include "editview/shapetool.h"

class KvPointTool : public KvShapeTool {
public:
    void Press(const KvToolEvent& event) final;
    void DoubleClick(const KvToolEvent& event) override;

    // Completes the contour being drawn (the last one) when it is open and has at
    // least three points: end flag, contour closed, the tool ends, one undo step.
    // False when there was nothing to complete.
    bool CompleteDrawnContour();

protected:
    using KvShapeTool::KvShapeTool;

    // The press after the common steps; hit is the point under the pointer.
    virtual void PointPress(const KvToolEvent& event, int hit) = 0;
    // A press on the start point of the contour being drawn completes it.
    bool PressCompletesContour(int hit);
    // Appends a point to the contour being drawn (starting one when none is open);
    // with Shift a point after the first follows one of the eight directions from the
    // last point of the glyph.
    void AddDrawnPoint(QPoint at, Qt::KeyboardModifiers modifiers, bool onCurve);
    // The rubber line from the anchor to the pointer (Shift: eight directions).
    void ShowRubberLine(const KvToolEvent& event);
};
