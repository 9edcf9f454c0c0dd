/*
 * Wraps each tool's press and release in the steps the freehand tools share. Press marks the
 * overlay stale before the tool runs, the first stroke segment then copies the picture into it,
 * and later segments add to that copy. Release reaches the tool only while the capture is held, so
 * a tool has to take it in its press or hover to get its release.
 */
#include "editview/freehandtool.h"

#include "editview/edittoolcontext.h"
#include "editview/selectionops.h"
#include "framework/canvas.h"

namespace {

} // namespace

void KvFreehandTool::Press(const KvToolEvent& event)
{
    m_overlayReady = false;
    FreehandPress(event);
}

void KvFreehandTool::Release(const KvToolEvent& event)
{
    if (!Context().HasCapture())
        return;
    FreehandRelease(event);
    m_overlayReady = false;
}

int KvFreehandTool::HitTestPoint(QPoint logical) const
{
    const KvHandleSizes sizes = Context().HandleSizes();
    return Context().HitTester().HitTestPoint(Context().Char().m_arrPoints, logical, sizes.pointTolX,
                                              sizes.pointTolY);
}

int KvFreehandTool::CommonPress(const KvToolEvent& event)
{
    KvEditToolContext& ctx = Context();
    CViewData& view = ctx.ViewData();
    std::vector<CGlyphPoint>& points = view.m_charData.m_arrPoints;
    m_anchor = m_current = event.pos.snapped;
    bool redraw = false;
    if (!view.m_arrDragPoints.empty()) {
        // Any press of another tool discards the floating piece.
        view.m_arrDragPoints.clear();
        view.m_arrPreDragPoints.clear();
        redraw = true;
    }
    const int hit = HitTestPoint(event.pos.logical);
    // A press on a selected point keeps the selection. The hit < 0 test must stay first, since -1
    // is no valid index.
    if (!event.Shift() && !event.Ctrl() && (hit < 0 || !points[size_t(hit)].IsSelected())) {
        if (KvSelectionOps::HasSelectedPoints(points)) {
            ctx.Selection().ClearPointSelection();
            redraw = true;
        }
        view.m_bSelBoxValid = 0;
    }
    if (redraw) {
        ctx.Repaint();
        ctx.CommitSelectionChange();
    }
    return hit;
}

void KvFreehandTool::DrawStrokeSegment(QPoint from, QPoint to)
{
    if (!m_overlayReady) {
        m_overlayReady = Context().RefreshOverlay();
        if (!m_overlayReady)
            return;
    }
    Context().DrawOnOverlay(
        [&](KvCanvas& canvas) {
            canvas.SelectPen(kBlackPen);
            canvas.SetRop2(KvRop2::Not);
            canvas.MoveTo(from.x(), from.y());
            canvas.LineTo(to.x(), to.y());
        },
        KvEditToolContext::Clip::RulersWhenShown);
}

bool KvFreehandTool::EndsByContinuation() const
{
    // The repeat flag reverses the setting: with the setting on, a tool with flag 0 goes on and
    // one with flag 1 ends; with it off, flag 0 ends.
    return Context().ToolContinues() == (Context().Char().m_bToolRepeat != 0);
}

void KvFreehandTool::ApplyContinuation()
{
    KvMouseInput::ApplyToolContinuation(Context().Char(), Context().ToolContinues());
}
