/*
 * Lets a press complete the contour being drawn, or else adds one on-curve point at the snapped
 * position and commits it.
 */
#include "editview/oncurvepointtool.h"

#include "editview/edittoolcontext.h"

void KvOnCurvePointTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Line(2, 13, 14, 3, kGrey, 0.8);
    d.Square(8, 8, kInk, 2.4);
}

void KvOnCurvePointTool::PointPress(const KvToolEvent& event, int hit)
{
    if (PressCompletesContour(hit))
        return;
    AddDrawnPoint(event.pos.snapped, event.modifiers, true);
    Context().CommitEdit();
}
