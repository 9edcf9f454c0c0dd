/*
 * Implements the tools' abstract context on top of a single view reference. The context holds no
 * state of its own: capture, cursor, target point, guides and zoom history live in the view, so
 * what one tool sets through it is there for the next.
 */
#pragma once
// KvViewToolContext: the edit view's side of KvEditToolContext, what its tools may ask
// of it. It lives beside the view (a friend of it) so that the view's own header keeps
// to the view.

#include "editview/edittoolcontext.h"

// A forward declaration is enough because only a reference is held here; the members are reached
// in the .cpp file.
class CKanvelView;

class KvViewToolContext final : public KvEditToolContext {
public:
    explicit KvViewToolContext(CKanvelView& view) : m_view(view) {}

    // The const covers only the context itself: the document, like the view data, comes back open
    // to change.
    CKanvelDoc& Document() const override;
    CViewData& ViewData() const override;

    // This is the live mapping, not a copy. ZoomTo changes it in place, so whatever is needed at
    // the old zoom must be read before that call.
    const KvViewMapping& Mapping() const override;
    double Zoom() const override;
    KvHitTester HitTester() const override;
    KvHandleSizes HandleSizes() const override;
    QSize ScreenDpi() const override;
    QSize ClientSize() const override;
    KvLogicalRect ClientLogicalRect() const override;
    QSize RulerSize() const override;

    bool RulersShown() const override;
    bool GridShown() const override;
    bool GuidesShown() const override;
    bool BoundingBoxShown() const override;
    bool ToolContinues() const override;

    std::vector<CGuideLine>& VerticalGuides() override;
    std::vector<CGuideLine>& HorizontalGuides() override;

    void TakeCapture() override;
    void ReleaseCapture() override;
    bool HasCapture() const override;

    void CommitEdit() override;
    void CommitSelectionChange() override;
    void PushUndoSnapshot() override;
    void RefreshPointTable() override;

    void Repaint() override;
    void RepaintPointMarker(QPoint fontPoint) override;
    void RepaintLastCurveRun() override;
    bool RefreshOverlay() override;
    // Does not renew the overlay itself: a second call without RefreshOverlay in between draws on
    // top of what the first one left.
    void DrawOnOverlay(const std::function<void(KvCanvas&)>& draw, Clip clip) override;
    void DrawMeasurement(KvCanvas& canvas, QPoint from, QPoint to, const std::vector<CGlyphPoint>& outline) override;

    void UpdateCursor() override;
    void SetCursor(int cursorId) override;
    int HoverCursorId() const override;
    void SetHoverCursorId(int cursorId) override;
    void ShowCursorPosition(QPoint fontPoint) override;

    int TargetPoint() const override;
    void SetTargetPoint(int index) override;
    void SetTargetGuides(int vertical, int horizontal) override;

    void StartPan(QPoint device) override;
    void PanTo(QPoint device) override;
    void ZoomTo(double zoom, QPoint scroll) override;
    std::vector<double>& ZoomHistory() override;

    std::optional<QSize> AskShapeSize(KvShapeKind shape, QSize initial) override;
    void EditGuideProperties() override;
    void EditTransformCentre() override;
    void EditTargetPointNumerically() override;
    QWidget* Window() const override;

    uint32_t Ticks() const override;
    bool IsSecondPressOfDoubleClick(QPoint logical) override;
    void ForwardPress(const KvToolEvent& event) override;

private:
    // The view must outlive the context, which cannot be pointed at another view later.
    CKanvelView& m_view;
};
