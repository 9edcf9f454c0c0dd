/*
 * Carries the state handling that the point and shape tools have in common, from the press to the
 * end of the tool. CommonPress() records the anchor, tidies the selection and reports the point
 * hit; it takes no capture and leaves m_dragging alone. Release() acts only while both are held,
 * and EndDrag() gives both up together.
 */
#include "editview/shapetool.h"

#include "editview/edittoolcontext.h"
#include "editview/selectionops.h"

#include <cmath>

namespace {

int ScaleTo(int v, int dpi) { return int(std::lround(double(v) * dpi / 96)); }

} // namespace

int KvShapeTool::HitTestPoint(QPoint logical) const
{
    const KvHandleSizes sizes = Context().HandleSizes();
    return Context().HitTester().HitTestPoint(Context().Char().m_arrPoints, logical, sizes.pointTolX,
                                              sizes.pointTolY);
}

int KvShapeTool::CommonPress(const KvToolEvent& event)
{
    KvEditToolContext& ctx = Context();
    CViewData& view = ctx.ViewData();
    std::vector<CGlyphPoint>& points = view.m_charData.m_arrPoints;
    m_anchor = m_current = event.pos.snapped;
    bool redraw = false;
    int hit = -1;
    // When a floating piece is dropped, no hit test runs and the press returns -1 even over a
    // point.
    if (!view.m_arrDragPoints.empty()) {
        view.m_arrDragPoints.clear();
        view.m_arrPreDragPoints.clear();
        ctx.Repaint();
        redraw = true;
    } else {
        hit = HitTestPoint(event.pos.logical);
        if (hit < 0) {
            const KvHandleSizes sizes = ctx.HandleSizes();
            const QSize dpi = ctx.ScreenDpi();
            // The second try widens the tolerance by one pixel at 96 dpi, scaled to the screen: 2
            // pixels at 144 dpi.
            hit = ctx.HitTester().HitTestPoint(points, event.pos.logical, sizes.pointTolX + ScaleTo(1, dpi.width()),
                                               sizes.pointTolY + ScaleTo(1, dpi.height()));
        }
    }
    if (!event.Shift() && !event.Ctrl()) {
        if (KvSelectionOps::HasSelectedPoints(points)) {
            ctx.Selection().ClearPointSelection();
            ctx.Repaint();
            redraw = true;
        }
        view.m_bSelBoxValid = 0;
    }
    // Dropping the piece and clearing the selection share one commit.
    if (redraw)
        ctx.CommitSelectionChange();
    return hit;
}

void KvShapeTool::ToolEnds(bool toPreviousTool)
{
    CCharData& chr = Context().Char();
    // The tool ends when both settings agree and stays when just one is set, so the repeat flag
    // inverts the general setting.
    if (Context().ToolContinues() == (chr.m_bToolRepeat != 0)) {
        if (toPreviousTool)
            chr.m_nToolMode = chr.m_nPrevToolMode == kToolRotateSkew || !IsValidToolMode(chr.m_nPrevToolMode)
                                  ? int32_t(kToolSelect)
                                  : chr.m_nPrevToolMode;
        else
            chr.m_nToolMode = kToolSelect;
    }
    Context().UpdateCursor();
}

void KvShapeTool::EndDrag()
{
    Context().ReleaseCapture();
    m_dragging = false;
}

void KvShapeTool::Release(const KvToolEvent& event)
{
    (void)event;
    if (!Context().HasCapture() || !m_dragging)
        return;
    EndDrag();
    Context().Repaint();
}
