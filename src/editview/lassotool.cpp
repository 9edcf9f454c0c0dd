/*
 * Collects pointer positions in logical pixels during a drag, then turns them into a region in
 * font units that selects points or contours. FreehandPress empties m_polygon, Move and
 * AddReleasePoint fill it, and FreehandRelease builds the region from it and empties it again.
 * m_current holds the last position seen, so a repeat of it is not stored.
 */
#include "editview/lassotool.h"

#include "document/kanveldoc.h"
#include "editview/edittoolcontext.h"
#include "editview/selectionops.h"
#include "editview/toolgeometry.h"
#include "geometry/region.h"
#include "platform/numbers.h"

void KvLassoTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    QPainterPath path;
    path.addEllipse(QPointF(8.5, 6), 6, 4);
    d.Path(path, kInk, Qt::transparent, 1.1);
    d.Line(4, 9, 3, 14.5, kInk, 1.1);
}

void KvLassoTool::FreehandPress(const KvToolEvent& event)
{
    CommonPress(event);
    m_anchor = m_current = event.pos.logical;
    m_polygon.clear();
    Context().TakeCapture();
}

void KvLassoTool::Move(const KvToolEvent& event)
{
    const QPoint logical = event.pos.logical;
    if (logical == m_current)
        return;
    m_polygon.push_back(logical);
    DrawStrokeSegment(m_current, logical);
    m_current = logical;
}

void KvLassoTool::AddReleasePoint(QPoint logical)
{
    // A click without movement adds nothing here, so the polygon stays empty and the release skips
    // the selection.
    if (logical != m_current)
        m_polygon.push_back(logical);
}

std::vector<KvPoint> KvLassoTool::FontPolygon(double zoom) const
{
    std::vector<KvPoint> polygon;
    for (const QPoint& p : m_polygon) {
        // At zoom 4, x pixels 40 and 41 give 10 and 10.25, both rounded to 10, so the second point
        // is dropped if y agrees too.
        const KvPoint q{kvnum::Round(p.x() / zoom), kvnum::Round(p.y() / zoom)};
        if (polygon.empty() || !(polygon.back() == q))
            polygon.push_back(q);
    }
    return polygon;
}

void KvLassoTool::FreehandRelease(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    KvEditToolContext& ctx = Context();
    ctx.ReleaseCapture();
    CViewData& view = ctx.ViewData();
    CCharData& chr = view.m_charData;
    // A release outside the edit range selects nothing, yet the polygon is still cleared and the
    // tool still ends.
    if (IsWithinEditRange(pos.snapped.x(), pos.snapped.y())) {
        AddReleasePoint(pos.logical);
        if (!m_polygon.empty()) {
            const KvRegion region = KvRegion::FromPolygon(FontPolygon(ctx.Zoom()), KvFillRule::Winding);
            if (event.Ctrl()) {
                KvSelectionOps::SelectContoursTouchingRegion(chr.m_arrPoints, region);
            } else if (event.alt) {
                KvSelectionOps::SelectContoursInsideRegion(chr.m_arrPoints, region);
            } else {
                // This loop only sets the flag, so points already selected stay selected.
                for (CGlyphPoint& p : chr.m_arrPoints) {
                    if (region.Contains(p.x, p.y))
                        p.flags |= kPointSelected;
                }
            }
            ctx.CommitSelectionChange();
            ctx.Selection().BoxNewSelection();
        }
    }
    ctx.Repaint();
    m_polygon.clear();
    chr.m_nToolMode = kToolSelect;   // the lasso ends after one use
    if (ctx.Document().m_prefs.bAutoOnRetouchRotate)
        KvMouseInput::SwitchToRotateSkew(view);
}
