// The point and shape tools: points, rectangles, ellipses, lines, polygons, alignment, insertion, guide lines and measuring.
//
// The contour being drawn is always the last one of the glyph: it runs from the last
// point with the start flag to the end of the array, and the contour-closed flag of
// the character says whether one is open. Points and shapes are edits (one undo step
// each, as each tool commits them); guide lines and measuring touch no outline.

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/selectionops.h"
#include "editview/shapecontours.h"
#include "editview/shapesizedlg.h"
#include "editview/toolgeometry.h"
#include "platform/checkedarray.h"
#include "platform/numbers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

using kvnum::Round;
using kvnum::RoundToInt16;

namespace {

int ScaleTo(int v, int dpi) { return int(std::lround(double(v) * dpi / 96)); }

bool IsPointTool(int32_t mode)
{
    return mode == kToolOnCurvePoint || mode == kToolOffCurvePoint || mode == kToolLine || mode == kToolPolygon;
}

// A font point at the view's zoom, as the feedback draws it.
QPoint ToLogical(QPoint p, double zoom)
{
    return {Round(p.x() * zoom), Round(p.y() * zoom)};
}

} // namespace

// ===== Rectangle and ellipse contours ===========================================================

void CKanvelView::AddRectangleContour(int x1, int y1, int x2, int y2)
{
    CCharData& chr = CurrentChar();
    const KvShapeBox box = KvShapeBox::FromCorners(x1, y1, x2, y2);
    const bool ccw = IsShapeCounterClockwise(chr.m_arrPoints, chr.m_bShapeDirectionChosen != 0, chr.m_nRectStyle,
                                             RectangleTestPoints(box));
    AppendRectangleContour(chr.m_arrPoints, box, ccw);
}

void CKanvelView::AddEllipseContour(int x1, int y1, int x2, int y2)
{
    CCharData& chr = CurrentChar();
    const KvShapeBox box = KvShapeBox::FromCorners(x1, y1, x2, y2);
    const bool ccw = IsShapeCounterClockwise(chr.m_arrPoints, chr.m_bShapeDirectionChosen != 0, chr.m_nEllipseStyle,
                                             EllipseTestPoints(box));
    AppendEllipseContour(chr.m_arrPoints, box, ccw);
}

// ===== Shared steps =============================================================================

// What every point and shape tool does first: the gesture starts at the snapped
// point, a floating piece is dropped (it belongs to the select tool), and a press
// without Shift or Ctrl clears the selection. Returns the point under the pointer.
int CKanvelView::ShapeCommonPress(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    CViewData& view = ViewData();
    std::vector<CGlyphPoint>& points = view.m_charData.m_arrPoints;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    m_mouse.anchor = m_mouse.current = pos.snapped;
    m_mouse.shape.mirrored = pos.snapped;
    bool redraw = false;
    int hit = -1;
    if (!view.m_arrDragPoints.empty()) {
        view.m_arrDragPoints.clear();
        view.m_arrPreDragPoints.clear();
        m_bDragCopyReplace = false;
        viewport()->update();
        redraw = true;
    } else {
        hit = HitTestPoint(pos.logical, m_nPointTolX, m_nPointTolY);
        if (hit < 0)
            hit = HitTestPoint(pos.logical, m_nPointTolX + ScaleTo(1, m_nDpiX), m_nPointTolY + ScaleTo(1, m_nDpiY));
    }
    if (!shift && !ctrl) {
        if (KvSelectionOps::HasSelectedPoints(points)) {
            ClearPointSelection();
            viewport()->update();
            redraw = true;
        }
        view.m_bSelBoxValid = 0;
    }
    if (redraw)
        CommitSelectionChange();
    return hit;
}

// A press on the start point of the contour being drawn completes it.
bool CKanvelView::PressCompletesContour(int hit)
{
    const std::vector<CGlyphPoint>& points = CurrentChar().m_arrPoints;
    if (hit < 0 || points.empty())
        return false;
    const int ls = FindLastContourStart(points);
    const int last = int(points.size()) - 1;
    if (last - ls > 1 && hit == ls)
        return CompleteDrawnContour();
    return false;
}

bool CKanvelView::CompleteDrawnContour()
{
    CCharData& chr = CurrentChar();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const size_t n = points.size();
    // An open last contour of three points or more: neither of its last two points
    // starts it, and its last point does not end it yet (completing a closed contour
    // again would only add an empty undo step).
    if (n < 3 || points[n - 1].IsContourStart() || points[n - 2].IsContourStart() || points[n - 1].IsContourEnd())
        return false;
    const int32_t mode = chr.m_nToolMode;
    if (mode == kToolPolygon && m_mouse.capture) {
        GiveBackCapture();
        m_mouse.shape.dragging = false;
    }
    chr.m_bContourClosed = 1;
    if (mode == kToolOffCurvePoint) {
        KvMouseInput::ApplyToolContinuation(chr, bPaletteToolContinue != 0);
        if (chr.m_nToolMode == kToolOffCurvePoint)
            chr.m_nToolMode = kToolOnCurvePoint;   // a new contour starts on the curve
    } else if (IsPointTool(mode) || mode == kToolPencil) {
        KvMouseInput::ApplyToolContinuation(chr, bPaletteToolContinue != 0);
    }
    points.back().flags |= kPointContourEnd;
    PushUndoSnapshot(chr);
    viewport()->update();
    RefreshActiveGridView();
    SetToolCursor();
    return true;
}

// Appends a point to the contour being drawn (starting one when none is open); with
// Shift a point after the first follows one of the eight directions from the last
// point of the glyph.
void CKanvelView::AddDrawnPoint(QPoint at, Qt::KeyboardModifiers modifiers, bool onCurve)
{
    CCharData& chr = CurrentChar();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    uint16_t flags = onCurve ? kPointOnCurve : 0;
    if (chr.m_bContourClosed) {
        flags |= kPointContourStart;
        chr.m_bContourClosed = 0;
    } else if ((modifiers & Qt::ShiftModifier) && !points.empty()) {
        at = SnapToEightDirections(points.back().x, points.back().y, at.x(), at.y());
        at = KvMouseInput::ClampToEditRange(at);
        m_mouse.anchor = m_mouse.current = at;
    }
    points.emplace_back(int32_t(at.x()), int32_t(at.y()), int32_t(flags));
    if (IsBoundingBoxShown())
        viewport()->update();
    else
        InvalidateLastCurveRun();
}

// A tool used once: by the continuation rule it ends (to the select tool, or for the
// guide-line and measure tools to the tool they were entered from).
void CKanvelView::ShapeToolEnds(bool toPreviousTool)
{
    CCharData& chr = CurrentChar();
    if ((bPaletteToolContinue != 0) == (chr.m_bToolRepeat != 0)) {
        if (toPreviousTool)
            chr.m_nToolMode = chr.m_nPrevToolMode == kToolRotateSkew || !IsValidToolMode(chr.m_nPrevToolMode)
                                  ? int32_t(kToolSelect)
                                  : chr.m_nPrevToolMode;
        else
            chr.m_nToolMode = kToolSelect;
    }
    SetToolCursor();
}

// Draws feedback on a fresh copy of the picture and shows it at once.
void CKanvelView::ShowOverlayFeedback(const std::function<void(KvCanvas&)>& draw, bool clipRulers)
{
    RenderPicture();
    CopyPictureToOverlay();
    if (m_overlay.isNull())
        return;
    {
        KvCanvas canvas(m_overlay);
        canvas.SetViewportOrigin(m_mapping.ViewportOrigin());
        if (clipRulers && bDispScale)
            ClipOutRulers(canvas);
        draw(canvas);
    }
    BlitOverlayToWindow();
}

std::optional<QSize> CKanvelView::AskShapeSize(int toolMode, QSize initial)
{
    if (m_shapeSizeAsker)
        return m_shapeSizeAsker(toolMode, initial);
    std::unique_ptr<KvShapeSizeDlg> dlg;
    if (toolMode == kToolRectangle)
        dlg = std::make_unique<CRectSizeDlg>(this);
    else
        dlg = std::make_unique<CCircleSizeDlg>(this);
    dlg->m_nWidth = uint32_t(initial.width());
    dlg->m_nHeight = uint32_t(initial.height());
    if (dlg->DoModal() != QDialog::Accepted)
        return std::nullopt;
    return QSize(int(dlg->m_nWidth), int(dlg->m_nHeight));
}

bool CKanvelView::IsSecondPressOfDoubleClick(QPoint logical)
{
    KvShapeToolState& st = m_mouse.shape;
    const uint32_t now = Ticks();
    const QPoint d = logical - st.lastPress;
    const bool second = st.pressSeen && uint32_t(now - st.lastPressTick) < uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval())
                        && d.manhattanLength() <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // A third press starts afresh.
    st.pressSeen = !second;
    st.lastPress = logical;
    st.lastPressTick = now;
    return second;
}

// ===== Entry points =============================================================================

void CKanvelView::ShapeToolPress(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    CCharData& chr = CurrentChar();
    const int32_t mode = chr.m_nToolMode;
    switch (mode) {
    case kToolAlignVertical:
    case kToolAlignHorizontal:
        AlignPress(pos);
        return;
    case kToolInsertOnCurvePoint:
    case kToolInsertOffCurvePoint:
        if (InsertPointPress(pos, modifiers))
            return;
        if (CurrentChar().m_nToolMode == kToolSelect) {
            // The tool has ended: the press goes on as the select tool's, so the new
            // (selected) point under the pointer follows a drag.
            SelectToolPress(pos, modifiers);
            return;
        }
        ShapeCommonPress(pos, modifiers);
        return;
    default:
        break;
    }

    if (IsPointTool(mode) && IsSecondPressOfDoubleClick(pos.logical))
        return;   // the double click that follows completes the contour
    const int hit = ShapeCommonPress(pos, modifiers);
    switch (mode) {
    case kToolOnCurvePoint:
    case kToolOffCurvePoint:
        if (PressCompletesContour(hit))
            return;
        AddDrawnPoint(pos.snapped, modifiers, mode == kToolOnCurvePoint);
        if (mode == kToolOffCurvePoint)
            InvalidatePointMarker(chr.m_arrPoints.back().x, chr.m_arrPoints.back().y);
        CommitEdit();
        return;
    case kToolPolygon:
        if (m_mouse.capture && PressCompletesContour(hit))
            return;
        // The capture stays until the polygon is completed; the points count as
        // changes at once and as one undo step when the polygon is closed.
        TakeCapture();
        m_mouse.shape.dragging = true;
        AddDrawnPoint(pos.snapped, modifiers, true);
        chr.m_bModified = 1;
        return;
    case kToolLine:
        if (PressCompletesContour(hit))
            return;
        LinePress(pos, hit);
        return;
    case kToolRectangle:
    case kToolEllipse:
        TakeCapture();
        m_mouse.shape.dragging = true;
        return;
    case kToolGuideLine:
        m_mouse.anchor = m_mouse.current = pos.font;
        TakeCapture();
        m_mouse.shape.dragging = true;
        return;
    case kToolMeasure: {
        // The measure starts on a point when one is under the pointer.
        const int p = HitTestPoint(pos.logical, m_nPointTolX, m_nPointTolY);
        const std::vector<CGlyphPoint>& points = chr.m_arrPoints;
        m_mouse.anchor = m_mouse.current =
            p >= 0 ? QPoint(points[size_t(p)].x, points[size_t(p)].y) : pos.font;
        TakeCapture();
        m_mouse.shape.dragging = true;
        return;
    }
    default:
        return;
    }
}

void CKanvelView::ShapeToolMove(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    if (!m_mouse.capture || !m_mouse.shape.dragging)
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    const double zoom = Zoom();
    const QPoint a = m_mouse.anchor;
    switch (CurrentChar().m_nToolMode) {
    case kToolLine:
    case kToolPolygon: {
        ShowCursorPosition(pos.snapped.x(), pos.snapped.y());
        QPoint p = pos.snapped;
        if (shift)
            p = SnapToEightDirections(a.x(), a.y(), p.x(), p.y());
        ShowOverlayFeedback([&](KvCanvas& c) { DrawBandLine(c, a.x(), a.y(), p.x(), p.y()); }, true);
        m_mouse.current = p;
        return;
    }
    case kToolRectangle:
    case kToolEllipse: {
        const QPoint s = pos.snapped;
        ShowCursorPosition(s.x(), s.y());
        QPoint first, second;
        ShapeCorners(s, shift, IsAltHeld(modifiers), first, second);
        const bool ellipse = CurrentChar().m_nToolMode == kToolEllipse;
        ShowOverlayFeedback(
            [&](KvCanvas& c) {
                if (ellipse)
                    DrawBandEllipse(c, first.x(), first.y(), second.x(), second.y());
                else
                    DrawBandRect(c, first.x(), first.y(), second.x(), second.y());
            },
            true);
        m_mouse.current = second;
        return;
    }
    case kToolGuideLine: {
        QPoint p = pos.font;
        if (shift)
            p = SnapToEightDirections(a.x(), a.y(), p.x(), p.y());
        m_mouse.current = p;
        ShowOverlayFeedback(
            [&](KvCanvas& c) {
                const KvPen old = c.SelectPen(KvPen{KvPenStyle::Dot, 1, 0xFF0000});
                const QPoint from = ToLogical(a, zoom), to = ToLogical(p, zoom);
                c.MoveTo(from.x(), from.y());
                c.LineTo(to.x(), to.y());
                c.SelectPen(old);
            },
            false);
        return;
    }
    case kToolMeasure: {
        QPoint p = pos.font;
        if (shift)
            p = SnapToEightDirections(a.x(), a.y(), p.x(), p.y());
        // The line with its start, length, angle and its crossings with the outline.
        const std::vector<CGlyphPoint> outline = CurrentChar().m_arrPoints;
        ShowOverlayFeedback(
            [&](KvCanvas& c) {
                DrawLineMeasurement(c, CDBPoint(a.x(), a.y()), CDBPoint(p.x(), p.y()), outline, true, true, true, false);
            },
            false);
        return;
    }
    default:
        return;
    }
}

void CKanvelView::ShapeToolRelease(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    if (!m_mouse.capture || !m_mouse.shape.dragging)
        return;
    switch (CurrentChar().m_nToolMode) {
    case kToolPolygon:
        return;   // the polygon keeps the capture between its clicks
    case kToolLine:
        LineRelease(pos);
        return;
    case kToolRectangle:
    case kToolEllipse:
        ShapeRelease(IsAltHeld(modifiers));
        return;
    case kToolGuideLine:
        GuideLineRelease();
        return;
    case kToolMeasure:
        GiveBackCapture();
        m_mouse.shape.dragging = false;
        viewport()->update();   // the measuring line goes
        ShapeToolEnds(true);
        return;
    default:
        // The tool changed under the gesture: it simply ends.
        GiveBackCapture();
        m_mouse.shape.dragging = false;
        viewport()->update();
        return;
    }
}

void CKanvelView::ShapeToolDoubleClick(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    (void)pos;
    (void)modifiers;
    if (IsPointTool(CurrentChar().m_nToolMode))
        CompleteDrawnContour();
}

// ===== Rectangle and ellipse ====================================================================

// The two corners of the shape for the pointer at s: from the anchor, or mirrored
// about it (Alt, or the from-centre style); a square or circle with Shift or the
// square style, its side the larger of the two distances.
void CKanvelView::ShapeCorners(QPoint s, bool shift, bool alt, QPoint& first, QPoint& second)
{
    const CCharData& chr = CurrentChar();
    const int32_t style = chr.m_nToolMode == kToolRectangle ? chr.m_nRectStyle : chr.m_nEllipseStyle;
    const QPoint a = m_mouse.anchor;
    const bool fromCentre = alt || (style & kShapeStyleFromCentre);
    if (!shift && !(style & kShapeStyleSquare)) {
        second = s;
        if (fromCentre) {
            first = 2 * a - s;
            m_mouse.shape.mirrored = first;
        } else {
            first = a;
        }
        return;
    }
    const int d = std::max(std::abs(s.x() - a.x()), std::abs(s.y() - a.y()));
    const int dx = s.x() <= a.x() ? -d : d;
    const int dy = s.y() <= a.y() ? -d : d;
    second = QPoint(a.x() + dx, a.y() + dy);
    if (fromCentre) {
        first = QPoint(a.x() - dx, a.y() - dy);
        m_mouse.shape.mirrored = first;
    } else {
        first = a;
    }
}

// The end of a rectangle or ellipse gesture. A click asks for the size (the click is
// the top-left corner, or with Alt the centre); a drag gives the corners. A shape
// leaving the edit range is not added.
void CKanvelView::ShapeRelease(bool alt)
{
    GiveBackCapture();
    m_mouse.shape.dragging = false;
    CCharData& chr = CurrentChar();
    const int32_t mode = chr.m_nToolMode;
    const QPoint a = m_mouse.anchor;
    bool added = false;
    QPoint first, second;
    bool haveShape = false;
    if (m_mouse.current == a) {
        if (const std::optional<QSize> size = AskShapeSize(mode, QSize(100, 100))) {
            const int w = size->width(), h = size->height();
            if (alt) {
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
        const int32_t style = mode == kToolRectangle ? chr.m_nRectStyle : chr.m_nEllipseStyle;
        first = alt || (style & kShapeStyleFromCentre) ? m_mouse.shape.mirrored : a;
        second = m_mouse.current;
        haveShape = true;
    }
    if (haveShape && IsWithinEditRange(first.x(), first.y()) && IsWithinEditRange(second.x(), second.y())) {
        if (mode == kToolRectangle)
            AddRectangleContour(first.x(), first.y(), second.x(), second.y());
        else
            AddEllipseContour(first.x(), first.y(), second.x(), second.y());
        added = true;
    }
    viewport()->update();
    ShapeToolEnds(false);
    chr.m_bContourClosed = 1;
    if (added)
        CommitEdit();
}

// ===== Line =====================================================================================

void CKanvelView::LinePress(const KvPointerPos& pos, int hit)
{
    (void)pos;
    CCharData& chr = CurrentChar();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    TakeCapture();
    m_mouse.shape.dragging = true;
    // A press on the glyph's last point continues the polyline from there; anywhere
    // else it first puts a point where it was pressed.
    if (!chr.m_bContourClosed && hit >= 0 && hit == int(points.size()) - 1)
        return;
    AddDrawnPoint(m_mouse.anchor, {}, true);
}

void CKanvelView::LineRelease(const KvPointerPos& pos)
{
    GiveBackCapture();
    m_mouse.shape.dragging = false;
    CCharData& chr = CurrentChar();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const int hit = HitTestPoint(pos.logical, m_nPointTolX, m_nPointTolY);
    const int ls = FindLastContourStart(points);
    const int last = int(points.size()) - 1;
    if (hit >= 0 && hit == ls && last - ls >= 2 && !points.back().IsContourEnd()) {
        // Back on the start point: the contour is complete.
        points.back().flags |= kPointContourEnd;
        chr.m_bContourClosed = 1;
        ShapeToolEnds(false);
        viewport()->update();
    } else if (m_mouse.current != m_mouse.anchor) {
        points.emplace_back(int32_t(m_mouse.current.x()), int32_t(m_mouse.current.y()), int32_t(kPointOnCurve));
        if (IsBoundingBoxShown())
            viewport()->update();
        else
            InvalidateLastCurveRun();
    }
    viewport()->update();   // the rubber line goes
    CommitEdit();
}

// ===== Alignment ================================================================================

void CKanvelView::AlignPress(const KvPointerPos& pos)
{
    CCharData& chr = CurrentChar();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const bool vertical = chr.m_nToolMode == kToolAlignVertical;
    const int hit = HitTestPoint(pos.logical, m_nPointTolX, m_nPointTolY);
    const int value = hit >= 0 ? (vertical ? points[size_t(hit)].x : points[size_t(hit)].y)
                               : (vertical ? pos.snapped.x() : pos.snapped.y());
    bool any = false;
    for (CGlyphPoint& p : points) {
        if (!(p.flags & kPointSelected))
            continue;
        (vertical ? p.x : p.y) = int16_t(value);
        any = true;
    }
    // The alignment tools work once, whatever the continuation setting says.
    chr.m_nToolMode = kToolSelect;
    SetToolCursor();
    viewport()->update();
    if (any)
        CommitEdit();
}

// ===== Inserting points =========================================================================

// Inserts a point into the segment under the pointer (with Shift: on-curve points at
// the nearby extrema). True when the press ends here.
bool CKanvelView::InsertPointPress(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    CCharData& chr = CurrentChar();
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const std::optional<KvSegmentHit> segment = HitTestGlyphSegment(pos.logical);
    if (!segment)
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    const int i = segment->segment;
    if (shift) {
        if (!AddExtremePointsNearClick(points, pos.snapped.x(), pos.snapped.y(), i))
            return true;
    } else {
        const int k = segment->endHalf ? i + 1 : i;
        if (!IsValidIndex(k, points.size()))
            return true;
        uint16_t flags = chr.m_nToolMode == kToolInsertOnCurvePoint ? uint16_t(kPointSelected | kPointOnCurve)
                                                                     : kPointSelected;
        if (points[size_t(k)].IsContourEnd()) {
            points[size_t(k)].flags &= uint16_t(~kPointContourEnd);
            flags |= kPointContourEnd;
        }
        points.insert(points.begin() + k + 1, CGlyphPoint(int32_t(pos.font.x()), int32_t(pos.font.y()), int32_t(flags)));
    }
    CommitEdit();
    ShapeToolEnds(false);
    return shift;
}

// ===== Guide line and measure ====================================================================

void CKanvelView::GuideLineRelease()
{
    GiveBackCapture();
    m_mouse.shape.dragging = false;
    viewport()->update();   // the dotted line goes
    QPoint p1 = m_mouse.anchor, p2 = m_mouse.current;
    if (p1.x() > p2.x())
        std::swap(p1, p2);
    const double dx = double(p2.x()) - p1.x(), dy = double(p2.y()) - p1.y();
    if (dx == 0 && dy == 0)
        return;   // no line: the tool stays
    const double a = Round(std::atan2(dy, dx) * 180.0 / std::numbers::pi * 100.0) / 100.0;
    if (a >= -45 && a <= 45) {
        const double offset = p1.y() - p1.x() * dy / dx;
        m_arrHorzGuides.emplace_back(RoundToInt16(offset), a);
    } else {
        const double offset = p1.x() - p1.y() * dx / dy;
        m_arrVertGuides.emplace_back(RoundToInt16(offset), a > 0 ? a - 90 : a + 90);
    }
    ShapeToolEnds(true);
}

