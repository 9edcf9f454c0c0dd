// The mouse input frame of the edit view: pointer conversion, snapping, the edit
// range, capture, the triple click, panning, the forwarding of presses, moves and
// releases to the tools, and the commit of a finished edit.

#include "editview/mouseinput.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/selectionops.h"
#include "editview/toolgeometry.h"
#include "editview/tooltable.h"
#include "editview/viewtoolcontext.h"
#include "platform/checkedarray.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>

namespace KvMouseInput {

// With a step of 10, 4 snaps to 0, 5 to 10, -5 to 0 and -6 to -10, so on an even step an exact
// half goes to the larger value. The 64-bit sums keep a coordinate near the int32 limits, or a
// negative gridSize read as a huge step, from overflowing.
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
    // The comparison is strict, so a press exactly 500 ms later is an ordinary press. Across the
    // wrap, now = 100 and a double click at 4294967196 differ by 200, which still counts.
    return uint32_t(now - lastDoubleClick) < kTripleClickMs;
}

void ApplyToolContinuation(CCharData& character, bool paletteToolContinue)
{
    // The repeat flag inverts the setting for this character: with both on or both off the mode
    // returns to select, and with just one of them on the tool stays.
    if (paletteToolContinue == (character.m_bToolRepeat != 0))
        character.m_nToolMode = kToolSelect;
}

void SwitchToRotateSkew(CViewData& view)
{
    // The rotate and skew tool needs a selection box with extent both ways.
    if (view.m_bSelBoxValid && view.m_nSelLeft != view.m_nSelRight && view.m_nSelBottom != view.m_nSelTop)
        view.m_charData.m_nToolMode = kToolRotateSkew;
}

} // namespace KvMouseInput

// ===== Conversion and commit ================================================================

KvPointerPos CKanvelView::PointerPosition(QPoint device, bool clampToEditRange) const
{
    // The clamp comes before the snap, so snapped derives from the clamped font point. The logical
    // point is never clamped, and hit tests that use it see the real pointer position.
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
    // Call this after the points have changed, once per finished edit: the snapshot is taken from
    // the character as it stands now, already marked as modified.
    CCharData& chr = CurrentChar();
    chr.m_bModified = 1;
    PushUndoSnapshot(chr);
    viewport()->update();
    RefreshActiveGridView();
}

void CKanvelView::CommitSelectionChange()
{
    // No viewport repaint is requested here, so OnTripleClick asks for one itself.
    m_doc.CommitAndRefreshGridView();
}

void CKanvelView::SetTickSource(std::function<uint32_t()> ticks)
{
    // An empty function restores the built-in timer, because Ticks tests the source before calling
    // it.
    m_tickSource = std::move(ticks);
}

uint32_t CKanvelView::Ticks() const
{
    if (m_tickSource)
        return m_tickSource();
    // The elapsed milliseconds are cut to 32 bits and wrap after about 49.7 days, so compare ticks
    // by unsigned difference and not by order.
    return uint32_t(m_tickTimer.elapsed());
}

// ===== Capture ================================================================================

void CKanvelView::TakeCapture()
{
    // The flags are set even when the real grab below is skipped, since the gesture logic goes by
    // them and not by the window system. The gesture's tool is not recorded here; until it is,
    // GestureTool falls back to the active tool.
    m_mouse.capture = true;
    m_bCapture = true;
    // The offscreen platform (tests) has no pointer to grab; presses and moves reach
    // the pressed widget all the same.
    if (viewport()->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        viewport()->grabMouse();
}

void CKanvelView::GiveBackCapture()
{
    // State is cleared before the grab is released, so anything that runs during the release finds
    // no gesture. Calling this twice does no harm, and a grab held by another widget is left
    // alone. Panning is a separate flag that callers clear themselves.
    m_mouse.capture = false;
    m_bCapture = false;
    m_gestureTool = nullptr;
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
}

void CKanvelView::OnCaptureLost()
{
    // Ending a gesture can itself cost the focus or hide the view and lead back here. The guard
    // stops that second call from ending the same gesture twice.
    if (!m_mouse.capture || m_bEndingGesture)
        return;
    // The gesture ends as its tool says (as a release at the last position, unless it
    // knows better): a drag is committed once, a band selects, a pan stops.
    m_bEndingGesture = true;
    // If the tool throws, the guard and the capture must still be reset. A guard left set would
    // make each later capture loss return early.
    try {
        if (m_mouse.panning) {
            EndPan();
        } else if (KvEditTool* tool = GestureTool()) {
            m_activeTool = tool;
            tool->CaptureLost(ToolEvent(m_mouse.lastDevice, m_mouse.lastModifiers, true));
        }
    } catch (...) {
        m_bEndingGesture = false;
        GiveBackCapture();
        m_mouse.panning = false;
        throw;
    }
    // The capture is given back after the tool has finished, because GiveBackCapture forgets the
    // gesture's tool. After a pan this repeats what EndPan did, without effect.
    m_bEndingGesture = false;
    GiveBackCapture();
    m_mouse.panning = false;
}

// ===== Qt events ==============================================================================

void CKanvelView::mousePressEvent(QMouseEvent* event)
{
    const QPoint device = event->position().toPoint();
    // Position and modifiers are stored before dispatch, so a capture lost while the handler runs
    // ends the gesture at this press.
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
        // Returning before lastDevice is stored means a capture lost now ends the gesture at the
        // last move a tool could have seen.
        event->accept();
        return;
    }
    const QPoint device = event->position().toPoint();
    m_mouse.lastDevice = device;
    m_mouse.lastModifiers = event->modifiers();
    OnMouseMove(device, event->modifiers());
    // The cursor is chosen after the dispatch, since handling the move may have changed the tool
    // or its state.
    SetToolCursor();
    event->accept();
}

void CKanvelView::focusOutEvent(QFocusEvent* event)
{
    // The key release that would end a run of arrow-key moves goes elsewhere now.
    EndNudgeRun();
    // Keys are forgotten before the gesture ends, because OnCaptureLost builds a tool event that
    // asks IsAltHeld. An Alt whose release goes to another window would otherwise still count as
    // held.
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

// ===== Tools ======================================================================================

KvEditTool* CKanvelView::Tool(int32_t mode)
{
    if (!IsValidToolMode(mode))
        return nullptr;
    // Tools are made on first use and kept in their slot, so a tool's own state outlasts a change
    // of mode. A mode without a factory leaves the slot empty and yields null, which callers must
    // test for.
    std::unique_ptr<KvEditTool>& tool = m_tools[size_t(mode)];
    if (!tool) {
        if (const KvToolInfo* info = ToolOfMode(mode); info && info->make)
            tool = info->make(*m_toolContext);
    }
    return tool.get();
}

KvEditTool* CKanvelView::ActiveTool()
{
    const int32_t mode = CurrentChar().m_nToolMode;
    // The mode belongs to the character and can change without notice to the view, so the cached
    // tool is checked against it on each call.
    if (!m_activeTool || m_activeTool->Mode() != mode)
        m_activeTool = Tool(mode);
    return m_activeTool;
}

KvEditTool* CKanvelView::GestureTool()
{
    // While captured, the tool that began the gesture keeps receiving its events even if the
    // character's mode changes midway. Otherwise one tool would get the press and another the
    // release.
    if (m_mouse.capture && m_gestureTool)
        return m_gestureTool;
    return ActiveTool();
}

KvToolEvent CKanvelView::ToolEvent(QPoint device, Qt::KeyboardModifiers modifiers, bool clampToEditRange) const
{
    return KvToolEvent{device, PointerPosition(device, clampToEditRange), modifiers, IsAltHeld(modifiers)};
}

KvToolFeedback CKanvelView::ToolFeedback() const
{
    // The gesture's tool, else the tool of the character's mode (when it was made).
    const KvEditTool* tool = m_mouse.capture ? m_gestureTool : nullptr;
    // Being const, this reads the slot directly instead of calling Tool, so asking for feedback
    // never creates a tool. One not made yet gives empty feedback.
    if (!tool) {
        const int32_t mode = CurrentChar().m_nToolMode;
        tool = IsValidToolMode(mode) ? m_tools[size_t(mode)].get() : nullptr;
    }
    return tool ? tool->Feedback() : KvToolFeedback{};
}

// ===== Handlers =================================================================================

void CKanvelView::OnLButtonDown(QPoint device, Qt::KeyboardModifiers modifiers)
{
    ViewData();   // an editing state outside the document's array is reported, nothing happens
    // Presses are not clamped: a clamped point would pull a click far outside back to the edge,
    // and the range test below could not reject it.
    const KvToolEvent event = ToolEvent(device, modifiers, false);
    if (m_mouse.doubleClickSeen && KvMouseInput::IsTripleClick(Ticks(), m_mouse.lastDoubleClickTick)) {
        // Clearing the flag makes a fourth quick press an ordinary one.
        m_mouse.doubleClickSeen = false;
        OnTripleClick(event.pos);
        return;
    }
    if (!IsWithinEditRange(event.pos.snapped.x(), event.pos.snapped.y()))
        return;
    if (KvEditTool* tool = ActiveTool())
        tool->Press(event);
}

void CKanvelView::OnMouseMove(QPoint device, Qt::KeyboardModifiers modifiers)
{
    // Moves are clamped, unlike presses, so a drag that leaves the edit range continues along its
    // edge. Panning works from the raw device point and is not held back by this.
    const KvToolEvent event = ToolEvent(device, modifiers, true);
    ShowCursorPosition(event.pos.font.x(), event.pos.font.y());
    if (m_mouse.panning) {
        PanTo(device);
        return;
    }
    KvEditTool* tool = GestureTool();
    if (!tool)
        return;
    m_activeTool = tool;
    if (m_mouse.capture)
        tool->Move(event);
    else
        tool->Hover(event);
}

void CKanvelView::OnLButtonUp(QPoint device, Qt::KeyboardModifiers modifiers)
{
    // During a pan a left release reaches no tool and leaves the pan running.
    if (m_mouse.panning)
        return;
    DispatchRelease(device, modifiers);
    // GiveBackCapture normally frees the grab. This covers a grab still held although the capture
    // flag is already clear.
    if (!m_mouse.capture && QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
}

void CKanvelView::DispatchRelease(QPoint device, Qt::KeyboardModifiers modifiers)
{
    // The release is sent without a capture too, so the active tool can get one whose press it did
    // not capture or never received.
    if (KvEditTool* tool = GestureTool()) {
        m_activeTool = tool;
        tool->Release(ToolEvent(device, modifiers, true));
    }
}

void CKanvelView::OnLButtonDblClk(QPoint device, Qt::KeyboardModifiers modifiers)
{
    // The tick is taken before the tool runs, so time spent in DoubleClick counts towards the
    // triple-click window.
    m_mouse.lastDoubleClickTick = Ticks();
    m_mouse.doubleClickSeen = true;
    if (KvEditTool* tool = GestureTool()) {
        m_activeTool = tool;
        tool->DoubleClick(ToolEvent(device, modifiers, false));
    }
}

void CKanvelView::OnTripleClick(const KvPointerPos& pos)
{
    const std::vector<CGlyphPoint>& points = CurrentChar().m_arrPoints;
    const KvHitTester tester = HitTester();
    // A click on a point is left alone; only a click on the outline between points selects its
    // contour.
    if (tester.HitTestPoint(points, pos.logical, m_nPointTolX, m_nPointTolY) >= 0)
        return;
    // The second tolerance is tried only when the first finds nothing, so a hit under the first
    // one is never replaced.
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
    // The range includes both ends, and the flag is added, so points selected earlier stay
    // selected.
    for (int k = s; k <= e; ++k)
        pts[size_t(k)].flags |= kPointSelected;
    KvSelectionOps::SelectContoursNestedIn(pts, s, e);
    CommitSelectionChange();
    // The box must be current before the tool switch, which reads its edges. With a stale box the
    // switch could be refused or made wrongly.
    Selection().UpdateSelectionBox(true);
    OnToolRotateSlant();
    viewport()->update();
}

// ===== Panning ====================================================================================

void CKanvelView::OnMButtonDown(QPoint device)
{
    SetViewCursor(274);
    // The start is recorded before the flags are set. PanTo needs both panning and the capture and
    // ignores moves without them.
    StartPan(device);
    m_mouse.panning = true;
    TakeCapture();
}

void CKanvelView::StartPan(QPoint device)
{
    m_mouse.panFrom = device;
    m_mouse.panScrollStart = QPoint(m_mapping.ScrollX(), m_mapping.ScrollY());
}

void CKanvelView::PanTo(QPoint device)
{
    if (!m_mouse.capture || device == m_mouse.panFrom)
        return;
    // The content follows the pointer: from scroll 100, dragging from x 50 to x 30 gives 100 + 50
    // - 30 = 120.
    SetHorzScrollPos(m_mouse.panScrollStart.x() + m_mouse.panFrom.x() - device.x());
    SetVertScrollPos(m_mouse.panFrom.y() - device.y() + m_mouse.panScrollStart.y());
    // The position is read back rather than assumed. If scrolling was limited at an edge, turning
    // the pointer round then moves the view at once.
    m_mouse.panScrollStart = QPoint(m_mapping.ScrollX(), m_mapping.ScrollY());
    viewport()->update();
    m_mouse.panFrom = device;
}

void CKanvelView::OnMButtonUp()
{
    if (m_mouse.panning)
        EndPan();
}

void CKanvelView::EndPan()
{
    GiveBackCapture();
    m_mouse.panning = false;
}

// ===== Least forms of the commands the tools call =================================================

void CKanvelView::OnToolRotateSlant()
{
    KvMouseInput::SwitchToRotateSkew(ViewData());
}
