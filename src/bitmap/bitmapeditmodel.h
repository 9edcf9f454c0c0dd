#pragma once
// The bitmap editor without its window: the picture being drawn, the floating
// selection and the undo pictures the import document owns, and the editor's tools
// (one class per tool, bitmaptooltable.h), settings and selection, which the view only
// forwards the mouse to and paints.
//
// Points given to the gestures are logical units: one unit a screen pixel at the
// current zoom, (0, 0) at the picture's bottom-left corner, y growing upward. A
// logical value v is image pixel v x 100 / zoom (truncated toward zero).

#include "bitmap/bitmaptool.h"
#include "bitmap/bitmaptooltable.h"
#include "document/dib.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// --- Undo pictures ------------------------------------------------------------

class KvBitmapUndoList {
public:
    static constexpr int kMaxPictures = 11;

    // Drops the pictures after the current one, appends a copy, drops the oldest when
    // more than kMaxPictures remain; the copy becomes current.
    void Push(const CDib& picture);
    // The last picture becomes a copy of the given one; nothing when there is none.
    void ReplaceLast(const CDib& picture);
    // One picture, a copy of the given one.
    void Reset(const CDib& picture);
    bool CanUndo() const { return m_index > 0; }
    bool CanRedo() const { return m_index + 1 < int(m_pictures.size()); }
    // The picture becomes a copy of the previous (next) entry; false when there is none.
    bool Undo(CDib& picture);
    bool Redo(CDib& picture);
    int Index() const { return m_index; }
    int Count() const { return int(m_pictures.size()); }
    const CDib& At(int i) const { return m_pictures[size_t(i)]; }

private:
    std::vector<CDib> m_pictures;
    int m_index = -1;
};

// The pictures of an import document.
struct KvBitmapPictures {
    CDib image;       // one bit per pixel, bottom-up
    CDib selection;   // the floating selection's picture
    KvBitmapUndoList undo;
};

// --- Zoom ---------------------------------------------------------------------

namespace KvBitmapZoom {
inline constexpr std::array<int, 7> kLevels{25, 33, 50, 100, 200, 300, 400};
// The zoom box lists the levels from the largest: index 0 is 400 %, 3 is 100 %.
inline constexpr int kComboCount = 7;
inline constexpr int kInitialComboIndex = 3;
int Next(int zoom);       // 25 -> 33 -> ... -> 400 -> 25
int Previous(int zoom);   // 400 -> 300 -> ... -> 25 -> 400
int FromComboIndex(int index, int current);   // an index outside the box keeps the zoom
int ComboIndex(int zoom);                     // -1 for a zoom not in the box
// The scroll position that shows `wanted` at the start of the client, limited so that
// the client stays on the canvas and never below 0.
int ClampScroll(int wanted, int client, int total);
// The zoom box's change: the canvas point at the client centre stays there.
// centreUnzoomed = (client / 2 + scroll) x 100 / old zoom.
int ScrollKeepingCentre(int centreUnzoomed, int newZoom, int client, int total);
// The zoom tool: the clicked device point is brought to the client centre.
int ScrollToPoint(int scroll, int device, int oldZoom, int newZoom, int client, int total);
}   // namespace KvBitmapZoom

// --- The editor ----------------------------------------------------------------

// The eraser sizes and the line widths the options panel offers.
inline constexpr std::array<int, 4> kEraserSizes{4, 6, 8, 10};
inline constexpr std::array<int, 5> kLineWidths{1, 3, 5, 8, 10};

// Mouse state that comes with a gesture.
struct KvBmpMouse {
    bool shift = false;
    bool right = false;   // the right button: draw in white
};

class KvBitmapEditModel final : private KvBitmapToolContext {
public:
    explicit KvBitmapEditModel(KvBitmapPictures& pictures);
    ~KvBitmapEditModel() override;

    // --- Settings ---
    KvBmpTool Tool() const { return m_tools.CurrentId(); }
    // Finishes pending work, then takes the tool.
    void SetTool(KvBmpTool tool);
    int EraserSize() const { return m_settings.eraserSize; }
    void SetEraserSize(int size) { m_settings.eraserSize = size; }
    KvBrushKind BrushKind() const { return m_settings.brushKind; }
    int BrushSize() const { return m_settings.brushSize; }
    void SetBrush(KvBrushKind kind, int size)
    {
        m_settings.brushKind = kind;
        m_settings.brushSize = size;
    }
    int LineWidth() const { return m_settings.lineWidth; }
    void SetLineWidth(int width) { m_settings.lineWidth = width; }
    KvShapeFill FillStyle() const { return m_settings.fill; }
    void SetFillStyle(KvShapeFill fill) { m_settings.fill = fill; }
    bool TransparentBackground() const { return m_settings.transparent; }
    void SetTransparentBackground(bool on) { m_settings.transparent = on; }
    int Zoom() const { return m_settings.zoom; }
    void SetZoom(int zoom) { m_settings.zoom = zoom; }
    // Trace flags of the document: while set, gestures do nothing.
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }

    // --- Coordinates ---
    using KvBitmapToolContext::ToImage;
    using KvBitmapToolContext::ToLogical;
    bool InsideImage(QPoint imagePoint) const override;

    // --- Gestures (logical units) ---
    // Press returns whether the gesture captures the mouse; drag and release act only
    // while it does, and go to the tool that took the capture. The right button draws
    // white with the drawing tools.
    bool Press(QPoint logical, KvBmpMouse mouse);
    void Drag(QPoint logical, KvBmpMouse mouse);
    void Release(QPoint logical, KvBmpMouse mouse);
    // False when the double click is no gesture of the tool (it is one more press).
    bool DoubleClick(QPoint logical, KvBmpMouse mouse);
    bool HasCapture() const { return m_tools.HasCapture(); }
    // The move cursor: a selection tool over the floating selection.
    bool OverFloatingSelection(QPoint logical) const override;
    // The stamp the tool shows under the pointer; none for most tools.
    std::optional<KvBitmapPointerMark> PointerMark() const { return m_tools.Current().PointerMark(); }
    // The zoom tool's click: the view changes the zoom and its scrolling.
    void SetZoomRequest(std::function<void(QPoint logical, bool previous)> request)
    {
        m_zoomRequest = std::move(request);
    }

    // --- Pending work ---
    // Closes a polygon, finishes a curve, renders the text box (through the hook),
    // pastes a floating selection; no selection floats afterwards.
    void CommitPendingEdits();
    // The same, but a floating selection is dropped; the tool becomes the rectangle
    // selection.
    void FinishEditsAndSelectRect();
    // Stamps the selection picture onto the target at the selection rectangle; false
    // when nothing floats or the selection picture is empty.
    bool PasteFloatingSelection(CDib& target) const override;
    // Lifts the whole picture as a floating selection, leaving the picture white.
    void SelectAll();
    // The document's paste: the selection picture floats at the top-left corner.
    void FloatPastedSelection();
    // Cut, clear, undo and redo drop what floats without pasting it.
    void DropFloatingSelection() { m_selection.floating = false; }

    // --- What the view paints ---
    const CDib& DisplayImage() const { return m_previewShown ? m_preview : m_pictures.image; }
    bool PreviewShown() const { return m_previewShown; }
    bool IsFloating() const { return m_selection.floating; }
    bool IsLassoSelection() const { return m_selection.lasso; }
    bool RubberBand() const { return m_selection.rubberBand; }
    // Image pixels, right and bottom (the larger row) inclusive.
    const QRect& SelectionRect() const { return m_selection.rect; }
    const std::vector<QPoint>& LassoPoints() const { return m_selection.lassoPoints; }
    const CDib& LassoMask() const { return m_selection.lassoMask; }
    // What the curve and the polygon tools have in hand.
    int CurvePhase() const;
    const std::vector<QPoint>& PolygonVertices() const;
    bool PolygonIdle() const;

    // --- Text tool ---
    // The text box is the selection rectangle while it is shown. The hook renders its
    // text into the picture; the model only calls it when the box is committed.
    bool TextBoxVisible() const { return m_selection.textBox; }
    // The box that a text release gives: r from the press to the release in image
    // pixels, grown to one line (lineHeight image pixels) high and wide when smaller
    // (upward and to the right), and kept inside the picture.
    QRect TextBoxRect(QPoint pressLogical, QPoint releaseLogical, int lineHeight) const;
    void SetTextLineHeight(int lineHeight) { m_textLineHeight = lineHeight; }
    using TextRenderer = std::function<bool(CDib& picture, const QRect& box, bool transparent)>;
    void SetTextRenderer(TextRenderer renderer) { m_textRenderer = std::move(renderer); }

private:
    // --- KvBitmapToolContext ---
    const KvBitmapToolSettings& Settings() const override { return m_settings; }
    CDib& Picture() override { return m_pictures.image; }
    CDib& SelectionPicture() override { return m_pictures.selection; }
    CDib& BeginPreview() override;
    void EndPreview() override { m_previewShown = false; }
    void PushUndo() override { m_pictures.undo.Push(m_pictures.image); }
    void PushUndo(const CDib& picture) override { m_pictures.undo.Push(picture); }
    void ReplaceLastUndo(const CDib& picture) override { m_pictures.undo.ReplaceLast(picture); }
    KvBitmapSelection& Selection() override { return m_selection; }
    QRect TextBoxAt(QPoint pressLogical, QPoint releaseLogical) const override
    {
        return TextBoxRect(pressLogical, releaseLogical, m_textLineHeight);
    }
    void CommitTextBox() override;
    void ZoomAt(QPoint logical, bool previous) override;

    KvBitmapToolEvent EventAt(QPoint logical, KvBmpMouse mouse) const
    {
        return {logical, ToImage(logical), mouse.shift, mouse.right};
    }

    KvBitmapPictures& m_pictures;
    KvBitmapToolSettings m_settings;
    bool m_locked = false;
    CDib m_preview;
    bool m_previewShown = false;
    KvBitmapSelection m_selection;
    int m_textLineHeight = 16;
    TextRenderer m_textRenderer;
    std::function<void(QPoint logical, bool previous)> m_zoomRequest;
    KvBitmapToolBox m_tools;
};
