#pragma once
// KvEmbeddedBitmapTool: one mouse tool of the embedded-bitmap editor's pixel grid (one
// class per tool, listed in embeddedbitmaptooltable.h). The grid's window
// (CEmbeddedBitmapEditView) keeps painting and the width line's drag; it hands each
// press, move and release to the tool in use, or during a gesture to the tool that
// took the capture, and a tool reaches the window only through the narrow
// KvEmbeddedBitmapToolContext it gives: the editor, the grid, the notice of a change
// and the repaint.

#include <QCursor>
#include <QPoint>
#include <QRect>

#include <optional>

class KvEmbeddedBitmapEditor;
struct KvEmbBmpGrid;

// One pointer event as a tool sees it: the client point, and the button.
struct KvEmbeddedBitmapToolEvent {
    QPoint pos;
    bool right = false;
};

class KvEmbeddedBitmapToolContext {
public:
    virtual ~KvEmbeddedBitmapToolContext() = default;
    virtual KvEmbeddedBitmapEditor& Editor() const = 0;
    // The grid as the window lays it out (a tool is only pressed on one with cells).
    virtual KvEmbBmpGrid Grid() const = 0;
    // The selection's rectangle in client points.
    virtual QRect SelectionClientRect() const = 0;
    // The bitmaps changed: the strike list repaints, the font counts as modified.
    virtual void BitmapsChanged() = 0;
    virtual void Repaint() = 0;
};

class KvEmbeddedBitmapTool {
public:
    explicit KvEmbeddedBitmapTool(KvEmbeddedBitmapToolContext& context) : m_context(context) {}
    virtual ~KvEmbeddedBitmapTool() = default;
    KvEmbeddedBitmapTool(const KvEmbeddedBitmapTool&) = delete;
    KvEmbeddedBitmapTool& operator=(const KvEmbeddedBitmapTool&) = delete;

    // A button went down on the grid; true when the tool takes the capture.
    virtual bool Press(const KvEmbeddedBitmapToolEvent& event) = 0;
    // The pointer moved during the tool's gesture.
    virtual void Move(const KvEmbeddedBitmapToolEvent& event) { (void)event; }
    // The gesture ended: the button came up or the capture was lost.
    virtual void Release() {}
    // The cursor over a client point off the width line; none: the row's.
    virtual std::optional<QCursor> CursorAt(QPoint pos) const
    {
        (void)pos;
        return std::nullopt;
    }

protected:
    KvEmbeddedBitmapToolContext& Context() const { return m_context; }

private:
    KvEmbeddedBitmapToolContext& m_context;
};
