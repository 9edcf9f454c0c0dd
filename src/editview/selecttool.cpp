// The select tool of the edit view (tool modes 0 and 22): clicks select points,
// curves and contours, a band selects what it covers, drags move points and bend
// curves, double clicks act on points and contours. Also the view's hit tests,
// selection operations and rubber-band drawing at its own zoom and resolution.

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/rubberband.h"
#include "editview/selectionops.h"
#include "editview/toolgeometry.h"
#include "platform/checkedarray.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsSelected(const CGlyphPoint& p) { return p.flags & kPointSelected; }

int MulDiv96(int v, int dpi) { return int(std::lround(double(v) * dpi / 96)); }

bool PointsMoved(const std::vector<CGlyphPoint>& now, const std::vector<CGlyphPoint>& before)
{
    if (now.size() != before.size())
        return true;
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i].x != before[i].x || now[i].y != before[i].y)
            return true;
    }
    return false;
}

} // namespace

// ===== Hit tests ===========================================================================

KvHandleSizes CKanvelView::HandleSizes() const
{
    KvHandleSizes z;
    z.pointTolX = m_nPointTolX;
    z.pointTolY = m_nPointTolY;
    z.markerTolX = m_nMarkerTolX;
    z.markerTolY = m_nMarkerTolY;
    z.halfX = m_nHandleHalfX;
    z.halfY = m_nHandleHalfY;
    z.offsetX = m_nHandleOffX;
    z.offsetY = m_nHandleOffY;
    z.distX = m_nHandleDistX;
    z.distY = m_nHandleDistY;
    z.iconW = m_nHandleIconW;
    z.iconH = m_nHandleIconH;
    return z;
}

int CKanvelView::HitTestPoint(QPoint pt, int tolX, int tolY) const
{
    return HitTester().HitTestPoint(CurrentChar().m_arrPoints, pt, tolX, tolY);
}

int CKanvelView::HitTestOnCurvePoint(QPoint pt, int tolX, int tolY) const
{
    return HitTester().HitTestOnCurvePoint(CurrentChar().m_arrPoints, pt, tolX, tolY);
}

int CKanvelView::HitTestSelectedPoint(QPoint pt, int tolX, int tolY) const
{
    return HitTester().HitTestSelectedPoint(CurrentChar().m_arrPoints, pt, tolX, tolY);
}

std::optional<KvSegmentHit> CKanvelView::HitTestOutlineSegment(const std::vector<CGlyphPoint>& points,
                                                               double tolerance, QPoint pt) const
{
    return HitTester().HitTestOutlineSegment(points, tolerance, pt);
}

std::optional<KvSegmentHit> CKanvelView::HitTestSelectedSegment(double tolerance, QPoint pt) const
{
    return HitTester().HitTestSelectedSegment(CurrentChar().m_arrPoints, tolerance, pt);
}

bool CKanvelView::IsNearLine(QPoint pt, double x1, double y1, double x2, double y2, double tolerance) const
{
    return HitTester().IsNearLine(pt, x1, y1, x2, y2, tolerance);
}

std::optional<KvSegmentHit> CKanvelView::HitTestGlyphSegment(QPoint pt) const
{
    return HitTester().HitTestOutlineSegment(CurrentChar().m_arrPoints, kGlyphSegmentTolerance, pt);
}

int CKanvelView::HitTestDragCopyPoint(QPoint pt) const
{
    const auto& points = ViewData().m_arrDragPoints;
    const KvHitTester tester = HitTester();
    for (int i = 0; i < int(points.size()); ++i) {
        if (tester.HitTestPoint({points[size_t(i)]}, pt, m_nPointTolX, m_nPointTolY) == 0)
            return i;
    }
    return -1;
}

std::optional<KvSegmentHit> CKanvelView::HitTestDragCopySegment(QPoint pt) const
{
    return HitTester().HitTestOutlineSegment(ViewData().m_arrDragPoints, kDragCopySegmentTolerance, pt);
}

int CKanvelView::HitTestSelectionHandles(QPoint pt, bool rotateMode)
{
    const KvHandleHit hit = ::HitTestSelectionHandles(HitTester(), ViewData(), pt, rotateMode, HandleSizes(),
                                                      m_doc.m_prefs.bEnableInternalClickSelRect != 0);
    if (hit.handle != 0)
        m_nBoxHandle = hit.handle;
    return hit.cursorId;
}

KvLogicalRect CKanvelView::ClientLogicalRect() const
{
    const QPoint topLeft = m_mapping.DeviceToLogical({0, 0});
    const QSize size = viewport()->size();
    const QPoint bottomRight = m_mapping.DeviceToLogical({size.width(), size.height()});
    return {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

bool CKanvelView::IsOnAdvanceLine(int logicalX) const
{
    return HitTester().IsOnVerticalMetricLine(m_doc.GetAdvanceWidth(CurrentChar().m_nGlyphIndex), logicalX);
}

bool CKanvelView::IsOnOriginLine(int logicalX) const { return HitTester().IsOnVerticalMetricLine(0, logicalX); }

bool CKanvelView::IsOnVerticalCentreLine(int logicalX) const
{
    return HitTester().IsOnVerticalMetricLine(CurrentChar().m_nVertCenter, logicalX);
}

bool CKanvelView::IsOnVerticalTopLine(int logicalY) const
{
    return HitTester().IsOnHorizontalMetricLine(CurrentChar().m_nVertTop, logicalY);
}

bool CKanvelView::IsOnVerticalBottomLine(int logicalY) const
{
    return HitTester().IsOnHorizontalMetricLine(-CurrentChar().m_nVertBottom, logicalY);
}

bool CKanvelView::HitTestAdvanceMarker(QPoint device) const
{
    const int x = m_mapping.FontToDevice(m_doc.GetAdvanceWidth(CurrentChar().m_nGlyphIndex), 0).x();
    return HitTester().HitTestHorizontalRulerMarker(device, x);
}

bool CKanvelView::HitTestVerticalCentreMarker(QPoint device) const
{
    return HitTester().HitTestHorizontalRulerMarker(device, m_mapping.FontToDevice(CurrentChar().m_nVertCenter, 0).x());
}

bool CKanvelView::HitTestVerticalTopMarker(QPoint device) const
{
    return HitTester().HitTestVerticalRulerMarker(device, m_mapping.FontToDevice(0, CurrentChar().m_nVertTop).y());
}

bool CKanvelView::HitTestVerticalBottomMarker(QPoint device) const
{
    return HitTester().HitTestVerticalRulerMarker(device, m_mapping.FontToDevice(0, -CurrentChar().m_nVertBottom).y());
}

// ===== Selection operations ====================================================================

void CKanvelView::SelectContourOfPoint(int index)
{
    KvSelectionOps::SelectContourOfPoint(CurrentChar().m_arrPoints, index);
    CommitSelectionChange();
    Selection().UpdateSelectionBox(true);
}

void CKanvelView::SelectCurveAroundPoint(int index)
{
    KvSelectionOps::SelectCurveAroundPoint(CurrentChar().m_arrPoints, index);
    CommitSelectionChange();
    Selection().UpdateSelectionBox(true);
}

void CKanvelView::UnselectCurveAroundPoint(int index)
{
    KvSelectionOps::UnselectCurveAroundPoint(CurrentChar().m_arrPoints, index);
    CommitSelectionChange();
    Selection().UpdateSelectionBox(true);
}

bool CKanvelView::SelectFromBand(bool (*select)(std::vector<CGlyphPoint>&, const KvBand&))
{
    const CViewData& v = ViewData();
    const KvBand band{v.m_nSelLeft, v.m_nSelBottom, v.m_nSelRight, v.m_nSelTop};
    if (!select(CurrentChar().m_arrPoints, band))
        return false;
    CommitSelectionChange();
    KvSelectionEditor editor = Selection();
    const bool computed = editor.ComputeSelectionBox();
    if (computed)
        editor.ResetTransformCentre();
    return computed;
}

int CKanvelView::SelectPointsInBand() { return SelectFromBand(KvSelectionOps::SelectPointsInBand) ? 1 : 0; }

int CKanvelView::SelectContoursTouchingBand()
{
    return SelectFromBand(KvSelectionOps::SelectContoursTouchingBand) ? 1 : 0;
}

int CKanvelView::SelectContoursInsideBand() { return SelectFromBand(KvSelectionOps::SelectContoursInsideBand) ? 1 : 0; }

bool CKanvelView::SelectContoursTouchingRegion(const KvRegion& region)
{
    return KvSelectionOps::SelectContoursTouchingRegion(CurrentChar().m_arrPoints, region);
}

bool CKanvelView::SelectContoursInsideRegion(const KvRegion& region)
{
    return KvSelectionOps::SelectContoursInsideRegion(CurrentChar().m_arrPoints, region);
}

std::pair<int32_t, int32_t> CKanvelView::EstimateStrokeWidth(const std::vector<CGlyphPoint>& points) const
{
    return KvSelectionOps::EstimateStrokeWidth(points);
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
    ViewData().m_bSelBoxValid = 0;
    viewport()->update();
    return true;
}

bool CKanvelView::InvertPointSelection()
{
    if (!KvSelectionOps::InvertSelection(CurrentChar().m_arrPoints))
        return false;
    if (!Selection().UpdateSelectionBox(true))
        ViewData().m_bSelBoxValid = 0;
    viewport()->update();
    return true;
}

void CKanvelView::ClipOutRulers(KvCanvas& canvas) const
{
    const QSize size = viewport()->size();
    canvas.SetClipRect(QRect(QPoint(m_nRulerWidth, m_nRulerHeight), QPoint(size.width() - 1, size.height() - 1)));
}

// ===== Rubber bands ==============================================================================

void CKanvelView::DrawBandLine(KvCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    KvRubberBand::DrawBandLine(canvas, Zoom(), x1, y1, x2, y2);
}

void CKanvelView::DrawBandRect(KvCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    KvRubberBand::DrawBandRect(canvas, Zoom(), x1, y1, x2, y2);
}

void CKanvelView::DrawBandEllipse(KvCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    KvRubberBand::DrawBandEllipse(canvas, Zoom(), x1, y1, x2, y2);
}

void CKanvelView::DrawBandQuad(KvCanvas& canvas, const std::array<QPoint, 4>& corners) const
{
    KvRubberBand::DrawBandQuad(canvas, Zoom(), corners);
}

void CKanvelView::DrawBoxBand(KvCanvas& canvas, int32_t x, int32_t y) const
{
    const CViewData& v = ViewData();
    KvRubberBand::DrawBoxBand(canvas, Zoom(), v.m_nSelLeft, v.m_nSelBottom, x, y);
}

void CKanvelView::DrawCrosshair(KvCanvas& canvas, int32_t x, int32_t y) const
{
    KvRubberBand::DrawCrosshair(canvas, Zoom(), x, y, viewport()->rect(), bDispGridLine != 0);
}

// The band from the box's left-bottom corner to corner, on a fresh copy of the
// picture, shown at once.
void CKanvelView::ShowRubberBand(QPoint corner)
{
    RenderPicture();
    CopyPictureToOverlay();
    if (m_overlay.isNull())
        return;
    {
        KvCanvas canvas(m_overlay);
        canvas.SetViewportOrigin(m_mapping.ViewportOrigin());
        if (bDispScale)
            ClipOutRulers(canvas);
        const CViewData& v = ViewData();
        DrawBandRect(canvas, v.m_nSelLeft, v.m_nSelBottom, corner.x(), corner.y());
    }
    m_mouse.bandShown = true;
    m_mouse.bandCorner = corner;
    BlitOverlayToWindow();
}

// Two lines from a pressed or dragged point to the rulers.
void CKanvelView::ShowPointCrosshair(QPoint fontPoint)
{
    RenderPicture();
    CopyPictureToOverlay();
    if (m_overlay.isNull())
        return;
    {
        KvCanvas canvas(m_overlay);
        canvas.SetViewportOrigin(m_mapping.ViewportOrigin());
        ClipOutRulers(canvas);
        DrawCrosshair(canvas, fontPoint.x(), fontPoint.y());
    }
    BlitOverlayToWindow();
}

// ===== The select tool ===========================================================================

void CKanvelView::SelectToolPress(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    CViewData& view = ViewData();
    CCharData& chr = view.m_charData;
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const KvDocPreferences& prefs = m_doc.m_prefs;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = IsAltHeld(modifiers);
    const KvHitTester tester = HitTester();
    m_mouse.moved = false;
    m_mouse.gesture = KvSelectGesture::None;

    // The selection box's handles come first: move, scale, rotate, skew, centre.
    if (view.m_arrDragPoints.empty() && HandleDragPress(pos, modifiers))
        return;

    // Common press steps.
    m_mouse.anchor = m_mouse.current = pos.snapped;
    bool redraw = false;
    int hit = -1;
    if (!view.m_arrDragPoints.empty()) {
        if (chr.m_nToolMode == kToolSelect
            && (HitTestDragCopyPoint(pos.logical) >= 0 || HitTestDragCopySegment(pos.logical))) {
            m_mouse.dragReference = pos.snapped;
            if (!ctrl)
                m_bDragCopyReplace = true;
            m_mouse.gesture = KvSelectGesture::FloatingDrag;
            TakeCapture();
            return;
        }
        view.m_arrDragPoints.clear();
        view.m_arrPreDragPoints.clear();
        m_bDragCopyReplace = false;
        viewport()->update();
        redraw = true;
    } else {
        hit = tester.HitTestPoint(points, pos.logical, m_nPointTolX, m_nPointTolY);
        if (hit < 0)
            hit = tester.HitTestPoint(points, pos.logical, m_nPointTolX + MulDiv96(1, m_nDpiX),
                                      m_nPointTolY + MulDiv96(1, m_nDpiY));
    }
    if (!shift && !ctrl && (hit < 0 || !IsSelected(points[size_t(hit)]))) {
        if (KvSelectionOps::HasSelectedPoints(points)) {
            ClearPointSelection();
            viewport()->update();
            redraw = true;
        }
        view.m_bSelBoxValid = 0;
        if (chr.m_nToolMode == kToolRotateSkew)
            chr.m_nToolMode = kToolSelect;
    }
    if (redraw)
        CommitSelectionChange();

    if (hit >= 0) {
        // Press on a point: it (and the selection through it) follows the pointer.
        const bool onCurve = points[size_t(hit)].IsOnCurve();
        m_mouse.anchor = m_mouse.dragReference = onCurve ? pos.snapped : pos.font;
        if (ctrl && !shift && IsSelected(points[size_t(hit)])) {
            points[size_t(hit)].flags &= uint16_t(~kPointSelected);
            Selection().UpdateSelectionBox(true);
            viewport()->update();
            CommitSelectionChange();
            return;
        }
        if (shift)
            KvSelectionOps::SelectRangeInContour(points, hit, ctrl);
        else
            points[size_t(hit)].flags |= kPointSelected;
        m_nTargetPoint = hit;
        m_mouse.gesture = KvSelectGesture::PointDrag;
        TakeCapture();
        Selection().UpdateSelectionBox(true);
        if (prefs.bAutoOnRetouchRotate)
            OnToolRotateSlant();
        viewport()->update();
        m_arrDragStartPoints = points;
        if (bDispScale && KvSelectionOps::CountSelectedPoints(points) < 2)
            ShowPointCrosshair(pos.font);
        CommitSelectionChange();
        return;
    }

    // Press on empty space or on the outline: rulers, metric lines and guide lines first.
    if (chr.m_nToolMode == kToolSelect && GuideOrMetricPress(pos, modifiers))
        return;
    const std::optional<KvSegmentHit> segment = tester.HitTestOutlineSegment(points, kGlyphSegmentTolerance, pos.logical);
    if (!segment) {
        TakeCapture();
        view.m_nSelLeft = view.m_nSelRight = pos.font.x();
        view.m_nSelBottom = view.m_nSelTop = pos.font.y();
        m_mouse.gesture = KvSelectGesture::RubberBand;
        m_mouse.bandShown = false;
        if (shift)
            viewport()->update();
        return;
    }
    if (prefs.bEnableDragContourLine || alt) {
        const int k = segment->segment;
        const int s = FindContourStart(points, k);
        const int e = std::max(FindContourEnd(points, k), k);
        auto nextOf = [&](int i) { return i >= e ? s : i + 1; };
        const CGlyphPoint& first = At(points, k);
        const CGlyphPoint& next = At(points, nextOf(k));
        const CGlyphPoint& afterNext = At(points, nextOf(nextOf(k)));
        bool clickOnly = false;
        if (first.IsOnCurve() && next.IsOnCurve() && !alt)
            clickOnly = true;   // a straight segment: a click selects it, Alt bends it
        if (tester.HitTestOnCurvePoint(points, pos.logical, MulDiv96(10, m_nDpiX), MulDiv96(10, m_nDpiY)) >= 0)
            clickOnly = true;
        if (first.IsOnCurve() && segment->position < 0.1)
            clickOnly = true;
        if (segment->position > 0.9 && (next.IsOnCurve() || afterNext.IsOnCurve()))
            clickOnly = true;
        m_mouse.clickOnly = clickOnly;
        m_mouse.anchor = m_mouse.current = pos.font;
        m_mouse.segment = k;
        m_mouse.segmentSide = segment->endHalf;
        m_mouse.segmentT = segment->position;
        m_mouse.curveChanged = false;
        m_arrDragStartPoints = points;
        m_mouse.curveReference = points;
        m_mouse.gesture = KvSelectGesture::CurveDrag;
        TakeCapture();
        return;
    }
    if (prefs.bEnableClickSelectLine) {
        SelectCurveAroundPoint(segment->segment);
        if (prefs.bAutoOnRetouchRotate)
            OnToolRotateSlant();
        viewport()->update();
    }
}

void CKanvelView::SelectToolMove(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    CViewData& view = ViewData();
    std::vector<CGlyphPoint>& points = view.m_charData.m_arrPoints;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (HandleDragMove(pos, modifiers))
        return;
    switch (m_mouse.gesture) {
    case KvSelectGesture::RubberBand:
        view.m_nSelRight = pos.font.x();
        view.m_nSelTop = pos.font.y();
        ShowRubberBand(pos.font);
        return;
    case KvSelectGesture::CurveDrag:
        if (!m_mouse.clickOnly
            && DragContourLine(points, m_mouse.curveReference, m_mouse.segment, m_mouse.segmentSide, m_mouse.segmentT,
                               m_mouse.anchor, pos.font))
            m_mouse.curveChanged = true;
        viewport()->update();
        return;
    case KvSelectGesture::FloatingDrag: {
        ShowCursorPosition(pos.snapped.x(), pos.snapped.y());
        QPoint point = pos.snapped;
        if (point == m_mouse.dragReference)
            return;
        if (shift)
            point = SnapToEightDirections(m_mouse.anchor.x(), m_mouse.anchor.y(), point.x(), point.y());
        Selection().MoveSelectedDragPoints(point.x() - m_mouse.dragReference.x(),
                                           point.y() - m_mouse.dragReference.y());
        m_mouse.dragReference = point;
        viewport()->update();
        return;
    }
    case KvSelectGesture::PointDrag: {
        if (!IsValidIndex(m_nTargetPoint, points.size()))
            return;
        const bool onCurve = points[size_t(m_nTargetPoint)].IsOnCurve();
        QPoint point = onCurve ? pos.snapped : pos.font;
        ShowCursorPosition(point.x(), point.y());
        if (shift)
            point = SnapToEightDirections(m_mouse.anchor.x(), m_mouse.anchor.y(), point.x(), point.y());
        if (point == m_mouse.dragReference)
            return;
        if (KvSelectionOps::CountSelectedPoints(points) < 2) {
            CGlyphPoint& p = points[size_t(m_nTargetPoint)];
            p.x = ClampToCoordinate(int64_t(point.x()));
            p.y = ClampToCoordinate(int64_t(point.y()));
        } else {
            Selection().MoveSelectedPoints(point.x() - m_mouse.dragReference.x(),
                                           point.y() - m_mouse.dragReference.y());
        }
        m_mouse.dragReference = point;
        m_mouse.moved = true;
        viewport()->update();
        if (bDispScale && KvSelectionOps::CountSelectedPoints(points) < 2)
            ShowPointCrosshair(point);
        return;
    }
    default:
        return;
    }
}

void CKanvelView::SelectToolRelease(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    CViewData& view = ViewData();
    CCharData& chr = view.m_charData;
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const KvDocPreferences& prefs = m_doc.m_prefs;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const KvSelectGesture gesture = m_mouse.gesture;
    if (HandleDragRelease(pos, modifiers))
        return;
    if (!m_mouse.capture)
        return;
    GiveBackCapture();
    m_mouse.gesture = KvSelectGesture::None;
    switch (gesture) {
    case KvSelectGesture::RubberBand: {
        const KvBand band{view.m_nSelLeft, view.m_nSelBottom, view.m_nSelRight, view.m_nSelTop};
        if (band.HasExtent()) {
            if (ctrl)
                SelectContoursTouchingBand();
            else if (IsAltHeld(modifiers))
                SelectContoursInsideBand();
            else
                SelectPointsInBand();
        }
        // The box follows the selection: a band that selected nothing leaves the box
        // of what was selected before (or none).
        Selection().UpdateSelectionBox(true);
        if (prefs.bAutoOnRetouchRotate)
            OnToolRotateSlant();
        m_mouse.bandShown = false;
        viewport()->update();
        break;
    }
    case KvSelectGesture::CurveDrag:
        m_mouse.curveReference.clear();
        if (m_mouse.curveChanged) {
            CommitEdit();
        } else if (prefs.bEnableClickSelectLine && IsValidIndex(m_mouse.segment, points.size())) {
            SelectCurveAroundPoint(m_mouse.segment);
            if (prefs.bAutoOnRetouchRotate)
                OnToolRotateSlant();
        }
        viewport()->update();
        break;
    case KvSelectGesture::FloatingDrag:
        if (pos.snapped != m_mouse.anchor) {
            std::vector<CGlyphPoint> dropped = view.m_arrDragPoints;
            if (m_bDragCopyReplace)
                dropped.insert(dropped.end(), view.m_arrPreDragPoints.begin(), view.m_arrPreDragPoints.end());
            else
                dropped.insert(dropped.begin(), points.begin(), points.end());
            points = std::move(dropped);
            Selection().UpdateSelectionBox(true);
            view.m_arrDragPoints.clear();
            view.m_arrPreDragPoints.clear();
            CommitEdit();
        }
        m_bDragCopyReplace = false;
        break;
    case KvSelectGesture::PointDrag: {
        (void)pos;
        // Committed only when a point really moved: a drag that came back to where it
        // began changed nothing and takes no undo step.
        if (m_mouse.moved && PointsMoved(points, m_arrDragStartPoints)) {
            Selection().UpdateSelectionBox(true);
            CommitEdit();
        } else if (ctrl) {
            CommitSelectionChange();
            KvSelectionEditor editor = Selection();
            if (editor.ComputeSelectionBox())
                editor.ResetTransformCentre();
            if (editor.HasSelectionExtent())
                view.m_bSelBoxValid = 1;
            viewport()->update();
        } else if (bDispScale) {
            viewport()->update();
        }
        break;
    }
    default:
        break;
    }
    m_mouse.moved = false;
    m_arrDragStartPoints.clear();
}

void CKanvelView::SelectToolDoubleClick(const KvPointerPos& pos, Qt::KeyboardModifiers modifiers)
{
    CViewData& view = ViewData();
    CCharData& chr = view.m_charData;
    std::vector<CGlyphPoint>& points = chr.m_arrPoints;
    const KvDocPreferences& prefs = m_doc.m_prefs;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const KvHitTester tester = HitTester();
    if (view.m_bSelBoxValid) {
        const int cursor = HitTestSelectionHandles(pos.logical, true);
        if (cursor == kCursorTransformCentre && chr.m_nToolMode == kToolRotateSkew) {
            OnTransformCentre();
            return;
        }
        if (cursor >= kCursorSizeNwse && cursor <= kCursorSizeNs) {
            OnToolRotateSlant();
            viewport()->update();
            return;
        }
    }
    const int p = tester.HitTestPoint(points, pos.logical, m_nPointTolX, m_nPointTolY);
    if (p >= 0) {
        if (ctrl) {
            m_nTargetPoint = p;   // numeric input of the point: not in this window yet
            Selection().ComputeSelectionBox();
            return;
        }
        switch (prefs.nPointDblClkMode) {
        case 1:
            m_nTargetPoint = p;
            ToggleTargetPointOnCurve();
            break;
        case 2:
        case 3:
            if (prefs.nPointDblClkMode == 3) {
                const int s = FindContourStart(points, p);
                const int e = FindContourEnd(points, p);
                if (e >= 0)
                    KvSelectionOps::SelectContoursNestedIn(points, s, e);
            }
            SelectContourOfPoint(p);
            if (prefs.bAutoOnRetouchRotate)
                OnToolRotateSlant();
            viewport()->update();
            break;
        case 4:
            m_nTargetPoint = p;
            break;
        default:
            break;
        }
        return;
    }
    std::optional<KvSegmentHit> segment = tester.HitTestOutlineSegment(points, kGlyphSegmentTolerance, pos.logical);
    if (!segment)
        segment = tester.HitTestOutlineSegment(points, kWideSegmentTolerance, pos.logical);
    if (!segment) {
        // The guides under the pointer become the targets of the guide-line
        // properties, which open on them.
        m_nTargetVertGuide = m_nTargetHorzGuide = -1;
        if (m_bShowGuides) {
            const KvLogicalRect client = ClientLogicalRect();
            m_nTargetVertGuide = tester.HitTestVerticalGuide(m_arrVertGuides, pos.logical, client);
            m_nTargetHorzGuide = tester.HitTestHorizontalGuide(m_arrHorzGuides, pos.logical, client);
            if (m_nTargetVertGuide >= 0 || m_nTargetHorzGuide >= 0)
                OnGuideLineProperties();
        }
        return;
    }
    if (prefs.nContourDblClkMode == 0)
        return;
    if (!ctrl)
        KvSelectionOps::SelectNone(points);
    if (prefs.nContourDblClkMode == 1 || prefs.nContourDblClkMode == 2) {
        if (prefs.nContourDblClkMode == 2) {
            const int s = FindContourStart(points, segment->segment);
            const int e = FindContourEnd(points, segment->segment);
            if (e >= 0)
                KvSelectionOps::SelectContoursNestedIn(points, s, e);
        }
        SelectContourOfPoint(segment->segment);
        if (prefs.bAutoOnRetouchRotate)
            OnToolRotateSlant();
    } else {
        view.m_bSelBoxValid = 0;
        CommitSelectionChange();
    }
    viewport()->update();
}

void CKanvelView::SelectToolHover(const KvPointerPos& pos)
{
    const CViewData& view = ViewData();
    const bool floating = !view.m_arrDragPoints.empty();
    if (view.m_bSelBoxValid) {
        m_nHoverCursorId = HitTestSelectionHandles(pos.logical, CurrentChar().m_nToolMode == kToolRotateSkew);
        SetToolCursor();
        if (m_nHoverCursorId != kCursorArrow || !floating)
            return;
    }
    if (!floating) {
        const int hit = HitTestPoint(pos.logical, m_nPointTolX + MulDiv96(1, m_nDpiX), m_nPointTolY + MulDiv96(1, m_nDpiY));
        m_nHoverCursorId = hit >= 0 ? kCursorOverPoint : kCursorArrow;
    } else {
        m_nHoverCursorId =
            HitTestDragCopyPoint(pos.logical) >= 0 || HitTestDragCopySegment(pos.logical) ? kCursorMove : kCursorArrow;
    }
}
