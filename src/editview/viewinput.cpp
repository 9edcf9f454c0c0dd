// The edit view's keyboard (Tab walk, Esc, arrow-key nudges, held display keys, the
// character table and the temporary scroll tool), its wheels and scroll bars, the
// outlines and files dropped on it (and the outline drags it starts), and two-finger
// touch gestures.

#include "editview/viewinput.h"

#include "document/kanveldoc.h"
#include "document/pointdeletion.h"
#include "document/toolmode.h"
#include "editview/kanvelview.h"
#include "editview/outlinedrag.h"
#include "editview/tooltable.h"
#include "editview/rubberband.h"
#include "geometry/solvers.h"
#include "platform/checkedarray.h"
#include "platform/exceptions.h"
#include "platform/numbers.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QTouchEvent>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KvViewInput {

// The tests run in order and both limits are inclusive: zoom 1 with Shift still gives 16, while
// zoom 1.5 with Shift fails the first test and gives 8.
int32_t NudgeStep(double zoom, bool ctrl, bool shift)
{
    if (ctrl)
        return 1;
    if (zoom <= 1)
        return shift ? 16 : 4;
    if (zoom <= 2)
        return shift ? 8 : 2;
    return shift ? 4 : 1;
}

namespace {

bool Selected(const CGlyphPoint& p) { return p.flags & kPointSelected; }
// Changes the selected bit and leaves the other flag bits as they were. The casts are needed
// because | and & work on int after promotion, while the field is 16 bits wide.
void Select(CGlyphPoint& p, bool on)
{
    p.flags = on ? uint16_t(p.flags | kPointSelected) : uint16_t(p.flags & ~kPointSelected);
}
// Both ends are included and may come in either order. The indices aren't checked, so callers must
// pass positions inside the array.
void SelectRange(std::vector<CGlyphPoint>& points, int from, int to, bool on)
{
    for (int k = std::min(from, to); k <= std::max(from, to); ++k)
        Select(points[size_t(k)], on);
}

} // namespace

// The walk relies on contours lying one after another in the array, marked by their start and end
// flags. The number of selected points picks the mode: none does nothing, one walks points, more
// must form exactly one contour. The selection is changed in place, and a contour of a single
// point counts as a point.
TabStep SelectNextPoint(std::vector<CGlyphPoint>& points, bool backwards)
{
    const int n = int(points.size());
    const int count = int(std::count_if(points.begin(), points.end(), Selected));
    if (count == 0)
        return TabStep::None;
    const int last = n - 1;
    if (count == 1) {
        const int i = int(std::find_if(points.begin(), points.end(), Selected) - points.begin());
        Select(points[size_t(i)], false);
        if (!backwards) {
            // The test against last keeps i + 1 inside the array when the final point has no end
            // flag, as in a contour that is still open.
            if (!points[size_t(i)].IsContourEnd() && i != last) {
                Select(points[size_t(i + 1)], true);
            } else if (!points[size_t(i)].IsContourStart()) {
                // Wraps to the contour's start by scanning back to the nearest start flag: with a
                // contour at 3 to 6, Tab on 6 looks at 5 and 4 and selects 3.
                for (int k = i - 1; k >= 0; --k) {
                    if (points[size_t(k)].IsContourStart()) {
                        Select(points[size_t(k)], true);
                        break;
                    }
                }
            }
        } else {
            if (!points[size_t(i)].IsContourStart()) {
                if (i > 0)
                    Select(points[size_t(i - 1)], true);
            } else if (i != last) {
                // Starting from last covers a contour without an end flag: the wrap then goes to
                // the array's final point. With a contour at 3 to 6, Shift+Tab on 3 scans forward
                // and stops at 6.
                int e = last;
                for (int k = i + 1; k <= last; ++k) {
                    if (points[size_t(k)].IsContourEnd()) {
                        e = k;
                        break;
                    }
                }
                Select(points[size_t(e)], true);
            }
        }
        return TabStep::Point;
    }
    // A single whole contour: f its first point, e its end, nothing selected after it.
    const int f = int(std::find_if(points.begin(), points.end(), Selected) - points.begin());
    // Since f is the lowest selected index, nothing before it can be selected. If it isn't a
    // contour start, the selection begins in the middle of a contour and is left alone.
    if (!points[size_t(f)].IsContourStart())
        return TabStep::None;
    int e = f;
    while (e < last && !points[size_t(e)].IsContourEnd())
        ++e;
    // The loop above also stops at the array's last point, so this tells a real contour end from a
    // contour that was never closed.
    if (!points[size_t(e)].IsContourEnd())
        return TabStep::None;
    // A gap inside the contour, or below a selected point after it, means the selection isn't
    // exactly one contour.
    for (int k = f; k <= e; ++k) {
        if (!Selected(points[size_t(k)]))
            return TabStep::None;
    }
    for (int k = e + 1; k <= last; ++k) {
        if (Selected(points[size_t(k)]))
            return TabStep::None;
    }
    // Deselecting waits until the checks have passed, so a None result leaves the selection
    // untouched.
    SelectRange(points, f, e, false);
    if (!backwards) {
        if (e < last) {
            // With contours at 0 to 3 and 4 to 9, Tab on the first starts at 4 and runs to the end
            // flag at 9. The bound on last ends the run if that flag is missing.
            int to = e + 1;
            while (to < last && !points[size_t(to)].IsContourEnd())
                ++to;
            SelectRange(points, e + 1, to, true);
        } else {
            // Wraps to the first contour. If the character has just one contour, this selects it
            // again.
            int to = 0;
            while (to < last && !points[size_t(to)].IsContourEnd())
                ++to;
            SelectRange(points, 0, to, true);
        }
    } else {
        // The previous contour ends right before f, or at the array's end when f is 0. From there
        // the loop walks back to its start flag: with contours at 0 to 3 and 4 to 9, Shift+Tab on
        // the first gives end 9 and from 4.
        const int end = f > 0 ? f - 1 : last;
        int from = end;
        while (from > 0 && !points[size_t(from)].IsContourStart())
            --from;
        SelectRange(points, from, end, true);
    }
    return TabStep::Contour;
}

// Works in whole percent, so repeated notches don't pile up odd fractions. Zoom 1 goes to 1.05;
// zoom 15.2 goes to 15.96, which is 1596 %, rounded to 1600 % and returned as 16.
double WheelZoom(double zoom, bool zoomIn)
{
    const double z = zoom * (zoomIn ? 1.05 : 0.95);
    int32_t p = kvnum::Round(z * 100);
    // Dividing by 10.0 keeps the fraction for Round; an integer division would cut it off first
    // and round down.
    if (p > 1000)
        p = kvnum::Round(p / 10.0) * 10;
    return p / 100.0;
}

// Returns a size without direction; the callers apply the sign of delta. A page of 800 gives a
// step of 40; with delta 5 that becomes 40 * 5 / 200 = 1. Very small deltas can round to 0, which
// the callers see as no movement.
int32_t WheelScrollStep(int32_t page, int32_t delta)
{
    int32_t step = kvnum::Round(page / 20.0);
    const int32_t magnitude = delta < 0 ? -delta : delta;
    if (magnitude < 10)
        step = kvnum::Round(double(step) * magnitude / 200.0);
    return step;
}

int32_t ClampWheelScroll(int32_t position, double canvasExtent, int32_t page)
{
    const int32_t limit = kvnum::Truncate(canvasExtent - page);
    // The lower bound is applied last on purpose. A canvas smaller than the page gives a negative
    // limit, such as 600 - 800 = -200, and the result must then be 0.
    return std::max(0, std::min(position, limit));
}

// The target isn't clamped: position 10 with a page of 800 gives -30 for LineUp, and Bottom is
// negative when the canvas is smaller than the page. OnHScroll and OnVScroll therefore read the
// position back after setting it.
int32_t ScrollBarTarget(ScrollCode code, int32_t position, int32_t page, double canvasExtent)
{
    switch (code) {
    case ScrollCode::LineUp:
        return position - page / 20;
    case ScrollCode::LineDown:
        return position + page / 20;
    case ScrollCode::PageUp:
        return position - page / 2;
    case ScrollCode::PageDown:
        return position + page / 2;
    case ScrollCode::Top:
        return 0;
    case ScrollCode::Bottom:
        return kvnum::Truncate(canvasExtent - page);
    }
    return position;
}

namespace {

// Fingers closer than this to where they landed have not moved yet (pixels).
constexpr double kTouchDeadZone = 10.0;
// Paths further apart than this are a pinch, closer ones a pan.
constexpr double kPinchAngle = std::numbers::pi / 4;

double Distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// Reduces one touch event to one action. Lifted fingers are handled first, then landings, then
// movement, which is measured from m_start. The caller applies the action and reports the scroll
// position reached through SetScrollAtStart, which the next pan step builds on.
TouchAction TouchGesture::Feed(const std::vector<TouchContact>& contacts, double zoom, QPoint scroll)
{
    using State = TouchContact::State;
    TouchAction action;
    bool down = false, moved = false, up = false;
    for (const TouchContact& c : contacts) {
        down |= c.state == State::Down;
        moved |= c.state == State::Move;
        up |= c.state == State::Up;
    }
    // Any finger lifted ends the gesture, even if others moved in the same event. Without an
    // active gesture, as after a one-finger tap, the answer stays None.
    if (up) {
        if (m_active) {
            action.kind = TouchAction::Kind::End;
            action.zoomedIn = zoom > m_startZoom;
            action.startZoom = m_startZoom;
        }
        m_active = false;
        return action;
    }
    if (contacts.size() < 2)
        return action;
    // A landing with two or more contacts present starts the gesture anew from the first two, so a
    // third finger also resets the baseline. One finger alone has already returned above.
    if (down) {
        m_startScroll = scroll;
        m_active = true;
        m_firstMove = true;
        m_startZoom = zoom;
        m_ids[0] = contacts[0].id;
        m_ids[1] = contacts[1].id;
        m_start[0] = contacts[0].pos;
        m_start[1] = contacts[1].pos;
    }
    // Contacts are matched by id, not by their place in the list, because the order may change
    // between events. A tracked finger that isn't in this event leaves its entry empty.
    std::optional<QPointF> current[2];
    for (const TouchContact& c : contacts) {
        for (int k = 0; k < 2; ++k) {
            if (c.id == m_ids[k])
                current[k] = c.pos;
        }
    }
    // After a finger was lifted m_active is false, so fingers that stay down do nothing until
    // another one lands.
    if (!moved || !m_active || !current[0] || !current[1])
        return action;
    const double d1 = Distance(m_start[0], *current[0]);
    const double d2 = Distance(m_start[1], *current[1]);
    // The dead zone applies just to the start of the gesture. Each pan step moves m_start to the
    // current fingers, so later distances are often below 10 pixels and must still count.
    if (m_firstMove) {
        if (d1 < kTouchDeadZone && d2 < kTouchDeadZone)
            return action;
        m_firstMove = false;
    }
    const QPointF v1 = *current[0] - m_start[0], v2 = *current[1] - m_start[1];
    // Fingers landing at (100,100) and (300,100) and moving to (80,100) and (320,100) have
    // opposite paths, so this is a pinch: 240 / 200 = 1.2 times the start zoom, about (200,100).
    if (AngleBetweenVectors(v1.x(), v1.y(), v2.x(), v2.y()) > kPinchAngle) {
        const double before = Distance(m_start[0], m_start[1]);
        // Both fingers may have landed on the same point; the ratio below would then divide by
        // zero.
        if (before <= 0)
            return action;
        // A zoom step leaves m_start and m_startZoom alone, so the factor is measured from the
        // same baseline throughout the pinch and rounding doesn't add up.
        action.kind = TouchAction::Kind::Zoom;
        action.zoom = Distance(*current[0], *current[1]) / before * m_startZoom;
        action.centre = ((m_start[0] + m_start[1]) / 2).toPoint();
        return action;
    }
    // Picks the finger that moved less; on a tie it is the second. The scroll position runs
    // against the finger, so the picture follows it: from scroll 500, a move of 30 to the right
    // gives 470.
    const int k = d2 > d1 ? 0 : 1;
    action.kind = TouchAction::Kind::Pan;
    action.scroll = QPoint(m_startScroll.x() + kvnum::Round(m_start[k].x() - current[k]->x()),
                           m_startScroll.y() + kvnum::Round(m_start[k].y() - current[k]->y()));
    // Makes the current state the baseline for the next event, so a pan is a chain of small steps
    // and a pinch after it scales from here. The scroll part of the baseline comes from the view
    // afterwards.
    m_start[0] = *current[0];
    m_start[1] = *current[1];
    m_startZoom = zoom;
    return action;
}

} // namespace KvViewInput

// ===== The view ====================================================================================

namespace {

// Cursors of the keyboard side.
constexpr int kArrowCursor = 387;
constexpr int kScrollCursor = 267;

bool IsArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

// Sends the viewport's wheel, drag, drop, touch and context-menu events, and the
// view's Tab keys (which the focus chain would take first), to the view's handlers.
class KvViewInputFilter final : public QObject {
public:
    // The view becomes the filter's parent, so Qt deletes the filter together with it.
    explicit KvViewInputFilter(CKanvelView& view) : QObject(&view), m_view(view) {}

protected:
    // Returning true stops Qt from passing the event on. Exceptions are turned into a reported
    // failure here because Qt doesn't support throwing through its event dispatch; the event then
    // counts as handled.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        try {
            if (watched == m_view.viewport())
                return m_view.HandleViewportInput(event);
            if (watched == &m_view && event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                // Qt reports Shift+Tab as Backtab, so both are tested. The key is consumed
                // whatever the handler answers, otherwise the focus would move to another widget.
                if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                    m_view.HandleKeyPress(*key);
                    return true;
                }
            }
        } catch (const KvException& e) {
            m_view.ReportInputFailure(e.message());
            return true;
        } catch (const std::exception& e) {
            m_view.ReportInputFailure(QString::fromLocal8Bit(e.what()));
            return true;
        }
        return false;
    }

private:
    CKanvelView& m_view;
};

// Needs to run just once per view: a second call would install another filter and connect the
// scroll bars twice.
void CKanvelView::InitInput()
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Without this attribute Qt wouldn't deliver touch events to the viewport, and two-finger
    // gestures would not reach OnTouch.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport()->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Context-menu events are taken from the viewport through the filter; the Menu key is answered
    // in HandleKeyPress.
    setContextMenuPolicy(Qt::PreventContextMenu);
    auto* filter = new KvViewInputFilter(*this);
    viewport()->installEventFilter(filter);
    installEventFilter(filter);
    m_pInputFilter = filter;
    auto hookBar = [this](QScrollBar* bar, bool horizontal) {
        // Qt emits actionTriggered after it has worked out its own slider position but before it
        // takes it over as the value. Setting the slider position here replaces Qt's step with the
        // one the view chose.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, horizontal](int action) {
            using Code = KvViewInput::ScrollCode;
            std::optional<Code> code;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = Code::LineUp; break;
            case QAbstractSlider::SliderSingleStepAdd: code = Code::LineDown; break;
            case QAbstractSlider::SliderPageStepSub: code = Code::PageUp; break;
            case QAbstractSlider::SliderPageStepAdd: code = Code::PageDown; break;
            case QAbstractSlider::SliderToMinimum: code = Code::Top; break;
            case QAbstractSlider::SliderToMaximum: code = Code::Bottom; break;
            default: break;   // the thumb: the bar's own position, followed live
            }
            if (code)
                bar->setSliderPosition(horizontal ? OnHScroll(*code) : OnVScroll(*code));
        });
    };
    hookBar(horizontalScrollBar(), true);
    hookBar(verticalScrollBar(), false);
}

void CKanvelView::ReportInputFailure(const QString& text)
{
    ReportFailure(text);
}

// Returns the position read back from the mapping, not the target, which may lie outside the
// canvas. hookBar gives this value to the bar so that bar and picture agree.
int32_t CKanvelView::OnHScroll(KvViewInput::ScrollCode code)
{
    const KvScrollAxis& axis = m_mapping.HorzScroll();
    SetHorzScrollPos(KvViewInput::ScrollBarTarget(code, axis.position, axis.page, m_mapping.CanvasWidth() * Zoom()));
    viewport()->update();
    return m_mapping.ScrollX();
}

int32_t CKanvelView::OnVScroll(KvViewInput::ScrollCode code)
{
    const KvScrollAxis& axis = m_mapping.VertScroll();
    SetVertScrollPos(KvViewInput::ScrollBarTarget(code, axis.position, axis.page, m_mapping.CanvasHeight() * Zoom()));
    viewport()->update();
    return m_mapping.ScrollY();
}

// ----- Keyboard --------------------------------------------------------------------------------------

void CKanvelView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl held turns the held-key displays off while it is down.
    if (m_keys.Press(*event) && event->key() == Qt::Key_Control)
        viewport()->update();
    // The key was recorded in m_keys above, so the handler already sees it as down. An ignored
    // event goes on to the parent widget.
    if (HandleKeyPress(*event))
        event->accept();
    else
        event->ignore();
}

void CKanvelView::keyReleaseEvent(QKeyEvent* event)
{
    // Recorded before the handler runs, so a released key no longer counts as down there.
    m_keys.Release(*event);
    if (HandleKeyRelease(*event))
        event->accept();
    else
        event->ignore();
}

// Returns true when the key is used up. The tool is asked first, then the view's own keys. The
// filter calls this directly for Tab; other keys come through keyPressEvent.
bool CKanvelView::HandleKeyPress(const QKeyEvent& event)
{
    if (ToolTakesKey(event))
        return true;
    const bool repeat = event.isAutoRepeat();
    const int key = event.key();
    // A fresh press of any key lifts the block on repeats, so a new arrow press starts a new run.
    if (!repeat)
        m_bDropKeyRepeats = false;
    // Ctrl counts as up just when the event and the tracked keys agree on it. With Ctrl down, the
    // letter keys and Space below are still consumed but do nothing.
    const bool ctrlUp = !(event.modifiers() & Qt::ControlModifier) && !m_keys.IsDown(Qt::Key_Control);
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        SelectNextPoint(key == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Escape:
        OnEscape();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Repeats still queued when a run ended belong to that run.
        if (!(repeat && m_bDropKeyRepeats))
            NudgeSelection(key, event.modifiers());
        return true;
    case Qt::Key_B:
    case Qt::Key_C:
    case Qt::Key_V:
        // The display lasts as long as the key is held, so press and release both repaint at once.
        // Auto-repeats would just draw the same picture again.
        if (!repeat && ctrlUp)
            viewport()->repaint();
        return true;
    case Qt::Key_M:
        if (!repeat && ctrlUp)
            ShowCharTable();
        return true;
    case Qt::Key_N:
        if (!repeat && ctrlUp) {
            SwitchToScrollTool();
            // Set after the switch, so this cursor replaces the one SwitchToScrollTool sets, and
            // it also applies when that method returns early.
            SetViewCursor(kScrollCursor);
        }
        return true;
    case Qt::Key_Space:
        if (!repeat && ctrlUp)
            ReplayLastMouseMove();
        return true;
    case Qt::Key_Menu:
        // A key press carries no pointer position, so the menu uses the last known mouse position.
        OnContextMenu(m_mouse.lastDevice);
        return true;
    default:
        return false;
    }
}

bool CKanvelView::HandleKeyRelease(const QKeyEvent& event)
{
    if (ToolTakesKey(event))
        return true;
    const int key = event.key();
    const bool ctrlUp = !m_keys.IsDown(Qt::Key_Control);
    if (key == Qt::Key_Control) {
        // The held-key displays come back when Ctrl goes up, hence the redraw. The result is false
        // so that the release still travels on.
        viewport()->update();
        return false;
    }
    // Holding a key can produce release and press pairs marked as auto-repeat. Those releases are
    // swallowed here; treating them as real would end the nudge run, and with it the undo step, at
    // each repeat.
    if (event.isAutoRepeat())
        return IsArrowKey(key) || key == Qt::Key_Space || key == Qt::Key_B || key == Qt::Key_C || key == Qt::Key_V;
    switch (key) {
    case Qt::Key_Space:
        if (ctrlUp)
            ReplayLastMouseMove();
        return true;
    case Qt::Key_B:
    case Qt::Key_C:
    case Qt::Key_V:
        if (ctrlUp)
            viewport()->repaint();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Ends the run that NudgeSelection opened and blocks repeats until the next fresh press.
        // Letting go of one of two held arrows therefore stops both.
        if (m_bKeyNudge) {
            EndNudgeRun();
            m_bDropKeyRepeats = true;
        }
        return true;
    default:
        return false;
    }
}

// Presses and releases both pass through here first, so a key the active tool claims hides the
// view's own use of it.
bool CKanvelView::ToolTakesKey(const QKeyEvent& event)
{
    // Without an editing state there is no tool: the view's own keys only.
    if (!IsValidIndex(m_nViewDataIndex, m_doc.m_arrViewData.size()))
        return false;
    KvEditTool* tool = GestureTool();
    return tool && tool->Key(event);
}

void CKanvelView::ReplayLastMouseMove()
{
    // repaint draws immediately, so the picture is current before the move handler runs. With
    // update the painting would come after it.
    viewport()->repaint();
    OnMouseMove(m_mouse.lastDevice, m_mouse.lastModifiers);
}

// Applies the walk to the current character's points. None means they are unchanged, so nothing
// needs redrawing; a contour step also brings the selection box up to date.
void CKanvelView::SelectNextPoint(bool backwards)
{
    const KvViewInput::TabStep step = KvViewInput::SelectNextPoint(CurrentChar().m_arrPoints, backwards);
    if (step == KvViewInput::TabStep::None)
        return;
    viewport()->update();
    RefreshActiveGridView();
    if (step == KvViewInput::TabStep::Contour)
        Selection().UpdateSelectionBox(true);
}

void CKanvelView::OnEscape()
{
    CCharData& chr = CurrentChar();
    // Esc does nothing while a contour is still open or the mouse is captured, so it can't change
    // the tool or selection in the middle of a gesture.
    if (chr.m_bContourClosed == 0 || m_mouse.capture)
        return;
    if (!ToolHas(chr.m_nToolMode, &KvToolTraits::staysOnEscape)) {
        chr.m_nToolMode = kToolSelect;
        chr.m_bToolRepeat = 0;
        SetViewCursor(kArrowCursor);
    }
    bool deselected = false;
    if (HasSelectedPoints()) {
        ClearPointSelection();
        // The box belonged to the points just deselected, so it is marked invalid before the
        // change is committed.
        ViewData().m_bSelBoxValid = 0;
        m_doc.CommitAndRefreshGridView();
        deselected = true;
    }
    CViewData& view = ViewData();
    if (!view.m_arrDragPoints.empty()) {
        view.m_arrDragPoints.clear();
        view.m_arrPreDragPoints.clear();
        viewport()->update();
    } else if (deselected) {
        viewport()->update();
    }
}

void CKanvelView::NudgeSelection(int key, Qt::KeyboardModifiers modifiers)
{
    if (!HasSelectedPoints())
        return;
    // Modifiers count if either the event or the tracked key state reports them.
    const bool ctrl = (modifiers & Qt::ControlModifier) || m_keys.IsDown(Qt::Key_Control);
    const bool shift = (modifiers & Qt::ShiftModifier) || m_keys.IsDown(Qt::Key_Shift);
    const int32_t step = KvViewInput::NudgeStep(Zoom(), ctrl, shift);
    int32_t dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    // Font coordinates grow upwards, so the Up key adds to y, unlike window coordinates.
    case Qt::Key_Up: dy = step; break;
    case Qt::Key_Down: dy = -step; break;
    default: return;
    }
    Selection().MoveSelectedPoints(dx, dy);
    RefreshActiveGridView();
    const std::vector<CGlyphPoint>& points = CurrentChar().m_arrPoints;
    // With several points selected there is no single position to show, so the display is updated
    // for one point alone.
    if (std::count_if(points.begin(), points.end(), [](const CGlyphPoint& p) { return p.flags & kPointSelected; })
        == 1) {
        const auto it = std::find_if(points.begin(), points.end(),
                                     [](const CGlyphPoint& p) { return p.flags & kPointSelected; });
        ShowCursorPosition(it->x, it->y);
    }
    // Marks the run as open instead of committing here. At zoom 1, a press and nine repeats of
    // Left move the points by 10 * 4 = 40 units, and EndNudgeRun commits that once.
    m_bKeyNudge = true;
    viewport()->repaint();
}

// Does nothing unless a run is open. The flag is cleared before the commit, so a nested call would
// find no run to end, and the box is recomputed first so that it fits the moved points.
void CKanvelView::EndNudgeRun()
{
    if (!m_bKeyNudge)
        return;
    m_bKeyNudge = false;
    Selection().ComputeSelectionBox();
    // The whole run is one edit: one undo step for every key repeat it took.
    CommitEdit();
}

void CKanvelView::ShowCharTable()
{
    if (m_host)
        m_host->ShowCharTable(GetCurrentCode(), GetCurrentCodeType());
}

void CKanvelView::SwitchToScrollTool()
{
    CCharData& chr = CurrentChar();
    // The placeholder character the tool in use shows goes away.
    const bool placeholderGoes =
        !bDispTemplateFont && chr.m_arrPoints.empty() && ToolHas(chr.m_nToolMode, &KvToolTraits::showsPlaceholder);
    // placeholderGoes is worked out before this call because it asks about the tool used until
    // now. If no switch takes place, the cursor and the temporary-scroll flag stay as they are.
    if (!EnterTemporaryTool(chr, kToolScroll))
        return;
    if (placeholderGoes)
        viewport()->update();
    SetToolCursor();
    m_bTemporaryScroll = true;
}

// ----- Wheel ---------------------------------------------------------------------------------------

QPoint CKanvelView::DrawingAreaPoint(QPoint device) const
{
    // With the rulers shown, the drawing area starts behind them: for rulers 20 pixels wide and
    // high, (120,80) becomes (100,60).
    if (!bDispScale)
        return device;
    return device - QPoint(m_nRulerWidth, m_nRulerHeight);
}

// A positive delta scrolls up: with page 800 and position 100, a delta of 120 gives step 40 and
// position 60. Returns false when the position can't change, which HandleViewportInput uses to
// leave the event unaccepted.
bool CKanvelView::OnMouseWheel(Qt::KeyboardModifiers modifiers, int delta, QPoint device)
{
    if (modifiers & Qt::ControlModifier) {
        if (delta != 0)
            WheelZoomAt(delta > 0, device);
        return true;
    }
    const KvScrollAxis& axis = m_mapping.VertScroll();
    const int32_t step = KvViewInput::WheelScrollStep(axis.page, delta);
    const int32_t old = axis.position;
    const int32_t wanted = delta > 0 ? old - step : old + step;
    const int32_t to = KvViewInput::ClampWheelScroll(wanted, m_mapping.CanvasHeight() * Zoom(), axis.page);
    if (to == old)
        return false;
    SetVertScrollPos(to);
    viewport()->update();
    return true;
}

// Here a positive delta scrolls right, and with Ctrl a negative one zooms in. The caller flips
// Qt's sign to match.
bool CKanvelView::OnMouseHWheel(Qt::KeyboardModifiers modifiers, int delta, QPoint device)
{
    if (modifiers & Qt::ControlModifier) {
        if (delta != 0)
            WheelZoomAt(delta < 0, device);
        return true;
    }
    const KvScrollAxis& axis = m_mapping.HorzScroll();
    const int32_t step = KvViewInput::WheelScrollStep(axis.page, delta);
    const int32_t old = axis.position;
    const int32_t wanted = delta > 0 ? old + step : old - step;
    const int32_t to = KvViewInput::ClampWheelScroll(wanted, m_mapping.CanvasWidth() * Zoom(), axis.page);
    if (to == old)
        return false;
    SetHorzScrollPos(to);
    viewport()->update();
    return true;
}

void CKanvelView::WheelZoomAt(bool zoomIn, QPoint device)
{
    const double old = Zoom();
    const QPoint at = DrawingAreaPoint(device);
    ZoomAtPoint(KvViewInput::WheelZoom(old, zoomIn), false, at.x(), at.y());
    // Compares the zoom actually reached, not the one asked for, so the history is trimmed just
    // when the view really zoomed out.
    if (Zoom() < old)
        TrimZoomHistory(Zoom());
    m_bFitToWindow = false;
}

// ----- Touch ---------------------------------------------------------------------------------------

bool CKanvelView::OnTouch(const QTouchEvent& event)
{
    using Contact = KvViewInput::TouchContact;
    std::vector<Contact> contacts;
    for (const QEventPoint& p : event.points()) {
        Contact c;
        c.id = p.id();
        c.pos = p.position();
        switch (p.state()) {
        case QEventPoint::State::Pressed: c.state = Contact::State::Down; break;
        case QEventPoint::State::Released: c.state = Contact::State::Up; break;
        case QEventPoint::State::Stationary: c.state = Contact::State::Stationary; break;
        default: c.state = Contact::State::Move; break;
        }
        contacts.push_back(c);
    }
    // A cancelled touch is replaced by a single lifted contact, so the gesture ends along Feed's
    // normal path and m_active can't stay set.
    if (event.type() == QEvent::TouchCancel)
        contacts = {Contact{0, Contact::State::Up, {}}};
    const KvViewInput::TouchAction action =
        m_touch.Feed(contacts, Zoom(), QPoint(m_mapping.ScrollX(), m_mapping.ScrollY()));
    using Kind = KvViewInput::TouchAction::Kind;
    switch (action.kind) {
    case Kind::None:
        break;
    case Kind::End:
        if (action.zoomedIn) {
            // Skips a start zoom that already ends the history, with a small tolerance because the
            // values are floating point.
            if (m_arrZoomHistory.empty() || std::abs(m_arrZoomHistory.back() - action.startZoom) > 0.001)
                m_arrZoomHistory.push_back(action.startZoom);
        } else {
            // Also reached after a plain pan, where the zoom hasn't grown.
            TrimZoomHistory(Zoom());
        }
        break;
    case Kind::Zoom: {
        const QPoint at = DrawingAreaPoint(action.centre);
        ZoomAtPoint(action.zoom, false, at.x(), at.y());
        m_bFitToWindow = false;
        break;
    }
    case Kind::Pan:
        SetHorzScrollPos(action.scroll.x());
        SetVertScrollPos(action.scroll.y());
        viewport()->repaint();
        break;
    }
    // Hands back the scroll position the view really reached. Without it the next pan step would
    // start from the old position, although the finger baseline has moved on.
    if (action.kind == Kind::Zoom || action.kind == Kind::Pan)
        m_touch.SetScrollAtStart(QPoint(m_mapping.ScrollX(), m_mapping.ScrollY()));
    return true;
}

bool CKanvelView::IsTouchGestureActive() const
{
    return m_touch.IsActive();
}

// ----- Dragged outlines and dropped files -------------------------------------------------------------

std::optional<KvDragBlock> CKanvelView::AcceptableDrag(const QMimeData& data) const
{
    // Shared by OnDragOver and OnDrop, so both apply the same conditions. The empty result covers
    // a foreign format, an open contour and data that DragBlockOf can't turn into a block.
    if (!data.hasFormat(kOutlineMimeFormat))
        return std::nullopt;
    // A contour still being drawn takes nothing.
    if (!IsOutlineClosed(CurrentChar().m_arrPoints))
        return std::nullopt;
    return DragBlockOf(data);
}

void CKanvelView::TrackDragPosition(const KvDragBlock& block, QPoint device)
{
    const KvPointerPos pos = PointerPosition(device, false);
    ShowCursorPosition(pos.snapped.x(), pos.snapped.y());
    const KvDragFeedback next = DragFeedbackAt(block, m_doc.m_head.unitsPerEm, pos.snapped);
    DrawDragFeedback(next);
    // Kept for OnDrop, which works out the paste offset from the rectangle last shown.
    m_dragFeedback = next;
}

void CKanvelView::DrawDragFeedback(const KvDragFeedback& rect)
{
    // The picture is drawn afresh for each position, which removes the previous outline before the
    // new one is added.
    RenderPicture();
    CopyPictureToOverlay();
    if (m_overlay.isNull())
        return;
    // An empty rectangle still goes on to the blit below, so the window shows the picture without
    // an outline.
    if (!rect.IsEmpty()) {
        KvCanvas canvas(m_overlay);
        canvas.SetViewportOrigin(m_mapping.ViewportOrigin());
        KvRubberBand::DrawBandQuad(canvas, Zoom(),
                                   {QPoint(rect.left, rect.top), QPoint(rect.right, rect.top),
                                    QPoint(rect.right, rect.bottom), QPoint(rect.left, rect.bottom)});
    }
    BlitOverlayToWindow();
}

Qt::DropAction CKanvelView::OnDragOver(const QMimeData& data, Qt::KeyboardModifiers modifiers, QPoint device)
{
    const std::optional<KvDragBlock> block = AcceptableDrag(data);
    if (!block)
        return Qt::IgnoreAction;
    TrackDragPosition(*block, device);
    // Alt without Ctrl means move; any other combination copies. The Drop case in
    // HandleViewportInput uses the same test.
    return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) ? Qt::MoveAction : Qt::CopyAction;
}

// Also the clean-up for a drop that pasted nothing: forgets the rectangle and redraws the view
// without it.
void CKanvelView::OnDragLeave()
{
    m_dragFeedback = {};
    viewport()->update();
}

bool CKanvelView::OnDrop(const QMimeData& data, QPoint device)
{
    const std::optional<KvDragBlock> block = AcceptableDrag(data);
    if (!block) {
        OnDragLeave();
        return false;
    }
    // Run once more because the drop point may differ from the last drag move; DropOffset below
    // depends on the rectangle this stores.
    TrackDragPosition(*block, device);
    ActivateOwnFrame();
    const std::optional<KvOutlineBlock> outline = DecodeOutlineBlock(data.data(kOutlineMimeFormat));
    std::optional<std::vector<CGlyphPoint>> pasted;
    // Decoding and converting can both fail. The character is not touched until both have
    // succeeded.
    if (outline)
        pasted = OutlineForPaste(*outline, m_doc.m_head.unitsPerEm);
    if (!pasted) {
        // Nothing was pasted: nothing moves and nothing is marked.
        OnDragLeave();
        return false;
    }
    CViewData& view = ViewData();
    AppendPastedOutline(view, std::move(*pasted), m_doc.m_prefs.nGridSize);
    if (m_doc.m_prefs.bAutoOnRetouchRotate)
        OnToolRotateSlant();
    const QPoint offset = DropOffset(*block, m_doc.m_head.unitsPerEm, m_dragFeedback);
    // The outline is appended first and then shifted to where the rectangle was shown.
    // MoveSelectedPoints acts on the selection, so the pasted points must be the selected ones
    // here. The transform centre moves by the same offset to stay in place relative to them.
    KvSelectionEditor editor = Selection();
    editor.MoveSelectedPoints(offset.x(), offset.y());
    editor.MoveTransformCentre(offset.x(), offset.y());
    editor.ComputeSelectionBox();
    m_dragFeedback = {};
    // A single commit after paste and move makes the drop one edit.
    CommitEdit();
    return true;
}

void CKanvelView::ActivateOwnFrame()
{
    QWidget* top = window();
    if (!top->isActiveWindow()) {
        top->raise();
        top->activateWindow();
    }
    // Climbs to the nearest enclosing MDI subwindow and stops there. If the view isn't inside one,
    // the loop ends without doing anything.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            break;
        }
    }
}

void CKanvelView::OnDropFiles(const QStringList& paths)
{
    ActivateOwnFrame();
    if (m_host)
        m_host->OpenDroppedFiles(paths);
}

// Returns null unless at least one contour is fully selected and a drag block can be made from it.
// The caller takes over the returned object.
QMimeData* CKanvelView::MakeOutlineDragData(QPoint grabFont)
{
    const std::vector<CGlyphPoint>& points = CurrentChar().m_arrPoints;
    if (!HasFullySelectedContour(points))
        return nullptr;
    const std::optional<KvDragBlock> block = MakeDragBlock(points, grabFont, m_doc.m_head.unitsPerEm);
    if (!block)
        return nullptr;
    const QByteArray outline = EncodeOutlineBlock(m_doc.m_nAscent, m_doc.m_nDescent, m_doc.m_head.unitsPerEm, points);
    // Peers that know only the shared block find it there.
    WriteSharedDragBlock(*block);
    return MakeOutlineMimeData(outline, *block);
}

bool CKanvelView::StartOutlineDrag(QPoint grabFont)
{
    QMimeData* data = MakeOutlineDragData(grabFont);
    if (!data)
        return false;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec blocks and runs its own event loop until the drag ends, so a drop on this same view
    // arrives while the flag is set. HandleViewportInput then reports a copy, and the deletion
    // below is not triggered. The mime data now belongs to the drag object.
    m_bDragSource = true;
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    m_bDragSource = false;
    // Moved to another window: the dragged contours leave this one, as one edit.
    if (done == Qt::MoveAction && DeleteSelectedPoints(CurrentChar().m_arrPoints)) {
        ViewData().m_bSelBoxValid = 0;
        CommitEdit();
    }
    return done != Qt::IgnoreAction;
}

// Called by the event filter; true means the event is finished, false lets the viewport handle it
// as usual.
bool CKanvelView::HandleViewportInput(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint device = wheel->position().toPoint();
        const QPoint delta = wheel->angleDelta();
        // One event can carry movement on both axes, so both are applied and either one is enough
        // to count as used.
        bool used = false;
        if (delta.y() != 0)
            used |= OnMouseWheel(wheel->modifiers(), delta.y(), device);
        // Qt gives a negative x for scrolling right, while OnMouseHWheel expects a positive one.
        if (delta.x() != 0)
            used |= OnMouseHWheel(wheel->modifiers(), -delta.x(), device);
        // A wheel turn that moved nothing stays unaccepted, so Qt can offer it to the parent
        // widget. With Ctrl it is claimed in any case, so a zoom gesture doesn't scroll something
        // else.
        wheel->setAccepted(used || (wheel->modifiers() & Qt::ControlModifier));
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (event->type() == QEvent::DragEnter)
            m_dragFeedback = {};
        const QMimeData* data = drag->mimeData();
        // Files are accepted without an outline being shown. Data holding both URLs and an outline
        // counts as an outline, in the same order of preference as in the Drop case.
        if (data && data->hasUrls() && !data->hasFormat(kOutlineMimeFormat)) {
            drag->acceptProposedAction();
            return true;
        }
        const Qt::DropAction action =
            data ? OnDragOver(*data, drag->modifiers(), drag->position().toPoint()) : Qt::IgnoreAction;
        if (action == Qt::IgnoreAction) {
            drag->ignore();
        } else {
            // The chosen action may differ from the proposed one, so it is set explicitly before
            // the event is accepted.
            drag->setDropAction(action);
            drag->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        if (!data) {
            drop->ignore();
            return true;
        }
        if (data->hasFormat(kOutlineMimeFormat)) {
            const bool move = (drop->modifiers() & Qt::AltModifier) && !(drop->modifiers() & Qt::ControlModifier);
            // A drop on the window the outline came from copies it: moving it onto
            // itself would delete what was just pasted.
            const bool done = OnDrop(*data, drop->position().toPoint());
            drop->setDropAction(move && !m_bDragSource ? Qt::MoveAction : Qt::CopyAction);
            // A failed drop is refused, so the source sees no move and keeps its contours.
            drop->setAccepted(done);
            return true;
        }
        if (data->hasUrls()) {
            QStringList paths;
            for (const QUrl& url : data->urls()) {
                // URLs that aren't local files are left out. If none remain, nothing is opened,
                // but the drop is still accepted.
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            }
            if (!paths.isEmpty())
                OnDropFiles(paths);
            drop->acceptProposedAction();
            return true;
        }
        drop->ignore();
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // Qt sends the updates and the end of a touch just to a widget that accepted its
        // beginning.
        event->accept();
        return OnTouch(*static_cast<QTouchEvent*>(event));
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // A menu opened by keyboard has no pointer position of its own, so the last mouse position
        // is used, as for the Menu key.
        OnContextMenu(menu->reason() == QContextMenuEvent::Keyboard ? m_mouse.lastDevice : menu->pos());
        return true;
    }
    default:
        return false;
    }
}
