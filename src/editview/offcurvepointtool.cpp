/*
 * Adds one off-curve point at the snapped position per press, unless that press completes the
 * contour being drawn.
 */
#include "editview/offcurvepointtool.h"

#include "editview/edittoolcontext.h"

void KvOffCurvePointTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Line(2, 13, 14, 3, kGrey, 0.8);
    d.Ellipse(8, 5, 2.3, 2.3, kInk, kPaper, 1.0);
}

void KvOffCurvePointTool::PointPress(const KvToolEvent& event, int hit)
{
    if (PressCompletesContour(hit))
        return;
    AddDrawnPoint(event.pos.snapped, event.modifiers, false);
    // The marker takes the stored coordinates, not those of the press.
    const CGlyphPoint& added = Context().Char().m_arrPoints.back();
    Context().RepaintPointMarker(QPoint(added.x, added.y));
    Context().CommitEdit();
}
