#pragma once
// The bitmap editor without its window: the picture being drawn, the floating
// selection and the undo pictures the import document owns, and the editor's tools,
// selections and mouse gestures, which the view only forwards and paints.
//
// Points given to the gestures are logical units: one unit a screen pixel at the
// current zoom, (0, 0) at the picture's bottom-left corner, y growing upward. A
// logical value v is image pixel v x 100 / zoom (truncated toward zero).

#include "document/dib.h"
#include "bitmap/monoraster.h"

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

enum class KvBmpTool {
    FreeSelect = 0,
    RectSelect = 1,
    Eraser = 2,
    Fill = 3,
    Pen = 4,
    Brush = 5,
    Line = 6,
    Curve = 7,
    Rectangle = 8,
    Polygon = 9,
    Ellipse = 10,
    Text = 11,
    Zoom = 12,
};
inline constexpr int kBmpToolCount = 13;

// Brush kinds and their three sizes (large, middle, small).
enum class KvBrushKind { Circle = 0, Square = 1, Rising = 2, Falling = 3 };
const std::array<int, 3>& BrushSizes(KvBrushKind kind);
// The stamp of a brush kind and size, and of the eraser (a full square).
KvStamp BrushStamp(KvBrushKind kind, int size);
KvStamp EraserStamp(int size);

inline constexpr std::array<int, 4> kEraserSizes{4, 6, 8, 10};
inline constexpr std::array<int, 5> kLineWidths{1, 3, 5, 8, 10};

// Mouse state that comes with a gesture.
struct KvBmpMouse {
    bool shift = false;
    bool right = false;   // the right button: draw in white
};

class KvBitmapEditModel {
public:
    explicit KvBitmapEditModel(KvBitmapPictures& pictures);

    // --- Settings ---
    KvBmpTool Tool() const { return m_tool; }
    // Finishes pending work, then takes the tool; the polygon tool starts afresh.
    void SetTool(KvBmpTool tool);
    int EraserSize() const { return m_eraserSize; }
    void SetEraserSize(int size) { m_eraserSize = size; }
    KvBrushKind BrushKind() const { return m_brushKind; }
    int BrushSize() const { return m_brushSize; }
    void SetBrush(KvBrushKind kind, int size)
    {
        m_brushKind = kind;
        m_brushSize = size;
    }
    int LineWidth() const { return m_lineWidth; }
    void SetLineWidth(int width) { m_lineWidth = width; }
    KvShapeFill FillStyle() const { return m_fill; }
    void SetFillStyle(KvShapeFill fill) { m_fill = fill; }
    bool TransparentBackground() const { return m_transparent; }
    void SetTransparentBackground(bool on) { m_transparent = on; }
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom) { m_zoom = zoom; }
    // Trace flags of the document: while set, gestures do nothing.
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }

    // --- Coordinates ---
    int ToImage(int logical) const { return logical * 100 / m_zoom; }
    int ToLogical(int image) const { return image * m_zoom / 100; }
    QPoint ToImage(QPoint logical) const { return {ToImage(logical.x()), ToImage(logical.y())}; }
    bool InsideImage(QPoint imagePoint) const;

    // --- Gestures (logical units) ---
    // Press returns whether the gesture captures the mouse; drag and release act only
    // while it does. The right button draws white with the drawing tools.
    bool Press(QPoint logical, KvBmpMouse mouse);
    void Drag(QPoint logical, KvBmpMouse mouse);
    void Release(QPoint logical, KvBmpMouse mouse);
    void DoubleClick(QPoint logical, KvBmpMouse mouse);
    bool HasCapture() const { return m_capture; }
    // The move cursor: a selection tool over the floating selection.
    bool OverFloatingSelection(QPoint logical) const;

    // --- Pending work ---
    // Closes a polygon, finishes a curve, renders the text box (through the hook),
    // pastes a floating selection; no selection floats afterwards.
    void CommitPendingEdits();
    // The same, but a floating selection is dropped; the tool becomes the rectangle
    // selection.
    void FinishEditsAndSelectRect();
    // Stamps the selection picture onto the target at the selection rectangle; false
    // when nothing floats or the selection picture is empty.
    bool PasteFloatingSelection(CDib& target) const;
    // Lifts the whole picture as a floating selection, leaving the picture white.
    void SelectAll();
    // The document's paste: the selection picture floats at the top-left corner.
    void FloatPastedSelection();
    // Cut, clear, undo and redo drop what floats without pasting it.
    void DropFloatingSelection() { m_floating = false; }

    // --- What the view paints ---
    const CDib& DisplayImage() const { return m_previewShown ? m_preview : m_pictures.image; }
    bool PreviewShown() const { return m_previewShown; }
    bool IsFloating() const { return m_floating; }
    bool IsLassoSelection() const { return m_lasso; }
    bool RubberBand() const { return m_rubberBand; }
    // Image pixels, right and bottom (the larger row) inclusive.
    const QRect& SelectionRect() const { return m_selection; }
    const std::vector<QPoint>& LassoPoints() const { return m_lassoPoints; }
    const CDib& LassoMask() const { return m_lassoMask; }
    int CurvePhase() const { return m_curvePhase; }
    const std::vector<QPoint>& PolygonVertices() const { return m_vertices; }
    bool PolygonIdle() const { return m_polygonIdle; }

    // --- Text tool ---
    // The text box is the selection rectangle while it is shown. The hook renders its
    // text into the picture; the model only calls it when the box is committed.
    bool TextBoxVisible() const { return m_textBox; }
    // The box that a text release gives: r from the press to the release in image
    // pixels, grown to one line (lineHeight image pixels) high and wide when smaller,
    // and kept inside the picture.
    QRect TextBoxRect(QPoint pressLogical, QPoint releaseLogical, int lineHeight) const;
    void SetTextLineHeight(int lineHeight) { m_textLineHeight = lineHeight; }
    using TextRenderer = std::function<bool(CDib& picture, const QRect& box, bool transparent)>;
    void SetTextRenderer(TextRenderer renderer) { m_textRenderer = std::move(renderer); }
    void CommitTextBox();

private:
    bool DrawingBlack() const { return !m_white; }
    void BeginPreview();
    void EndPreview() { m_previewShown = false; }
    void DrawPolylinePreview(QPoint extra);
    void ClosePolygon();
    void CommitCurve();
    void DrawCurve(CDib& target) const;
    QPoint SnapLine(QPoint from, QPoint to, bool shift) const;   // logical
    QPoint SquareCorner(QPoint to, bool shift) const;           // logical
    void PushUndo() { m_pictures.undo.Push(m_pictures.image); }
    void LiftRectangle(QPoint releaseLogical);
    void LiftLasso();
    KvStamp CurrentBrushStamp() const { return BrushStamp(m_brushKind, m_brushSize); }

    KvBitmapPictures& m_pictures;
    KvBmpTool m_tool = KvBmpTool::Pen;
    int m_eraserSize = 8;
    KvBrushKind m_brushKind = KvBrushKind::Circle;
    int m_brushSize = 4;
    int m_lineWidth = 8;
    KvShapeFill m_fill = KvShapeFill::Solid;
    bool m_transparent = false;
    int m_zoom = 100;
    bool m_locked = false;

    bool m_capture = false;
    bool m_white = false;
    QPoint m_press;        // logical
    QPoint m_previous;     // image pixels: the last point of a freehand stroke
    CDib m_preview;
    bool m_previewShown = false;
    bool m_rubberBand = false;

    bool m_polygonIdle = true;
    std::vector<QPoint> m_vertices;   // image pixels
    QPoint m_lastVertex;              // logical

    int m_curvePhase = 0;
    std::array<QPoint, 4> m_curve{};   // image pixels

    bool m_floating = false;
    bool m_lasso = false;
    bool m_firstMove = false;
    bool m_moving = false;
    QRect m_selection;
    QRect m_moveStart;
    std::vector<QPoint> m_lassoPoints;   // image pixels
    CDib m_lassoMask;

    bool m_textBox = false;
    int m_textLineHeight = 16;
    TextRenderer m_textRenderer;
};
