#pragma once
// KvSelectTool: the select tool (tool mode 0). Clicks select points, curves and
// contours, a band selects what it covers, drags move points and bend curves, and
// double clicks act on points and contours; before all that, the selection box's
// handles, the rulers, the metric lines and the guides start their own drags
// (KvHandleDrag). The rotate and skew tool is this tool with the box's rotate, skew
// and centre handles (KvRotateSkewTool); which form a press takes follows the
// character's tool mode, which a press may change as it goes.

#include "editview/edittool.h"
#include "editview/handledrag.h"

#include <vector>

struct KvBand;

// What the select tool is doing between a press and its release.
enum class KvSelectGesture {
    None,
    PointDrag,       // a point (or the selection through it) follows the pointer
    BoxMove,         // the selected points move with the pointer (press inside the box)
    FloatingDrag,    // the floating copy follows the pointer
    CurveDrag,       // a segment is bent (or, click-only, selected on release)
    RubberBand,      // a band selects on release
};

class KvSelectTool : public KvEditTool {
public:
    explicit KvSelectTool(KvEditToolContext& context) : KvSelectTool(context, kToolSelect) {}

    void Press(const KvToolEvent& event) override;
    void Move(const KvToolEvent& event) override;
    void Hover(const KvToolEvent& event) override;
    void Release(const KvToolEvent& event) override;
    void DoubleClick(const KvToolEvent& event) override;
    // The cursor of what lies under the pointer (the hover test's choice).
    int CursorId() const override;
    void CaptureLost(const KvToolEvent& last) override;
    KvToolFeedback Feedback() const override;

    KvSelectGesture Gesture() const { return m_gesture; }
    const KvHandleDragState& DragState() const { return m_drags.State(); }
    KvHandleDragState& DragState() { return m_drags.State(); }

    static void DrawIcon(KvIconPen& pen);

protected:
    KvSelectTool(KvEditToolContext& context, int32_t mode);

private:
    void ShowRubberBand(QPoint corner);
    void ShowPointCrosshair(QPoint fontPoint);
    bool SelectFromBand(bool (*select)(std::vector<CGlyphPoint>&, const KvBand&));
    void SelectContourOfPoint(int index);
    void SelectCurveAroundPoint(int index);
    void ToggleTargetPointOnCurve();
    int HitTestFloatingPoint(QPoint logical) const;
    bool HitTestFloatingSegment(QPoint logical) const;
    // The point tolerance widened by one screen pixel (a press and the hover test).
    int HitTestPointWidened(QPoint logical) const;
    bool IsRotateForm() const;

    KvHandleDrag m_drags;
    KvSelectGesture m_gesture = KvSelectGesture::None;
    QPoint m_anchor;                 // start of the gesture
    QPoint m_dragReference;          // position already applied to the dragged points
    bool m_moved = false;            // the dragged points changed since the press
    // The outline as the drag found it (the picture shows it as a ghost).
    std::vector<CGlyphPoint> m_dragStartOutline;
    // The floating copy replaces the points it came from (a drag without Ctrl).
    bool m_floatingReplaces = false;
    // Curve drag.
    bool m_clickOnly = false;
    bool m_curveChanged = false;
    int m_segment = -1;
    int m_segmentSide = 0;
    double m_segmentT = 0;
    std::vector<CGlyphPoint> m_curveReference;
    // A lost capture is ending the gesture.
    bool m_lost = false;
    // The pressed or dragged point the rulers mark, while fewer than two are selected.
    std::optional<QPoint> m_rulerMarkers;
};
