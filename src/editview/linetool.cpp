#include "editview/linetool.h"

#include "document/contourops.h"
#include "editview/edittoolcontext.h"

void KvLineTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Line(2.5, 13.5, 13.5, 2.5, kInk, 1.3);
    d.Square(2.5, 13.5, kInk);
    d.Square(13.5, 2.5, kInk);
}

void KvLineTool::PointPress(const KvToolEvent& event, int hit)
{
    (void)event;
    if (PressCompletesContour(hit))
        return;
    CCharData& chr = Context().Char();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    Context().TakeCapture();
    m_dragging = true;
    // A press on the glyph's last point continues the polyline from there; anywhere
    // else it first puts a point where it was pressed.
    if (!chr.m_bContourClosed && hit >= 0 && hit == int(points.size()) - 1)
        return;
    AddDrawnPoint(m_anchor, {}, true);
}

void KvLineTool::Move(const KvToolEvent& event)
{
    if (m_dragging)
        ShowRubberLine(event);
}

void KvLineTool::Release(const KvToolEvent& event)
{
    KvEditToolContext& ctx = Context();
    if (!ctx.HasCapture() || !m_dragging)
        return;
    EndDrag();
    CCharData& chr = ctx.Char();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const int hit = HitTestPoint(event.pos.logical);
    const int ls = FindLastContourStart(points);
    const int last = int(points.size()) - 1;
    if (hit >= 0 && hit == ls && last - ls >= 2 && !points.back().IsContourEnd()) {
        // Back on the start point: the contour is complete.
        points.back().flags |= kPointContourEnd;
        chr.m_bContourClosed = 1;
        ToolEnds(false);
        ctx.Repaint();
    } else if (m_current != m_anchor) {
        points.emplace_back(int32_t(m_current.x()), int32_t(m_current.y()), int32_t(kPointOnCurve));
        if (ctx.BoundingBoxShown())
            ctx.Repaint();
        else
            ctx.RepaintLastCurveRun();
    }
    ctx.Repaint();   // the rubber line goes
    ctx.CommitEdit();
}
