/*
 * Turns a finished pencil stroke into glyph points and joins them to the character's point array.
 * KvStrokeTool supplies the samples in m_stroke; on release they are fitted to on- and off-curve
 * points, and the start and end flags decide whether they continue the open contour, begin one or
 * close one. Only the last contour in the array can be open, so its state is read from the last
 * point's end flag. Completing a contour, by stroke or double click, sets m_bContourClosed and
 * runs ApplyContinuation before CommitEdit.
 */
#include "editview/penciltool.h"

#include "document/contourops.h"
#include "editview/edittoolcontext.h"
#include "editview/toolgeometry.h"

#include <cmath>
#include <cstdlib>

void KvPencilTool::DrawIcon(KvIconPen& d)
{
    using namespace kvicon;
    // The second polygon reuses three corners of the first, so it has to be painted after it to
    // show as the tip.
    d.Poly({{3, 13}, {4, 10}, {12, 2}, {14, 4}, {6, 12}}, kInk, kYellow);
    d.Poly({{3, 13}, {4, 10}, {6, 12}}, kInk, QColor(240, 210, 170));
}

void KvPencilTool::FreehandRelease(const KvToolEvent& event)
{
    const KvPointerPos& pos = event.pos;
    KvEditToolContext& ctx = Context();
    ctx.ReleaseCapture();
    CCharData& chr = ctx.Char();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    if (!IsWithinEditRange(pos.snapped.x(), pos.snapped.y())) {
        ctx.Repaint();
        return;
    }
    // The release position counts as a sample only when it differs from the last one, so the
    // stroke gets no zero-length final step.
    if (pos.logical != m_current) {
        m_stroke.push_back({pos.logical.x(), pos.logical.y()});
        m_current = pos.logical;
    }
    const bool noOpenContour = points.empty() || points.back().IsContourEnd();
    bool closed = false;
    const int hit = HitTestPoint(pos.logical);
    const int lastStart = FindLastContourStart(points);
    if (hit >= 0 && lastStart >= 0 && int(points.size()) - lastStart >= 3 && hit == lastStart && !noOpenContour) {
        closed = true;
    } else if (noOpenContour && std::abs(pos.logical.x() - m_anchor.x()) <= 5
               && std::abs(pos.logical.y() - m_anchor.y()) <= 5) {
        // Ending near the anchor is not enough, since a click does that too. A jitter of 3 units
        // out and 3 back has length 6 and stays open; from 10 on it is a loop.
        double length = 0;
        for (size_t i = 1; i < m_stroke.size(); ++i)
            length += std::hypot(double(m_stroke[i].x - m_stroke[i - 1].x), double(m_stroke[i].y - m_stroke[i - 1].y));
        closed = length >= 10;
    }
    const QPoint anchorLogical = m_anchor;
    std::vector<CGlyphPoint> fitted = FitStrokeToFontPoints(m_stroke, ctx.Zoom());
    m_stroke.clear();
    bool completed = false;
    if (closed && !fitted.empty()) {
        // The last fitted point falls where the contour starts, and the end flag already implies
        // the line back there, so keeping it would double the start.
        fitted.pop_back();
        if (fitted.empty() && !points.empty()) {
            points.back().flags |= kPointContourEnd;   // the stroke only closed the open contour
            completed = true;
        }
    }
    if (!fitted.empty()) {
        chr.m_bContourClosed = 0;
        CGlyphPoint& first = fitted.front();
        bool skipFirst = false;
        if (noOpenContour) {
            first.flags = uint16_t((first.flags | kPointContourStart) & ~kPointContourEnd);
        } else {
            first.flags = uint16_t(first.flags & ~kPointContourStart);
            // A stroke that starts on the open contour's last point continues it.
            skipFirst = HitTestPoint(anchorLogical) == int(points.size()) - 1;
        }
        if (fitted.size() >= 2) {
            CGlyphPoint& last = fitted.back();
            if (closed) {
                last.flags |= kPointContourEnd;
                completed = true;
            } else {
                last.flags = uint16_t(last.flags & ~kPointContourEnd);
            }
        }
        // Only the first point may keep a start flag and only the last an end flag, whatever the
        // fit returned; a flag in between would split the contour.
        for (size_t k = 0; k < fitted.size(); ++k) {
            if (k == 0 && skipFirst)
                continue;
            CGlyphPoint p = fitted[k];
            if (k > 0)
                p.flags = uint16_t(p.flags & ~kPointContourStart);
            if (k + 1 < fitted.size())
                p.flags = uint16_t(p.flags & ~kPointContourEnd);
            points.push_back(p);
        }
    }
    if (completed) {
        chr.m_bContourClosed = 1;
        ApplyContinuation();
    }
    ctx.CommitEdit();
}

void KvPencilTool::DoubleClick(const KvToolEvent& event)
{
    (void)event;
    CCharData& chr = Context().Char();
    if (chr.m_nToolMode != kToolPencil)
        return;
    // Completes the contour being drawn.
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    if (points.empty() || points.back().IsContourEnd())
        return;
    const int start = FindLastContourStart(points);
    if (start < 0 || int(points.size()) - start < 3)
        return;
    points.back().flags |= kPointContourEnd;
    chr.m_bContourClosed = 1;
    ApplyContinuation();
    Context().CommitEdit();
}
