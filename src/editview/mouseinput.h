#pragma once
// The rules every mouse tool of the edit view shares, as plain functions, and the
// mouse state the view's input frame keeps (the tools keep their own).
//
// A pointer position becomes font units by dividing the logical point by the zoom and
// rounding half away from zero; the grid snap and the ±20000 edit range apply after.
// A gesture runs from the press that takes the capture to the release that gives it
// back; when the capture is lost before the release (the window loses the focus or
// is hidden), the gesture ends as a release at the last position would, so a drag is
// committed once and never left half done.

#include "document/chardata.h"

#include <QPoint>
#include <qnamespace.h>

#include <cstdint>
#include <vector>

// Within this many milliseconds after a double click, a press is a triple click.
inline constexpr uint32_t kTripleClickMs = 500;

namespace KvMouseInput {

// Snaps each coordinate to the grid of step gridSize (read as unsigned; 0 and 1 leave
// the point as it is): v + g/2 (v − g/2 + 1 when negative), truncated to a multiple
// of g.
QPoint SnapToGrid(int32_t gridSize, QPoint fontPoint);
// Each coordinate clamped into the edit range (−20000 … 20000).
QPoint ClampToEditRange(QPoint fontPoint);
// Whether a press at tick now is the third click after the double click at tick
// lastDoubleClick (unsigned difference, so a tick counter that wraps still works).
bool IsTripleClick(uint32_t now, uint32_t lastDoubleClick);
// The tool-continuation rule after a tool's one use: back to the select tool when the
// setting and the repeat flag agree, else the tool stays.
void ApplyToolContinuation(CCharData& character, bool paletteToolContinue);
// Switches to the rotate and skew tool when the selection box has extent both ways.
void SwitchToRotateSkew(CViewData& view);

} // namespace KvMouseInput

// One pointer position as every handler sees it.
struct KvPointerPos {
    QPoint logical;     // device → logical (y up, scroll applied)
    QPoint font;        // logical / zoom, rounded
    QPoint snapped;     // font, snapped to the grid when snapping is on
};

// What the view's input frame keeps between events; each tool keeps its own state.
struct KvMouseState {
    bool capture = false;            // the view holds the capture for a gesture it started
    // A pan that follows the pointer (the middle button's, or the scroll tool's).
    bool panning = false;            // the middle button pans
    QPoint panFrom;                  // device point the scroll position was last set for
    QPoint panScrollStart;           // the scroll position at panFrom
    // The last pointer event: a lost capture ends the gesture there.
    QPoint lastDevice;
    Qt::KeyboardModifiers lastModifiers;
    // Triple click.
    uint32_t lastDoubleClickTick = 0;
    bool doubleClickSeen = false;
    // The last press the point tools saw (logical point, millisecond tick): the window
    // system sends the second press of a double click as a press before the double
    // click itself, and that press must not add a point of its own.
    QPoint lastPress;
    uint32_t lastPressTick = 0;
    bool pressSeen = false;
};
