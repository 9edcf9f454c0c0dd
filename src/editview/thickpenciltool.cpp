/*
 * On release, the gathered stroke is fitted to font points, widened into an outline and appended
 * to the character's points. Capture is released and the stroke cleared whatever the outcome, but
 * an edit is committed only when an outline was added.
 */
#include "editview/thickpenciltool.h"

#include "document/kanveldoc.h"
#include "editview/edittoolcontext.h"
#include "editview/thickpenwnd.h"
#include "editview/toolgeometry.h"

void KvThickPencilTool::DrawIcon(KvIconPen& d)
{
    QPainterPath path;
    path.moveTo(2, 13);
    path.cubicTo(5, 5, 9, 14, 14, 4);
    d.Path(path, kvicon::kInk, Qt::transparent, 3.2);
}

void KvThickPencilTool::FreehandRelease(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    KvEditToolContext& ctx = Context();
    ctx.ReleaseCapture();
    CCharData& chr = ctx.Char();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const uint16_t unitsPerEm = ctx.Document().m_head.unitsPerEm;
    bool changed = false;
    // The outline goes at the end of the array, so the last contour there must already be closed,
    // or the new points would run on from it.
    if (IsWithinEditRange(pos.snapped.x(), pos.snapped.y()) && (points.empty() || points.back().IsContourEnd())) {
        // The release may lie beyond the last recorded move.
        if (pos.logical != m_current)
            m_stroke.push_back({pos.logical.x(), pos.logical.y()});
        const std::vector<CGlyphPoint> line = FitStrokeToFontPoints(m_stroke, ctx.Zoom());
        // The thick-pen window's choice; its default until the window has been opened.
        const int chosen = GetPenThickness(ctx.Window());
        const int32_t width = ThickPenHalfWidth(chosen >= 0 ? chosen : m_penIndex, unitsPerEm);
        std::vector<CGlyphPoint> outline;
        if (FitFreehandStroke(line, outline, width, unitsPerEm)) {
            points.insert(points.end(), outline.begin(), outline.end());
            changed = true;
        }
    }
    m_stroke.clear();
    ApplyContinuation();
    if (changed)
        ctx.CommitEdit();
    else
        ctx.Repaint();
}
