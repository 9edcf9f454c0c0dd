#pragma once
// KvShapeTool: what the point and shape tools share (points, rectangles, ellipses,
// lines, polygons, insertion, guide lines, measuring): the press that drops a floating
// piece and the selection, the end of a tool used once, and the drag between a press
// and its release.
//
// The contour being drawn is always the last one of the glyph: it runs from the last
// point with the start flag to the end of the array, and the contour-closed flag of
// the character says whether one is open. Points and shapes are edits (one undo step
// each, as each tool commits them); guide lines and measuring touch no outline.

#include "editview/edittool.h"

class KvShapeTool : public KvEditTool {
public:
    // A gesture that no release of this tool handles simply ends.
    void Release(const KvToolEvent& event) override;

    // The gesture's start and last position (font units).
    QPoint Anchor() const { return m_anchor; }
    QPoint Current() const { return m_current; }

protected:
    using KvEditTool::KvEditTool;

    // What every point and shape tool does first: the gesture starts at the snapped
    // point, a floating piece is dropped (it belongs to the select tool), and a press
    // without Shift or Ctrl clears the selection. Returns the point under the pointer.
    int CommonPress(const KvToolEvent& event);
    // The point of the glyph under a logical point (-1: none).
    int HitTestPoint(QPoint logical) const;
    // A tool used once: by the continuation rule it ends (to the select tool, or for
    // the guide-line and measure tools to the tool they were entered from).
    void ToolEnds(bool toPreviousTool);
    // Ends the drag: the capture goes back.
    void EndDrag();

    QPoint m_anchor;
    QPoint m_current;
    // The capture belongs to this tool's drag (for the polygon, until it is completed).
    bool m_dragging = false;
};
