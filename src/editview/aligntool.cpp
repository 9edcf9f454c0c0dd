/*
 * A single press moves the selected points to one shared coordinate, goes back to the select mode
 * and commits the edit.
 */
#include "editview/aligntool.h"

#include "editview/edittoolcontext.h"

void KvAlignTool::Press(const KvToolEvent& event)
{
    KvEditToolContext& ctx = Context();
    CCharData& chr = ctx.Char();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const KvHandleSizes sizes = ctx.HandleSizes();
    const int hit = ctx.HitTester().HitTestPoint(points, event.pos.logical, sizes.pointTolX, sizes.pointTolY);
    const QPoint snapped = event.pos.snapped;
    // The hit point gives its coordinate: with a hit at y = 120, selected points at 100 and 130
    // both move to 120.
    const int value = hit >= 0 ? (m_vertical ? points[size_t(hit)].x : points[size_t(hit)].y)
                               : (m_vertical ? snapped.x() : snapped.y());
    bool any = false;
    for (CGlyphPoint& p : points) {
        if (!(p.flags & kPointSelected))
            continue;
        (m_vertical ? p.x : p.y) = int16_t(value);
        any = true;
    }
    // The alignment tools work once, whatever the continuation setting says.
    chr.m_nToolMode = kToolSelect;
    ctx.UpdateCursor();
    ctx.Repaint();
    // With nothing selected the tool still ends, but no edit is committed.
    if (any)
        ctx.CommitEdit();
}
