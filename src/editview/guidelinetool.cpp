/*
 * Turns a drag into a new guide. Press sets the anchor and takes the capture, Move updates and
 * previews the other end, and Release sorts the line by its angle into the horizontal or vertical
 * guides. Points stay in font units; only the preview is scaled by the zoom.
 */
#include "editview/guidelinetool.h"

#include "editview/edittoolcontext.h"
#include "editview/toolgeometry.h"
#include "framework/canvas.h"
#include "platform/numbers.h"

#include <cmath>
#include <numbers>
#include <utility>

using kvnum::Round;
using kvnum::RoundToInt16;

namespace {

// A font point at the view's zoom, as the feedback draws it.
QPoint ToLogical(QPoint p, double zoom)
{
    return {Round(p.x() * zoom), Round(p.y() * zoom)};
}

} // namespace

void KvGuideLineTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    d.Line(1, 11, 15, 11, kBlue, 1.1);
    d.Line(5, 1, 5, 15, kBlue, 1.1);
}

void KvGuideLineTool::Press(const KvToolEvent& event)
{
    CommonPress(event);
    m_anchor = m_current = event.pos.font;
    Context().TakeCapture();
    m_dragging = true;
}

void KvGuideLineTool::Move(const KvToolEvent& event)
{
    if (!m_dragging)
        return;
    const QPoint a = m_anchor;
    QPoint p = event.pos.font;
    if (event.Shift())
        p = SnapToEightDirections(a.x(), a.y(), p.x(), p.y());
    // Stored after snapping, since Release takes its end from here and not from its own event.
    m_current = p;
    const double zoom = Context().Zoom();
    Context().ShowFeedback(
        [&](KvCanvas& c) {
            const KvPen old = c.SelectPen(KvPen{KvPenStyle::Dot, 1, 0xFF0000});
            const QPoint from = ToLogical(a, zoom), to = ToLogical(p, zoom);
            c.MoveTo(from.x(), from.y());
            c.LineTo(to.x(), to.y());
            c.SelectPen(old);
        },
        KvEditToolContext::Clip::None);
}

void KvGuideLineTool::Release(const KvToolEvent& event)
{
    (void)event;
    KvEditToolContext& ctx = Context();
    if (!ctx.HasCapture() || !m_dragging)
        return;
    EndDrag();
    ctx.Repaint();   // the dotted line goes
    QPoint p1 = m_anchor, p2 = m_current;
    // Left to right makes dx at least 0, so the angle stays within -90 to 90 whichever way the
    // drag ran.
    if (p1.x() > p2.x())
        std::swap(p1, p2);
    const double dx = double(p2.x()) - p1.x(), dy = double(p2.y()) - p1.y();
    if (dx == 0 && dy == 0)
        return;   // no line: the tool stays
    const double a = Round(std::atan2(dy, dx) * 180.0 / std::numbers::pi * 100.0) / 100.0;
    if (a >= -45 && a <= 45) {
        // The height at x = 0; dx cannot be 0 within 45 degrees. From (100,100) to (300,200) this
        // gives 100 - 100 * 100 / 200 = 50, at 26.57 degrees.
        const double offset = p1.y() - p1.x() * dy / dx;
        ctx.HorizontalGuides().emplace_back(RoundToInt16(offset), a);
    } else {
        // The x at y = 0, with the angle now measured from upright: 80 becomes -10, -80 becomes
        // 10, and both 90 and -90 become 0.
        const double offset = p1.x() - p1.y() * dx / dy;
        ctx.VerticalGuides().emplace_back(RoundToInt16(offset), a > 0 ? a - 90 : a + 90);
    }
    ToolEnds(true);
}
