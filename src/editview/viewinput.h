#pragma once
// The arithmetic and state machines behind the edit view's keyboard, wheel, scroll
// bars and two-finger touch gestures, as plain functions and classes: the view feeds
// them its zoom, scroll position and events, and applies what they answer.

#include "geometry/glyphpoint.h"

#include <QPoint>
#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

namespace KvViewInput {

// --- Keyboard ---

// Font units one arrow key moves the selection at zoom z: 1 with Ctrl (which wins over
// Shift); else 4 (16 with Shift) up to z = 1, 2 (8) up to z = 2, 1 (4) above.
int32_t NudgeStep(double zoom, bool ctrl, bool shift);

// What Tab (Shift+Tab: backwards) did to the selection.
enum class TabStep {
    None,      // nothing selected that Tab walks from: nothing changed
    Point,     // one point was selected: the next (previous) point of its contour is
    Contour,   // one whole contour was selected: the next (previous) contour is
};
// One point selected: the next point of its contour, wrapping from its end to its
// start (backwards: the previous one, from its start to its end). One whole contour
// selected: the next contour, after the last the first (backwards: the previous,
// before the first the last). Anything else: nothing.
TabStep SelectNextPoint(std::vector<CGlyphPoint>& points, bool backwards);

// --- Wheel and scroll bars ---

// The zoom one notch of Ctrl+wheel asks for: 5 % in (zoomIn) or out, as a whole
// percentage; above 1000 % in steps of 10 %.
double WheelZoom(double zoom, bool zoomIn);
// Pixels one wheel message scrolls: a twentieth of the page; for the small deltas of
// fine-grained devices (|delta| < 10) that share of it.
int32_t WheelScrollStep(int32_t page, int32_t delta);
// The scroll position after a wheel step, clamped to 0 … canvas extent − page.
int32_t ClampWheelScroll(int32_t position, double canvasExtent, int32_t page);

// The scroll-bar actions of the view's bars.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Top, Bottom };
// The new position for an action: a line is a twentieth of the page, a page half of
// it; the bottom is the canvas extent less the page.
int32_t ScrollBarTarget(ScrollCode code, int32_t position, int32_t page, double canvasExtent);

// --- Touch ---

// One contact of a touch event, as the view sees it (viewport coordinates).
struct TouchContact {
    int id = 0;
    enum class State { Down, Move, Stationary, Up } state = State::Move;
    QPointF pos;
};

// What a touch event asks the view to do.
struct TouchAction {
    enum class Kind { None, Zoom, Pan, End } kind = Kind::None;
    double zoom = 0;        // Zoom: the new zoom
    QPoint centre;          // Zoom: keep this viewport point where it is
    QPoint scroll;          // Pan: the new scroll position
    // End: when the gesture zoomed in, the zoom it started at goes to the history;
    // otherwise the history is trimmed to the zoom reached.
    bool zoomedIn = false;
    double startZoom = 0;
};

// Two-finger gestures: the fingers moving apart or together (more than 45 degrees
// between their paths) zoom about the midpoint where they landed; moving alike they
// pan by the movement of the finger that moved less. Moves within 10 pixels of where
// the fingers landed are ignored until one finger leaves that dead zone.
class TouchGesture {
public:
    TouchAction Feed(const std::vector<TouchContact>& contacts, double zoom, QPoint scroll);
    // After the view applied a zoom or pan: the scroll position it reached is where
    // the next step starts from.
    void SetScrollAtStart(QPoint scroll) { m_startScroll = scroll; }
    bool IsActive() const { return m_active; }
    void Cancel() { m_active = false; }

private:
    bool m_active = false;
    bool m_firstMove = false;
    int m_ids[2] = {-1, -1};
    QPointF m_start[2];
    double m_startZoom = 0;
    QPoint m_startScroll;
};

} // namespace KvViewInput
