#pragma once
// KvEditTool: one mouse tool of the edit view (one class per tool mode). The view keeps
// panning, zooming, scrolling and painting; it turns each pointer event into a
// KvToolEvent and forwards it to the tool of the character's tool mode, which does the
// work through the narrow KvEditToolContext the view gives it.
//
// A gesture runs from the press that takes the capture to the release that gives it
// back, and its moves and release go to the tool that took the capture even when the
// tool mode changes under it (a press of the select tool may switch to the rotate and
// skew form and go on dragging). When the capture is lost before the release, the
// tool's CaptureLost ends the gesture (by default as a release at the last position
// would, so a drag is committed once and never left half done).

#include "document/guideline.h"
#include "document/toolmode.h"
#include "editview/mouseinput.h"
#include "framework/iconpen.h"
#include "geometry/glyphpoint.h"

#include <qnamespace.h>

#include <cstdint>
#include <optional>
#include <vector>

class KvEditToolContext;
class QKeyEvent;

// One pointer event as a tool sees it.
struct KvToolEvent {
    QPoint device;                        // viewport point
    KvPointerPos pos;                     // logical, font units and snapped font units
    Qt::KeyboardModifiers modifiers;
    bool alt = false;                     // Alt held (its modifier or the key tracker's state)

    bool Shift() const { return modifiers & Qt::ShiftModifier; }
    bool Ctrl() const { return modifiers & Qt::ControlModifier; }
};

// What the picture's own layers show of a gesture in progress; the view draws it in
// its place in the layer order (empty: nothing).
struct KvToolFeedback {
    // The outline as the drag found it, drawn as a ghost while the capture is held.
    const std::vector<CGlyphPoint>* dragStartOutline = nullptr;
    // The floating copy replaces the points it was cut from (the outline drawn is the
    // one before the cut).
    bool floatingReplacesOutline = false;
    // Guides being dragged (their ruler strips are shown inverted).
    const CGuideLine* draggedVertGuide = nullptr;
    const CGuideLine* draggedHorzGuide = nullptr;
    // The left metric line while it is dragged (font units).
    std::optional<int16_t> leftLine;
    // A pressed or dragged point whose position the rulers mark (font units).
    std::optional<QPoint> rulerPositionMarkers;
};

class KvEditTool {
public:
    KvEditTool(KvEditToolContext& context, int32_t mode) : m_context(context), m_mode(mode) {}
    virtual ~KvEditTool() = default;
    KvEditTool(const KvEditTool&) = delete;
    KvEditTool& operator=(const KvEditTool&) = delete;

    // The tool mode this tool serves.
    int32_t Mode() const { return m_mode; }

    // The left button went down inside the edit range.
    virtual void Press(const KvToolEvent& event) = 0;
    // The pointer moved while the view holds the capture (positions clamped into the
    // edit range).
    virtual void Move(const KvToolEvent& event) { (void)event; }
    // The pointer moved without the capture.
    virtual void Hover(const KvToolEvent& event) { (void)event; }
    // The left button came up (positions clamped into the edit range).
    virtual void Release(const KvToolEvent& event) { (void)event; }
    virtual void DoubleClick(const KvToolEvent& event) { (void)event; }
    // A key press or release the view does not take itself; true when the tool took it.
    virtual bool Key(const QKeyEvent& event)
    {
        (void)event;
        return false;
    }
    // The cursor the tool shows: its table row's, unless the tool chooses by what is
    // under the pointer. 0: none.
    virtual int CursorId() const;
    // The capture went elsewhere before the release (focus lost, window hidden): the
    // gesture ends where the pointer was last seen.
    virtual void CaptureLost(const KvToolEvent& last) { Release(last); }
    virtual KvToolFeedback Feedback() const { return {}; }

protected:
    KvEditToolContext& Context() const { return m_context; }

private:
    KvEditToolContext& m_context;
    int32_t m_mode;
};
