/*
 * Holds the steps for drawing a line from the anchor: the press takes the capture, and each move
 * redraws a rubber line to the end point LineEnd gives.
 */
#include "editview/contourlinetool.h"

#include "editview/edittoolcontext.h"
#include "editview/rubberband.h"
#include "editview/toolgeometry.h"

void KvContourLineTool::FreehandPress(const KvToolEvent& event)
{
    CommonPress(event);
    Context().TakeCapture();
}

QPoint KvContourLineTool::LineEnd(const KvToolEvent& event) const
{
    QPoint point = event.pos.snapped;
    if (event.Shift())
        point = SnapToEightDirections(m_anchor.x(), m_anchor.y(), point.x(), point.y());
    return point;
}

KvSnapWindow KvContourLineTool::SnapWindow() const
{
    const KvHandleSizes sizes = Context().HandleSizes();
    return KvSnapWindow{sizes.pointTolX, sizes.pointTolY, Context().Zoom()};
}

void KvContourLineTool::Move(const KvToolEvent& event)
{
    // The position shown is the snapped pointer, while the band ends at LineEnd, so with Shift
    // held the two can differ.
    Context().ShowCursorPosition(event.pos.snapped);
    const QPoint a = m_anchor, point = LineEnd(event);
    const double zoom = Context().Zoom();
    Context().ShowFeedback(
        [&](KvCanvas& canvas) { KvRubberBand::DrawBandLine(canvas, zoom, a.x(), a.y(), point.x(), point.y()); },
        KvEditToolContext::Clip::RulersWhenShown);
}
