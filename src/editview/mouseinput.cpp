// The mouse input frame of the edit view: pointer conversion, snapping, the edit
// range, capture, the triple click, middle-button panning, the dispatch of presses,
// moves and releases by tool mode, and the commit of a finished edit.

#include "editview/mouseinput.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/selectionops.h"
#include "editview/toolgeometry.h"
#include "platform/checkedarray.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>

namespace KvMouseInput {

QPoint SnapToGrid(int32_t gridSize, QPoint p)
{
    const uint32_t g = uint32_t(gridSize);
    if (g <= 1)
        return p;
    const int64_t gg = g, half = gg / 2;
    auto snap = [&](int64_t v) {
        const int64_t shifted = v >= 0 ? v + half : v - half + 1;
        return int32_t(shifted / gg * gg);   // truncation toward zero
    };
    return {snap(p.x()), snap(p.y())};
}

QPoint ClampToEditRange(QPoint p)
{
    return {::ClampToEditRange(int64_t(p.x())), ::ClampToEditRange(int64_t(p.y()))};
}

bool IsTripleClick(uint32_t now, uint32_t lastDoubleClick)
{
    return uint32_t(now - lastDoubleClick) < kTripleClickMs;
}

void ApplyToolContinuation(CCharData& character, bool paletteToolContinue)
{
    if (paletteToolContinue == (character.m_bToolRepeat != 0))
        character.m_nToolMode = kToolSelect;
}

KvToolFamily ToolFamilyOf(int32_t toolMode)
{
    switch (toolMode) {
    case kToolSelect:
    case kToolRotateSkew:
        return KvToolFamily::Select;
    case kToolOnCurvePoint:
    case kToolOffCurvePoint:
    case kToolRectangle:
    case kToolEllipse:
    case kToolLine:
    case kToolPolygon:
    case kToolAlignVertical:
    case kToolAlignHorizontal:
    case kToolInsertOnCurvePoint:
    case kToolInsertOffCurvePoint:
    case kToolGuideLine:
    case kToolMeasure:
        return KvToolFamily::Shape;
    case kToolPencil:
    case kToolThickPencil:
    case kToolEraser:
    case kToolZoom:
    case kToolScroll:
    case kToolLasso:
    case kToolCutSelect:
    case kToolKnife:
    case kToolGlue:
        return KvToolFamily::Freehand;
    default:
        return KvToolFamily::None;
    }
}

} // namespace KvMouseInput

// ===== Conversion and commit ================================================================

KvPointerPos CKanvelView::PointerPosition(QPoint device, bool clampToEditRange) const
{
    KvPointerPos pos;
    pos.logical = m_mapping.DeviceToLogical(device);
    pos.font = m_mapping.LogicalToFont(pos.logical);
    if (clampToEditRange)
        pos.font = KvMouseInput::ClampToEditRange(pos.font);
    pos.snapped = SnapToGrid(pos.font);
    return pos;
}

QPoint CKanvelView::SnapToGrid(QPoint fontPoint) const
{
    return m_doc.m_prefs.bSnapToGrid ? KvMouseInput::SnapToGrid(m_doc.m_prefs.nGridSize, fontPoint) : fontPoint;
}

void CKanvelView::CommitEdit()
{
    CCharData& chr = CurrentChar();
    chr.m_bModified = 1;
    PushUndoSnapshot(chr);
    viewport()->update();
    RefreshActiveGridView();
}

void CKanvelView::CommitSelectionChange()
{
    m_doc.CommitAndRefreshGridView();
}

void CKanvelView::SetTickSource(std::function<uint32_t()> ticks)
{
    m_tickSource = std::move(ticks);
}

uint32_t CKanvelView::Ticks() const
{
    if (m_tickSource)
        return m_tickSource();
    return uint32_t(m_tickTimer.elapsed());
}

// ===== Capture ================================================================================

void CKanvelView::TakeCapture()
{
    m_mouse.capture = true;
    m_bCapture = true;
    // The offscreen platform (tests) has no pointer to grab; presses and moves reach
    // the pressed widget all the same.
    if (viewport()->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        viewport()->grabMouse();
}

void CKanvelView::GiveBackCapture()
{
    m_mouse.capture = false;
    m_bCapture = false;
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
}

void CKanvelView::OnCaptureLost()
{
    if (!m_mouse.capture || m_bEndingGesture)
        return;
    // The gesture ends as a release at the last position would: a drag is committed
    // once, a band selects, a pan stops.
    m_bEndingGesture = true;
    try {
        if (m_mouse.gesture == KvSelectGesture::Pan)
            EndPan();
        else
            DispatchRelease(m_mouse.lastDevice, m_mouse.lastModifiers);
    } catch (...) {
        m_bEndingGesture = false;
        GiveBackCapture();
        m_mouse.gesture = KvSelectGesture::None;
        throw;
    }
    m_bEndingGesture = false;
    GiveBackCapture();
    m_mouse.gesture = KvSelectGesture::None;
    m_arrDragStartPoints.clear();
}

// ===== Qt events ==============================================================================

void CKanvelView::mousePressEvent(QMouseEvent* event)
{
    const QPoint device = event->position().toPoint();
    m_mouse.lastDevice = device;
    m_mouse.lastModifiers = event->modifiers();
    // A run of arrow-key moves ends before the mouse takes over (its key release may
    // never come). The right button's menu comes with the context-menu event.
    EndNudgeRun();
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(device, event->modifiers());
    else if (event->button() == Qt::MiddleButton)
        OnMButtonDown(device);
    event->accept();
}

void CKanvelView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint device = event->position().toPoint();
    m_mouse.lastDevice = device;
    m_mouse.lastModifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(device, event->modifiers());
    else if (event->button() == Qt::MiddleButton)
        OnMButtonUp();
    event->accept();
}

void CKanvelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint device = event->position().toPoint();
    m_mouse.lastDevice = device;
    m_mouse.lastModifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(device, event->modifiers());
    event->accept();
}

void CKanvelView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are not the pointer's own while arrow keys move the selection or two
    // fingers zoom and pan.
    if (IsNudging() || IsTouchGestureActive()) {
        event->accept();
        return;
    }
    const QPoint device = event->position().toPoint();
    m_mouse.lastDevice = device;
    m_mouse.lastModifiers = event->modifiers();
    OnMouseMove(device, event->modifiers());
    SetToolCursor();
    event->accept();
}

void CKanvelView::focusOutEvent(QFocusEvent* event)
{
    // The key release that would end a run of arrow-key moves goes elsewhere now.
    EndNudgeRun();
    m_keys.Clear();
    viewport()->update();
    OnCaptureLost();
    QAbstractScrollArea::focusOutEvent(event);
}

void CKanvelView::hideEvent(QHideEvent* event)
{
    OnCaptureLost();
    QAbstractScrollArea::hideEvent(event);
}

bool CKanvelView::IsAltHeld(Qt::KeyboardModifiers modifiers) const
{
    return (modifiers & Qt::AltModifier) || m_keys.IsDown(Qt::Key_Alt);
}

// ===== Handlers =================================================================================

void CKanvelView::OnLButtonDown(QPoint device, Qt::KeyboardModifiers modifiers)
{
    ViewData();   // an editing state outside the document's array is reported, nothing happens
    const KvPointerPos pos = PointerPosition(device, false);
    m_mouse.downLogical = pos.logical;
    m_mouse.downFont = pos.font;
    if (m_mouse.doubleClickSeen && KvMouseInput::IsTripleClick(Ticks(), m_mouse.lastDoubleClickTick)) {
        m_mouse.doubleClickSeen = false;
        OnTripleClick(pos);
        return;
    }
    if (!IsWithinEditRange(pos.snapped.x(), pos.snapped.y()))
        return;
    m_mouse.lastFont = pos.font;
    m_mouse.lastSnapped = pos.snapped;
    switch (KvMouseInput::ToolFamilyOf(CurrentChar().m_nToolMode)) {
    case KvToolFamily::Select:
        SelectToolPress(pos, modifiers);
        break;
    case KvToolFamily::Shape:
        ShapeToolPress(pos, modifiers);
        break;
    case KvToolFamily::Freehand:
        FreehandToolPress(pos, modifiers);
        break;
    case KvToolFamily::None:
        break;
    }
}

void CKanvelView::OnMouseMove(QPoint device, Qt::KeyboardModifiers modifiers)
{
    KvPointerPos pos = PointerPosition(device, true);
    ShowCursorPosition(pos.font.x(), pos.font.y());
    if (m_mouse.gesture == KvSelectGesture::Pan) {
        PanTo(device);
        return;
    }
    const KvToolFamily family = KvMouseInput::ToolFamilyOf(CurrentChar().m_nToolMode);
    if (family == KvToolFamily::None)
        return;
    if (m_mouse.capture) {
        m_mouse.lastFont = pos.font;
        m_mouse.lastSnapped = pos.snapped;
    }
    switch (family) {
    case KvToolFamily::Select:
        if (m_mouse.capture)
            SelectToolMove(pos, modifiers);
        else
            SelectToolHover(pos);
        break;
    case KvToolFamily::Shape:
        ShapeToolMove(pos, modifiers);
        break;
    case KvToolFamily::Freehand:
        FreehandToolMove(pos, modifiers);
        break;
    case KvToolFamily::None:
        break;
    }
}

void CKanvelView::OnLButtonUp(QPoint device, Qt::KeyboardModifiers modifiers)
{
    if (m_mouse.gesture == KvSelectGesture::Pan)
        return;
    DispatchRelease(device, modifiers);
    if (!m_mouse.capture) {
        m_mouse.gesture = KvSelectGesture::None;
        if (QWidget::mouseGrabber() == viewport())
            viewport()->releaseMouse();
    }
}

void CKanvelView::DispatchRelease(QPoint device, Qt::KeyboardModifiers modifiers)
{
    const KvPointerPos pos = PointerPosition(device, true);
    switch (KvMouseInput::ToolFamilyOf(CurrentChar().m_nToolMode)) {
    case KvToolFamily::Select:
        SelectToolRelease(pos, modifiers);
        break;
    case KvToolFamily::Shape:
        ShapeToolRelease(pos, modifiers);
        break;
    case KvToolFamily::Freehand:
        FreehandToolRelease(pos, modifiers);
        break;
    case KvToolFamily::None:
        break;
    }
}

void CKanvelView::OnLButtonDblClk(QPoint device, Qt::KeyboardModifiers modifiers)
{
    m_mouse.lastDoubleClickTick = Ticks();
    m_mouse.doubleClickSeen = true;
    const KvPointerPos pos = PointerPosition(device, false);
    switch (KvMouseInput::ToolFamilyOf(CurrentChar().m_nToolMode)) {
    case KvToolFamily::Select:
        SelectToolDoubleClick(pos, modifiers);
        break;
    case KvToolFamily::Shape:
        ShapeToolDoubleClick(pos, modifiers);
        break;
    case KvToolFamily::Freehand:
        FreehandToolDoubleClick(pos, modifiers);
        break;
    case KvToolFamily::None:
        break;
    }
}

void CKanvelView::OnTripleClick(const KvPointerPos& pos)
{
    const std::vector<CGlyphPoint>& points = CurrentChar().m_arrPoints;
    const KvHitTester tester = HitTester();
    if (tester.HitTestPoint(points, pos.logical, m_nPointTolX, m_nPointTolY) >= 0)
        return;
    std::optional<KvSegmentHit> hit = tester.HitTestOutlineSegment(points, kGlyphSegmentTolerance, pos.logical);
    if (!hit)
        hit = tester.HitTestOutlineSegment(points, kWideSegmentTolerance, pos.logical);
    if (!hit)
        return;
    std::vector<CGlyphPoint>& pts = CurrentChar().m_arrPoints;
    const int s = FindContourStart(pts, hit->segment);
    const int e = FindContourEnd(pts, hit->segment);
    if (e < 0)
        return;
    for (int k = s; k <= e; ++k)
        pts[size_t(k)].flags |= kPointSelected;
    KvSelectionOps::SelectContoursNestedIn(pts, s, e);
    CommitSelectionChange();
    Selection().UpdateSelectionBox(true);
    OnToolRotateSlant();
    viewport()->update();
}

// ===== Middle-button panning ======================================================================

void CKanvelView::OnMButtonDown(QPoint device)
{
    SetViewCursor(274);
    m_mouse.anchor = m_mouse.current = device;
    m_mouse.panScrollStart = QPoint(m_mapping.ScrollX(), m_mapping.ScrollY());
    m_mouse.gesture = KvSelectGesture::Pan;
    TakeCapture();
}

void CKanvelView::PanTo(QPoint device)
{
    if (!m_mouse.capture || device == m_mouse.current)
        return;
    SetHorzScrollPos(m_mouse.panScrollStart.x() + m_mouse.current.x() - device.x());
    SetVertScrollPos(m_mouse.current.y() - device.y() + m_mouse.panScrollStart.y());
    m_mouse.panScrollStart = QPoint(m_mapping.ScrollX(), m_mapping.ScrollY());
    viewport()->update();
    m_mouse.current = device;
}

void CKanvelView::OnMButtonUp()
{
    if (m_mouse.gesture == KvSelectGesture::Pan)
        EndPan();
}

void CKanvelView::EndPan()
{
    GiveBackCapture();
    m_mouse.gesture = KvSelectGesture::None;
}

// ===== Least forms of the commands the tools call =================================================

void CKanvelView::OnToolRotateSlant()
{
    // The rotate and skew tool needs a selection box with extent both ways.
    CViewData& view = ViewData();
    if (view.m_bSelBoxValid && view.m_nSelLeft != view.m_nSelRight && view.m_nSelBottom != view.m_nSelTop)
        CurrentChar().m_nToolMode = kToolRotateSkew;
}

void CKanvelView::ToggleTargetPointOnCurve()
{
    std::vector<CGlyphPoint>& pts = CurrentChar().m_arrPoints;
    if (!IsValidIndex(m_nTargetPoint, pts.size()))
        return;
    CGlyphPoint& p = pts[size_t(m_nTargetPoint)];
    if (p.IsOnCurve())
        p.flags &= uint16_t(~(kPointOnCurve | kPointSelected));
    else
        p.flags |= kPointOnCurve;
    Selection().UpdateSelectionBox(true);
    CommitEdit();
}
