// The edit view's selection commands and the hit tests its popup menus ask.

#include "editview/kanvelview.h"

#include "editview/selectionops.h"

std::optional<KvSegmentHit> CKanvelView::HitTestGlyphSegment(QPoint pt) const
{
    return HitTester().HitTestOutlineSegment(CurrentChar().m_arrPoints, kGlyphSegmentTolerance, pt);
}

KvLogicalRect CKanvelView::ClientLogicalRect() const
{
    // Logical y grows upward, so the first corner carries the greater y of the two.
    const QPoint topLeft = m_mapping.DeviceToLogical({0, 0});
    const QSize size = viewport()->size();
    const QPoint bottomRight = m_mapping.DeviceToLogical({size.width(), size.height()});
    return {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

bool CKanvelView::SelectAllPoints()
{
    if (!KvSelectionOps::SelectAll(CurrentChar().m_arrPoints))
        return false;
    Selection().UpdateSelectionBox(true);
    viewport()->update();
    return true;
}

bool CKanvelView::SelectNoPoints()
{
    if (!KvSelectionOps::SelectNone(CurrentChar().m_arrPoints))
        return false;
    // With nothing selected there is no box to compute; left valid, it would make the select
    // tool's next right click open the selection popup.
    ViewData().m_bSelBoxValid = 0;
    viewport()->update();
    return true;
}

bool CKanvelView::InvertPointSelection()
{
    if (!KvSelectionOps::InvertSelection(CurrentChar().m_arrPoints))
        return false;
    // Inverting a full selection leaves nothing selected, so a failed update must also drop the
    // old box.
    if (!Selection().UpdateSelectionBox(true))
        ViewData().m_bSelBoxValid = 0;
    viewport()->update();
    return true;
}

void CKanvelView::ClipOutRulers(KvCanvas& canvas) const
{
    const QSize size = viewport()->size();
    // A QRect built from two points includes both corners, hence the last pixel at size − 1.
    canvas.SetClipRect(QRect(QPoint(m_nRulerWidth, m_nRulerHeight), QPoint(size.width() - 1, size.height() - 1)));
}
