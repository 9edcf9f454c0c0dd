/*
 * A press restarts the stroke with a single point and takes the capture; each move to a new
 * logical pixel then appends a point and draws one segment.
 */
#include "editview/stroketool.h"

#include "editview/edittoolcontext.h"

void KvStrokeTool::FreehandPress(const KvToolEvent& event)
{
    CommonPress(event);
    const QPoint logical = event.pos.logical;
    m_anchor = m_current = logical;
    m_stroke.assign(1, KvStrokePoint{logical.x(), logical.y()});
    Context().TakeCapture();
}

void KvStrokeTool::Move(const KvToolEvent& event)
{
    const QPoint logical = event.pos.logical;
    if (logical == m_current)
        return;
    m_stroke.push_back({logical.x(), logical.y()});
    DrawStrokeSegment(m_current, logical);
    m_current = logical;
}
