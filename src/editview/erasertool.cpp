/*
 * Deletes the glyph points under the pointer from press to release and commits them together.
 * Press and move both set m_deleted, which the release reads to decide whether there is an edit to
 * commit; a gesture that met no point leaves no undo step. Hover can start the gesture without a
 * press.
 */
#include "editview/erasertool.h"

#include "document/pointdeletion.h"
#include "editview/edittoolcontext.h"

#include <QGuiApplication>

void KvEraserTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Poly({{2, 10}, {9, 3}, {14, 8}, {7, 15}}, kInk, QColor(240, 160, 170));
    d.Line(4.5, 7.5, 9.5, 12.5, kInk, 0.8);
}

void KvEraserTool::FreehandPress(const KvToolEvent& event)
{
    const int hit = CommonPress(event);
    m_deleted = false;
    if (hit >= 0) {
        DeletePointAt(Context().Char().m_arrPoints, hit);
        m_deleted = true;
        Context().Repaint();
    }
    Context().TakeCapture();
}

void KvEraserTool::Hover(const KvToolEvent& event)
{
    (void)event;
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        m_deleted = false;
        Context().TakeCapture();
    }
}

void KvEraserTool::Move(const KvToolEvent& event)
{
    std::vector<CGlyphPoint>& points = Context().Char().m_arrPoints;
    // Several points may lie within the tolerance, and a deletion shifts the indices, so each pass
    // tests afresh until nothing is hit.
    for (int hit = HitTestPoint(event.pos.logical); hit >= 0; hit = HitTestPoint(event.pos.logical)) {
        DeletePointAt(points, hit);
        m_deleted = true;
        Context().Repaint();
    }
}

void KvEraserTool::FreehandRelease(const KvToolEvent& event)
{
    (void)event;
    KvEditToolContext& ctx = Context();
    ctx.ReleaseCapture();
    CCharData& chr = ctx.Char();
    if (EndsByContinuation())
        chr.m_nToolMode = kToolSelect;
    if (m_deleted) {
        ctx.CommitEdit();
        if (chr.m_nToolMode == kToolEraser && chr.m_arrPoints.empty())
            chr.m_nToolMode = kToolSelect;
    }
    m_deleted = false;
}
