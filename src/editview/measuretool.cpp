#include "editview/measuretool.h"

#include "editview/edittoolcontext.h"
#include "editview/toolgeometry.h"

void KvMeasureTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Poly({{1, 11}, {11, 1}, {15, 5}, {5, 15}}, kInk, QColor(250, 235, 180));
    for (int i = 1; i < 5; ++i)
        d.Line(1 + i * 2.2, 11 - i * 2.2, 2.4 + i * 2.2, 12.4 - i * 2.2, kInk, 0.8);
}

void KvMeasureTool::Press(const KvToolEvent& event)
{
    CommonPress(event);
    // The measure starts on a point when one is under the pointer.
    const int p = HitTestPoint(event.pos.logical);
    const std::vector<CGlyphPoint>& points = Context().Char().m_arrPoints;
    m_anchor = m_current = p >= 0 ? QPoint(points[size_t(p)].x, points[size_t(p)].y) : event.pos.font;
    Context().TakeCapture();
    m_dragging = true;
}

void KvMeasureTool::Move(const KvToolEvent& event)
{
    if (!m_dragging)
        return;
    const QPoint a = m_anchor;
    QPoint p = event.pos.font;
    if (event.Shift())
        p = SnapToEightDirections(a.x(), a.y(), p.x(), p.y());
    // The line with its start, length, angle and its crossings with the outline.
    const std::vector<CGlyphPoint> outline = Context().Char().m_arrPoints;
    Context().ShowFeedback([&](KvCanvas& c) { Context().DrawMeasurement(c, a, p, outline); },
                           KvEditToolContext::Clip::None);
}

void KvMeasureTool::Release(const KvToolEvent& event)
{
    (void)event;
    if (!Context().HasCapture() || !m_dragging)
        return;
    EndDrag();
    Context().Repaint();   // the measuring line goes
    ToolEnds(true);
}
