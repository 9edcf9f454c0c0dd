/*
 * Turns the line drawn with the pointer into one edit of the glyph's points, either a cut or an
 * opening, and draws the tool's icon.
 */
#include "editview/knifetool.h"

#include "editview/edittoolcontext.h"
#include "geometry/contouropen.h"

void KvKnifeTool::DrawIcon(KvIconPen& d)
{
    d.Poly({{1.5, 14.5}, {11, 3}, {14.5, 1.5}, {13, 5}, {3.5, 14.5}}, kvicon::kInk, QColor(210, 210, 220));
}

void KvKnifeTool::FreehandRelease(const KvToolEvent& event)
{
    KvEditToolContext& ctx = Context();
    ctx.ReleaseCapture();
    CCharData& chr = ctx.Char();
    const QPoint a = m_anchor, point = LineEnd(event);
    ApplyContinuation();
    // Opening the contour is tried only when the cut returns false; if both do, nothing is
    // committed and just the repaint follows.
    if (KnifeCut(a.x(), a.y(), point.x(), point.y(), chr.m_arrPoints, SnapWindow())) {
        ctx.CommitEdit();
    } else if (OpenContourAlongLine(a.x(), a.y(), point.x(), point.y(), chr.m_arrPoints, SnapWindow())) {
        // The opened contour is continued with the on-curve point tool.
        chr.m_bContourClosed = 0;
        chr.m_nToolMode = kToolOnCurvePoint;
        ctx.CommitEdit();
    }
    ctx.Repaint();
}
