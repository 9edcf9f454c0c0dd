/*
 * Turns a press, drag and release into two opposite corners and hands them to the derived class,
 * which draws the band and appends the contour. Move works out both corners through Corners and
 * keeps the second one. Release builds a dragged shape from what the last Move left, not from its
 * own pointer position, so the shape matches the band last shown.
 */
#include "editview/boxshapetool.h"

#include "editview/edittoolcontext.h"
#include "editview/shapecontours.h"
#include "editview/toolgeometry.h"

#include <algorithm>
#include <cstdlib>

void KvBoxShapeTool::Press(const KvToolEvent& event)
{
    CommonPress(event);
    // Starts at the press point, so no mirrored corner of an earlier drag is left over.
    m_mirrored = event.pos.snapped;
    Context().TakeCapture();
    m_dragging = true;
}

void KvBoxShapeTool::Move(const KvToolEvent& event)
{
    if (!m_dragging)
        return;
    const QPoint s = event.pos.snapped;
    Context().ShowCursorPosition(s);
    QPoint first, second;
    Corners(s, event.Shift(), event.alt, first, second);
    const double zoom = Context().Zoom();
    Context().ShowFeedback([&](KvCanvas& c) { DrawBand(c, zoom, first, second); },
                           KvEditToolContext::Clip::RulersWhenShown);
    m_current = second;
}

// Also stores the mirrored corner for Release. From the centre, anchor (100, 100) and pointer
// (140, 130) give the first corner (60, 70).
void KvBoxShapeTool::Corners(QPoint s, bool shift, bool alt, QPoint& first, QPoint& second)
{
    const int32_t style = Style(Context().Char());
    const QPoint a = m_anchor;
    const bool fromCentre = alt || (style & kShapeStyleFromCentre);
    if (!shift && !(style & kShapeStyleSquare)) {
        second = s;
        if (fromCentre) {
            first = 2 * a - s;
            m_mirrored = first;
        } else {
            first = a;
        }
        return;
    }
    // The longer distance sets both sides: anchor (100, 100) and pointer (130, 80) give d = 30 and
    // the second corner (130, 70). A pointer level with the anchor on an axis counts as the
    // negative side.
    const int d = std::max(std::abs(s.x() - a.x()), std::abs(s.y() - a.y()));
    const int dx = s.x() <= a.x() ? -d : d;
    const int dy = s.y() <= a.y() ? -d : d;
    second = QPoint(a.x() + dx, a.y() + dy);
    if (fromCentre) {
        first = QPoint(a.x() - dx, a.y() - dy);
        m_mirrored = first;
    } else {
        first = a;
    }
}

void KvBoxShapeTool::Release(const KvToolEvent& event)
{
    KvEditToolContext& ctx = Context();
    if (!ctx.HasCapture() || !m_dragging)
        return;
    EndDrag();
    const bool alt = event.alt;
    CCharData& chr = ctx.Char();
    const QPoint a = m_anchor;
    bool added = false;
    QPoint first, second;
    bool haveShape = false;
    // A drag that comes back to the anchor also counts as a click and asks for the size.
    if (m_current == a) {
        if (const std::optional<QSize> size = ctx.AskShapeSize(Shape(), QSize(100, 100))) {
            const int w = size->width(), h = size->height();
            if (alt) {
                // Halves are whole units and at least 1, so a width of 101 becomes 100 and a width
                // of 1 becomes 2.
                const int hw = w >= 2 ? w / 2 : 1, hh = h >= 2 ? h / 2 : 1;
                first = QPoint(a.x() - hw, a.y() + hh);
                second = QPoint(a.x() + hw, a.y() - hh);
            } else {
                first = a;
                second = QPoint(a.x() + w, a.y() - h);
            }
            haveShape = true;
        }
    } else {
        first = alt || (Style(chr) & kShapeStyleFromCentre) ? m_mirrored : a;
        second = m_current;
        haveShape = true;
    }
    // Both corners must lie in the edit range; otherwise nothing is added or committed, yet the
    // tool still ends below.
    if (haveShape && IsWithinEditRange(first.x(), first.y()) && IsWithinEditRange(second.x(), second.y())) {
        AddContour(chr, first, second);
        added = true;
    }
    ctx.Repaint();
    ToolEnds(false);
    chr.m_bContourClosed = 1;
    if (added)
        ctx.CommitEdit();
}

void KvBoxShapeTool::DrawDirectionIcon(KvIconPen& d, bool ellipse, int style)
{
    using namespace kvicon;
    const bool ccw = style & kShapeStyleCounterClockwise;
    const bool square = style & kShapeStyleSquare;
    const bool centre = style & kShapeStyleFromCentre;
    const double w = square ? 10 : 12;
    const double h = 10;
    const double x = (16 - w) / 2;
    const double y = 3;
    if (ellipse)
        d.Ellipse(8, 8, w / 2, h / 2, kInk, Qt::transparent, 1.2);
    else
        d.Rect(x, y, w, h, kInk, Qt::transparent, 1.2);
    if (centre)
        d.Dot(8, 8, kRed, 1.3);
    // The direction the contour runs, shown at its top edge.
    if (ccw)
        d.Poly({{5.5, 1}, {5.5, 5}, {2.5, 3}}, kBlue, kBlue);
    else
        d.Poly({{10.5, 1}, {10.5, 5}, {13.5, 3}}, kBlue, kBlue);
}
