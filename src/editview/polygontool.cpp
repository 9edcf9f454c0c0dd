#include "editview/polygontool.h"

#include "editview/edittoolcontext.h"

void KvPolygonTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Poly({{8, 1.5}, {14.5, 6.5}, {12, 14}, {4, 14}, {1.5, 6.5}}, kInk, Qt::transparent, 1.2);
}

void KvPolygonTool::PointPress(const KvToolEvent& event, int hit)
{
    if (Context().HasCapture() && PressCompletesContour(hit))
        return;
    // The capture stays until the polygon is completed; the points count as changes
    // at once and as one undo step when the polygon is closed.
    Context().TakeCapture();
    m_dragging = true;
    AddDrawnPoint(event.pos.snapped, event.modifiers, true);
    Context().Char().m_bModified = 1;
}

void KvPolygonTool::Move(const KvToolEvent& event)
{
    if (m_dragging)
        ShowRubberLine(event);
}
