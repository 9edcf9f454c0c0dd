#pragma once
// KvBitmapTool: one paint tool of the bitmap editor (one class per tool, listed in
// bitmaptooltable.h). The editor (KvBitmapEditModel) turns each pointer event into a
// KvBitmapToolEvent and hands it to the tool in use, or during a gesture to the tool
// that took the capture; a tool reaches the editor only through the narrow
// KvBitmapToolContext the editor gives it: the picture and its preview, the undo
// pictures, the selection in hand, the tools' settings and the view's zoom.
//
// Logical units: one unit a screen pixel at the zoom, (0, 0) at the picture's
// bottom-left corner, y growing upward; image pixels are logical x 100 / zoom.

#include "bitmap/monoraster.h"
#include "document/dib.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <optional>
#include <vector>

// One pointer event as a tool sees it.
struct KvBitmapToolEvent {
    QPoint logical;
    QPoint image;   // the image pixel under the logical point
    bool shift = false;
    bool right = false;   // the right button: the drawing tools draw in white
};

// Brush kinds: circle, square and the two diagonals.
enum class KvBrushKind { Circle = 0, Square = 1, Rising = 2, Falling = 3 };

// What the options panel sets for the tools, and the zoom.
struct KvBitmapToolSettings {
    int eraserSize = 8;
    KvBrushKind brushKind = KvBrushKind::Circle;
    int brushSize = 4;
    int lineWidth = 8;
    KvShapeFill fill = KvShapeFill::Solid;
    bool transparent = false;   // a floating selection's and the text's white lets the picture show
    int zoom = 100;
};

// What the editor has in hand that the view paints and the document's commands act
// on: the selection rectangle (image pixels, right and bottom inclusive; the text box
// while it is shown), the floating selection and the rubber band.
struct KvBitmapSelection {
    QRect rect;
    bool floating = false;
    bool lasso = false;        // the floating pixels are the lasso's, masked by lassoMask
    bool firstMove = false;    // the next move of the floating pixels is a new undo step
    bool rubberBand = false;
    bool textBox = false;
    std::vector<QPoint> lassoPoints;   // image pixels
    CDib lassoMask;
};

// The stamp a tool shows under the pointer instead of a cursor: as an outline (the
// eraser's square) or as its pattern (the brush).
struct KvBitmapPointerMark {
    KvStamp stamp;
    bool outline = false;
};

class KvBitmapToolContext {
public:
    virtual ~KvBitmapToolContext() = default;

    virtual const KvBitmapToolSettings& Settings() const = 0;
    int ToImage(int logical) const { return logical * 100 / Settings().zoom; }
    int ToLogical(int image) const { return image * Settings().zoom / 100; }
    QPoint ToImage(QPoint logical) const { return {ToImage(logical.x()), ToImage(logical.y())}; }
    virtual bool InsideImage(QPoint imagePoint) const = 0;

    // --- The picture ---
    virtual CDib& Picture() = 0;
    // The selection's own picture (the pixels lifted).
    virtual CDib& SelectionPicture() = 0;
    // A fresh copy of the picture, shown in its place until EndPreview.
    virtual CDib& BeginPreview() = 0;
    virtual void EndPreview() = 0;
    // One undo step of the picture as it is, or of another picture; the last step
    // replaced.
    virtual void PushUndo() = 0;
    virtual void PushUndo(const CDib& picture) = 0;
    virtual void ReplaceLastUndo(const CDib& picture) = 0;

    // --- What is in hand ---
    virtual KvBitmapSelection& Selection() = 0;
    // Whether a logical point lies on the floating selection.
    virtual bool OverFloatingSelection(QPoint logical) const = 0;
    // Stamps the floating selection onto a picture; false when nothing floats.
    virtual bool PasteFloatingSelection(CDib& target) const = 0;
    // The text box a text gesture from press to release gives (see
    // KvBitmapEditModel::TextBoxRect), and the box's text put into the picture.
    virtual QRect TextBoxAt(QPoint pressLogical, QPoint releaseLogical) const = 0;
    virtual void CommitTextBox() = 0;

    // --- The view ---
    // The next zoom level (the previous one) with the logical point brought to the
    // middle of the window.
    virtual void ZoomAt(QPoint logical, bool previous) = 0;
};

class KvBitmapTool {
public:
    explicit KvBitmapTool(KvBitmapToolContext& context) : m_context(context) {}
    virtual ~KvBitmapTool() = default;
    KvBitmapTool(const KvBitmapTool&) = delete;
    KvBitmapTool& operator=(const KvBitmapTool&) = delete;

    // A button went down on the window; true when the tool takes the capture (the
    // gesture's drags and release then come to it).
    virtual bool Press(const KvBitmapToolEvent& event) = 0;
    virtual void Drag(const KvBitmapToolEvent& event) { (void)event; }
    virtual void Release(const KvBitmapToolEvent& event) { (void)event; }
    // Whether a double click is the tool's own (otherwise it is one more press).
    virtual bool TakesDoubleClick() const { return false; }
    virtual void DoubleClick(const KvBitmapToolEvent& event) { (void)event; }
    // Finishes what the tool has in hand (a polygon, a curve, a text box) before the
    // tool changes, the picture is transformed or saved.
    virtual void CommitPending() {}
    // Whether the tool moves a floating selection it is pressed on.
    virtual bool MovesFloatingSelection() const { return false; }
    virtual std::optional<KvBitmapPointerMark> PointerMark() const { return std::nullopt; }

protected:
    KvBitmapToolContext& Context() const { return m_context; }

private:
    KvBitmapToolContext& m_context;
};

// A tool that draws: in black with the left button, in white with the right one, from
// the press to the release.
class KvBitmapDrawTool : public KvBitmapTool {
public:
    using KvBitmapTool::KvBitmapTool;

protected:
    // Starts a gesture at a press on the picture; false off the picture.
    bool BeginAt(const KvBitmapToolEvent& event)
    {
        if (!Context().InsideImage(event.image))
            return false;
        m_press = event.logical;
        m_black = !event.right;
        return true;
    }
    // After the release the tool draws black again (what it finishes later is black).
    void EndButton() { m_black = true; }
    bool Black() const { return m_black; }
    int LineWidth() const { return Context().Settings().lineWidth; }
    QPoint PressLogical() const { return m_press; }
    QPoint PressImage() const { return Context().ToImage(m_press); }
    // Shift: the end point on the nearest of the eight directions from the start.
    static QPoint SnapLine(QPoint from, QPoint to, bool shift);
    // Shift: the corner that makes a square with the press point.
    QPoint SquareCorner(QPoint to, bool shift) const;

    void SetButton(bool right) { m_black = !right; }

private:
    QPoint m_press;   // logical
    bool m_black = true;
};

// A brush kind's three sizes (large, middle, small).
const std::array<int, 3>& BrushSizes(KvBrushKind kind);
// The stamps of a brush kind and size, and of the eraser (a full square).
KvStamp BrushStamp(KvBrushKind kind, int size);
KvStamp EraserStamp(int size);
