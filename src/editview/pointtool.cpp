/*
 * Adds points to the last contour of the current character and closes that contour. A press goes
 * through the common steps and then to the derived tool, which may ask whether it hit the start
 * point before it adds a point. The character's contour-closed flag links the two halves:
 * completing sets it, and the next added point reads it, starts a new contour and clears it.
 */
#include "editview/pointtool.h"

#include "document/contourops.h"
#include "editview/edittoolcontext.h"
#include "editview/rubberband.h"
#include "editview/toolgeometry.h"

void KvPointTool::Press(const KvToolEvent& event)
{
    // Returns before CommonPress, so the second press neither runs the common steps nor reaches
    // the derived tool.
    if (Context().IsSecondPressOfDoubleClick(event.pos.logical))
        return;   // the double click that follows completes the contour
    const int hit = CommonPress(event);
    PointPress(event, hit);
}

void KvPointTool::DoubleClick(const KvToolEvent& event)
{
    (void)event;
    CompleteDrawnContour();
}

bool KvPointTool::PressCompletesContour(int hit)
{
    const std::vector<CGlyphPoint>& points = Context().Char().m_arrPoints;
    if (hit < 0 || points.empty())
        return false;
    const int ls = FindLastContourStart(points);
    const int last = int(points.size()) - 1;
    // At least three points are needed: a start at 4 and a last point at 6 complete, while a last
    // point at 5 does not. On false the caller may treat the press as an ordinary one.
    if (last - ls > 1 && hit == ls)
        return CompleteDrawnContour();
    return false;
}

bool KvPointTool::CompleteDrawnContour()
{
    KvEditToolContext& ctx = Context();
    CCharData& chr = ctx.Char();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const size_t n = points.size();
    // An open last contour of three points or more: neither of its last two points
    // starts it, and its last point does not end it yet (completing a closed contour
    // again would only add an empty undo step).
    if (n < 3 || points[n - 1].IsContourStart() || points[n - 2].IsContourStart() || points[n - 1].IsContourEnd())
        return false;
    // The mode is read once up front, because the tool mode may be changed further down while the
    // later tests still need the tool that drew the contour.
    const int32_t mode = chr.m_nToolMode;
    if (mode == kToolPolygon && ctx.HasCapture())
        EndDrag();
    chr.m_bContourClosed = 1;
    if (mode == kToolOffCurvePoint) {
        KvMouseInput::ApplyToolContinuation(chr, ctx.ToolContinues());
        if (chr.m_nToolMode == kToolOffCurvePoint)
            chr.m_nToolMode = kToolOnCurvePoint;   // a new contour starts on the curve
    } else if (mode == kToolOnCurvePoint || mode == kToolLine || mode == kToolPolygon || mode == kToolPencil) {
        KvMouseInput::ApplyToolContinuation(chr, ctx.ToolContinues());
    }
    points.back().flags |= kPointContourEnd;
    // The snapshot follows the end flag, the closed flag and the tool change, so the undo step
    // records the finished state.
    ctx.PushUndoSnapshot();
    ctx.Repaint();
    ctx.RefreshPointTable();
    ctx.UpdateCursor();
    return true;
}

void KvPointTool::AddDrawnPoint(QPoint at, Qt::KeyboardModifiers modifiers, bool onCurve)
{
    CCharData& chr = Context().Char();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    uint16_t flags = onCurve ? kPointOnCurve : 0;
    // The closed flag, not an empty point list, decides where a contour starts. Shift is therefore
    // ignored for a contour's first point, which has no previous point of its own to align with.
    if (chr.m_bContourClosed) {
        flags |= kPointContourStart;
        chr.m_bContourClosed = 0;
    } else if ((modifiers & Qt::ShiftModifier) && !points.empty()) {
        at = SnapToEightDirections(points.back().x, points.back().y, at.x(), at.y());
        // Clamped after snapping, since the snapped position can differ from the one passed in.
        // The anchor then takes the stored position, so the next rubber line starts at the point
        // itself.
        at = KvMouseInput::ClampToEditRange(at);
        m_anchor = m_current = at;
    }
    points.emplace_back(int32_t(at.x()), int32_t(at.y()), int32_t(flags));
    // A new point can change the bounding box, so a shown box needs a full repaint; otherwise the
    // last curve run is enough.
    if (Context().BoundingBoxShown())
        Context().Repaint();
    else
        Context().RepaintLastCurveRun();
}

void KvPointTool::ShowRubberLine(const KvToolEvent& event)
{
    const QPoint a = m_anchor;
    // The position display gets the pointer before the Shift direction is applied, while the line
    // and m_current use the point after it.
    Context().ShowCursorPosition(event.pos.snapped);
    QPoint p = event.pos.snapped;
    if (event.Shift())
        p = SnapToEightDirections(a.x(), a.y(), p.x(), p.y());
    const double zoom = Context().Zoom();
    Context().ShowFeedback([&](KvCanvas& c) { KvRubberBand::DrawBandLine(c, zoom, a.x(), a.y(), p.x(), p.y()); },
                           KvEditToolContext::Clip::RulersWhenShown);
    m_current = p;
}
