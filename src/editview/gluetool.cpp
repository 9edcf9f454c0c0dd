/*
 * Joins contours along a freehand line: the release passes both line ends to GlueContours, commits
 * only if that succeeds, then decides whether the tool stays active.
 */
#include "editview/gluetool.h"

#include "editview/edittoolcontext.h"

#include <algorithm>

void KvGlueTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Rect(5, 4, 6, 10.5, kInk, kPaper);
    d.Rect(6.5, 1, 3, 3, kInk, QColor(240, 140, 40));
    d.Text(QRectF(5, 6, 6, 8), QStringLiteral("G"), kBlue, 5);
}

void KvGlueTool::FreehandRelease(const KvToolEvent& event)
{
    KvEditToolContext& ctx = Context();
    ctx.ReleaseCapture();
    CCharData& chr = ctx.Char();
    const QPoint a = m_anchor, point = LineEnd(event);
    if (GlueContours(a.x(), a.y(), point.x(), point.y(), chr.m_arrPoints, SnapWindow()))
        ctx.CommitEdit();
    ctx.Repaint();
    // Counted after the glue, so joining the last two contours leaves 1 and the mode falls back to
    // select.
    const auto ends = std::count_if(chr.m_arrPoints.begin(), chr.m_arrPoints.end(),
                                    [](const CGlyphPoint& p) { return p.IsContourEnd(); });
    if (EndsByContinuation() || ends < 2)
        chr.m_nToolMode = kToolSelect;
}
