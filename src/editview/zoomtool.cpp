/*
 * Zooms the view to a rectangle dragged with the mouse. The press sets the anchor and takes the
 * capture, moves redraw the dotted frame, and the release gives the capture back and turns the
 * frame into a zoom and a scroll position. The corners are logical points at the old zoom, so all
 * that depends on them is worked out before ZoomTo changes the mapping.
 */
#include "editview/zoomtool.h"

#include "editview/edittoolcontext.h"
#include "editview/toolgeometry.h"
#include "editview/viewmapping.h"
#include "framework/canvas.h"

#include <algorithm>
#include <cstdlib>

void KvZoomTool::FreehandPress(const KvToolEvent& event)
{
    m_anchor = m_current = event.pos.logical;
    Context().TakeCapture();
}

void KvZoomTool::Move(const KvToolEvent& event)
{
    ShowFrame(event.pos.logical);
    m_current = event.pos.logical;
}

void KvZoomTool::FreehandRelease(const KvToolEvent& event)
{
    Context().ReleaseCapture();
    ZoomToFrame(event.pos.logical);
}

void KvZoomTool::ShowFrame(QPoint corner)
{
    const QPoint a = m_anchor;
    Context().ShowFeedback(
        [&](KvCanvas& canvas) {
            canvas.SelectPen(KvPen{KvPenStyle::Dot, 0, 0x000000});
            canvas.SetRop2(KvRop2::XorPen);
            canvas.SelectBrush(kHollowBrush);
            // Logical y grows upwards, so the larger y is the top edge.
            DrawRectFrame(canvas, std::min(a.x(), corner.x()), std::max(a.y(), corner.y()),
                          std::max(a.x(), corner.x()), std::min(a.y(), corner.y()));
        },
        KvEditToolContext::Clip::None);
}

void KvZoomTool::ZoomToFrame(QPoint corner)
{
    KvEditToolContext& ctx = Context();
    const KvViewMapping& mapping = ctx.Mapping();
    CCharData& chr = ctx.Char();
    const QSize client = ctx.ClientSize();
    const QSize ruler = ctx.RulerSize();
    const bool rulers = ctx.RulersShown();
    int cw = client.width(), ch = client.height();
    if (rulers) {
        cw -= ruler.width();
        ch -= ruler.height();
    }
    const QPoint a = m_anchor;
    const int w = std::abs(corner.x() - a.x()), h = std::abs(corner.y() - a.y());
    const double oldZoom = ctx.Zoom();
    ctx.ZoomHistory().push_back(oldZoom);
    // The tighter axis decides: an 800 x 600 area and a 200 x 100 frame give min(4, 6) = 4 times
    // the old zoom. The max with 1 prevents division by zero for a flat frame.
    double zoom = w < 2 && h < 2 ? oldZoom * 2 : oldZoom * std::min(double(cw) / std::max(w, 1), double(ch) / std::max(h, 1));
    // Cut to hundredths before the limits are applied, so 1.237 becomes 1.23.
    zoom = double(int(zoom * 100)) / 100;
    zoom = std::min(zoom, mapping.MaxZoom());
    zoom = std::max(zoom, mapping.MinZoom());
    // The frame's left and top in device coordinates, less the rulers.
    const QPoint topLeft = mapping.LogicalToDevice(QPoint(std::min(a.x(), corner.x()), std::max(a.y(), corner.y())));
    const int dx = topLeft.x() - (rulers ? ruler.width() : 0);
    const int dy = topLeft.y() - (rulers ? ruler.height() : 0);
    const double k = zoom / oldZoom;
    // Half the spare room centres the frame: with cw 800, w 100 and k 6 the scroll is reduced by
    // 100.
    const int scrollX = int((dx + mapping.ScrollX()) * k) - int((cw - w * k) * 0.5);
    const int scrollY = int((dy + mapping.ScrollY()) * k) - int((ch - h * k) * 0.5);
    ctx.ZoomTo(zoom, QPoint(scrollX, scrollY));
    // If the previous mode was the zoom tool itself, going back to it would never leave it, so
    // selection is chosen.
    chr.m_nToolMode = chr.m_nPrevToolMode == kToolZoom ? kToolSelect : chr.m_nPrevToolMode;
}
