#pragma once
// KvFreehandTool: what the freehand tools share (pencils, eraser, lasso, cut select,
// knife, glue, zoom, scroll): the press that drops a floating piece and the selection,
// the stroke drawn on the overlay while the pointer moves, and the continuation rule.
//
// The geometry behind them is plain code beside the view: the stroke fit and the
// thick-stroke outline (geometry/pencilfit.h), the lasso cut (geometry/lassocut.h),
// the knife and the glue (geometry/knifeglue.h) and the opening of a contour
// (geometry/contouropen.h). The tools turn the mouse into their input and their result
// into one undo step.

#include "editview/edittool.h"

class KvFreehandTool : public KvEditTool {
public:
    void Press(const KvToolEvent& event) final;
    // The tool's release, when the view holds the capture.
    void Release(const KvToolEvent& event) final;

protected:
    using KvEditTool::KvEditTool;

    virtual void FreehandPress(const KvToolEvent& event) = 0;
    virtual void FreehandRelease(const KvToolEvent& event) = 0;

    // The press of the drawing tools: the gesture starts at the snapped point, a
    // floating piece is dropped, and a press without Shift or Ctrl off the selection
    // clears it. Returns the point under the pointer.
    int CommonPress(const KvToolEvent& event);
    // The point of the glyph under a logical point (-1: none).
    int HitTestPoint(QPoint logical) const;
    // One segment of a stroke or lasso (logical points), inverted on the overlay and
    // shown at once.
    void DrawStrokeSegment(QPoint from, QPoint to);
    // Whether the tool ends after this use (the continuation rule).
    bool EndsByContinuation() const;
    // The tool's one use is over: by the continuation rule, back to the select tool.
    void ApplyContinuation();

    QPoint m_anchor;    // start of the gesture
    QPoint m_current;   // last position of the gesture

private:
    bool m_overlayReady = false;   // the overlay holds the picture the stroke is drawn on
};
