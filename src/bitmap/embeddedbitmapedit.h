#pragma once
// The logic of the embedded-bitmap window without its widgets: the grid's cell maths,
// the rectangle selection with its floating pixels, the pen and eraser gestures, the
// width drag, the clipboard's one-bit rows, the bitmap made from the outline at a
// coverage threshold, and the strike list's rows, keys, wheel and scroll bar.
//
// Every edit goes to the font document's record of (glyph, strike) and its history,
// so undo and redo walk each glyph's and strike's own snapshots.

#include "bitmap/embeddedbitmaptooltable.h"
#include "fontfile/ebdttable.h"
#include "geometry/glyphpoint.h"
#include "platform/serviceslot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QString>

class CKanvelDoc;
class QImage;

// The pixel grid of a glyph's box of `size` columns and `rows` rows (0: as many as
// columns) drawn from (originX, originY) in cells of `cell` screen pixels; bitmap row
// 0 is the top row.
struct KvEmbBmpGrid {
    int originX = 0;
    int originY = 0;
    int cell = 0;
    int size = 0;
    int rows = 0;

    int Rows() const { return rows > 0 ? rows : size; }
    // The largest cell that lets the whole grid fit with the margins on both sides;
    // 0 when the client is too small or there is no strike.
    static int CellSize(int clientWidth, int clientHeight, int originX, int originY, int size, int rows = 0);
    // The cell holding a client point; false outside the grid (or with no cells).
    bool HitTestCell(int x, int y, int& column, int& row) const;
    // The 4-pixel strip around the width line, above or below the grid. The line is
    // drawn `bearing` cells (a glyph's left bearing, when positive) right of the width,
    // and the strip is where the user sees it.
    bool IsOnWidthMarker(int width, int x, int y, int bearing = 0) const;
    // The width a marker dragged to client x sets: its cell column less the bearing,
    // 1 .. limit (the columns when 0). -1 while there are no cells (nothing to drag on).
    int WidthAt(int x, int bearing = 0, int limit = 0) const;
};

// A rectangle of cells, corners included; empty when it is one point.
struct KvEmbBmpRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return left == right && top == bottom; }
    KvEmbBmpRect Normalized() const;
    bool operator==(const KvEmbBmpRect&) const = default;
};

// A one-bit picture as the clipboard and the floating selection keep it: rows top
// first of ((width + 15) / 16) x 2 bytes, the leftmost pixel in the most significant
// bit, a set bit for white.
struct KvMonoRows {
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<uint8_t> bits;

    static int RowBytesFor(int width) { return ((width + 15) / 16) * 2; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool IsWhite(int x, int y) const { return (bits[size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0; }
    void SetWhite(int x, int y, bool white);
    // A picture of w x h pixels, all black (every bit clear).
    static KvMonoRows Black(int w, int h);
    // Black and white from any picture (the lighter half white); empty for a null
    // picture, or one wider or higher than kMaxPastedSide (refused: it cannot be a
    // glyph and would only take memory).
    static KvMonoRows FromImage(const QImage& image);
    QImage ToImage() const;
    static constexpr int kMaxPastedSide = 4096;
};

// The percentage of `BmpFromOutline_Percent` (1 .. 9 in the dialog) as the number of
// the 100 samples of a pixel that must be inked: black when coverage reaches it.
inline int OutlineThresholdSamples(int percent) { return percent * 10; }

// Turns exact-area coverage (alpha 0 .. 255 per pixel, rows top first, w x h) into a
// bitmap of rowBytes per row: a pixel is black when its covered share reaches
// threshold hundredths (0: every pixel; 100: only pixels wholly covered).
void CoverageToBitmap(std::span<const uint8_t> alpha, int w, int h, int threshold, std::span<uint8_t> bits,
                      int rowBytes);

// The coverage of an outline in w x h pixels: a point (x, y) in font units lands at
// (originX + x x scale, originY - y x scale) pixels from the top-left corner (y grows
// downward), as a rasteriser draws the glyph at a size. The program installs the
// table windows' rasteriser; alpha gets w x h values.
using KvOutlineCoverage = std::function<void(std::span<const CGlyphPoint> points, double scale, double originX,
                                             double originY, int w, int h, std::vector<uint8_t>& alpha)>;
KvHookSlot<KvOutlineCoverage>& OutlineCoverageSlot();

// The pixel editor's state and edits, bound to one font document; the glyph and the
// strike are set by the window as its character and strike change.
class KvEmbeddedBitmapEditor {
public:
    explicit KvEmbeddedBitmapEditor(CKanvelDoc& doc) : m_doc(doc) {}

    CKanvelDoc& Doc() const { return m_doc; }
    void SetGlyph(uint16_t glyph, int32_t code);
    uint16_t Glyph() const { return m_nGlyph; }
    void SetStrike(int32_t strike) { m_nStrike = strike; }
    int32_t Strike() const { return m_nStrike; }
    // The strike's size; 0 without a strike.
    int StrikeSize() const;
    // The current glyph's box in the strike (the strike's square, grown where its image
    // reaches past it): its rows and columns are the editor's, and every pixel lies at
    // its place from the origin. Without a bitmap the strike's square; empty without a
    // strike.
    BitmapBox Box() const;
    // The box row the baseline lies under, and the column right of the origin.
    int BaselineRow() const { return Box().top; }
    int OriginColumn() const { return -Box().left; }
    // The current bitmap (loading the glyph's record on first use) and its metrics;
    // null when the glyph has no bitmap in the strike.
    const uint8_t* Bitmap(std::array<uint8_t, 8>* metrics = nullptr) const;
    // Why the current strike can be neither shown nor edited, in the user's words: the
    // font's EBLC could not be read, it has no strike, or the strike has grey levels.
    // Empty when it can be.
    QString Unavailable() const;
    bool IsInk(int x, int y) const;

    // --- Selection ---
    const KvEmbBmpRect& Selection() const { return m_selection; }
    void SetSelection(const KvEmbBmpRect& rect) { m_selection = rect; }
    bool IsSelectionEmpty() const { return m_selection.IsEmpty(); }
    void ClearSelectionRect() { m_selection = KvEmbBmpRect(); }
    const KvMonoRows& Floating() const { return m_floating; }
    bool HasFloating() const { return !m_floating.IsEmpty(); }
    bool OpaqueBackground() const { return m_bOpaque; }
    void SetOpaqueBackground(bool on) { m_bOpaque = on; }

    // The selected pixels become the floating selection (outside the bitmap: white).
    void LiftSelection();
    // The selected pixels that lie in the bitmap become white.
    void ClearSelectedPixels();
    // Stamps the floating pixels with their top-left at cell (x, y): black always, white
    // only with the opaque background; pixels outside the bitmap are dropped.
    void StampFloating(int x, int y);
    void DiscardFloating() { m_floating = KvMonoRows(); }
    // Stamps at the selection's top-left; a history entry when there was a floating
    // selection.
    void DropFloating();
    // Drops and empties a non-empty selection (before saving, a character change).
    void CommitSelection();
    void SelectAll();
    void Deselect();

    // --- Selection move (the select tool's drag) ---
    void BeginMove();
    // The offset in cells from where the drag began; true when the selection moved.
    bool MoveBy(int dx, int dy);
    void EndMove();
    bool IsMoving() const { return m_bMoving; }

    // --- Pen and eraser: one history entry per gesture that changed a pixel ---
    void BeginStroke(bool reverse);
    void StrokeAt(int column, int row);
    // True when the gesture changed pixels (and pushed its entry).
    bool EndStroke();
    bool IsStroking() const { return m_bStroking; }
    // The tool in use: which colour a stroke inks is its table row's.
    void SetTool(KvEmbBmpTool tool) { m_tool = tool; }
    KvEmbBmpTool Tool() const { return m_tool; }

    // --- Commands ---
    // The clipboard's picture of the selection: the floating pixels as they are, else
    // the bitmap's selected pixels (outside the bitmap, or with no bitmap, white).
    KvMonoRows CopySelection() const;
    void Cut();
    void Clear();
    // A pasted picture becomes the floating selection at the top-left corner. False
    // (nothing changed) for a picture that is empty or too large.
    bool Paste(KvMonoRows picture);
    void Invert();
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    // Sets the glyph's width in the strike (1 .. size).
    void SetWidth(int width);
    int Width() const;
    // The box column of the image's first column (0 without a bitmap): where the
    // width line is drawn from.
    int ImageColumn() const;
    // Makes the bitmap of the current strike, or of every strike where the glyph has
    // a bitmap, from the outline at `percent`: the outline at the strike's size (ppem
    // pixels to unitsPerEm units) with its origin on the box's, as a rasteriser draws
    // it there. True when a bitmap was made.
    bool MakeFromOutline(std::span<const CGlyphPoint> points, int unitsPerEm, int percent, bool allStrikes);

private:
    void MarkEdited();
    void PushHistory();

    CKanvelDoc& m_doc;
    uint16_t m_nGlyph = 0;
    int32_t m_nCode = 0;
    int32_t m_nStrike = 0;
    KvEmbBmpTool m_tool = KvEmbBmpTool::Select;
    KvEmbBmpRect m_selection;
    KvEmbBmpRect m_selectionAtDrag;
    KvMonoRows m_floating;
    bool m_bOpaque = false;
    bool m_bMoving = false;
    bool m_bLiftPending = false;
    bool m_bStroking = false;
    bool m_bReverse = false;
    bool m_bPixelsChanged = false;
};

// The strike list's rows: one per strike, or one per pair of strikes when strikes are
// edited in pairs; the rows on show and the current strike kept valid.
class KvStrikeListModel {
public:
    void SetStrikeCount(int count, bool paired);
    int StrikeCount() const { return m_nCount; }
    bool IsPaired() const { return m_bPaired; }
    int Rows() const { return m_bPaired ? m_nCount / 2 : m_nCount; }
    int RowOfStrike(int strike) const { return m_bPaired ? strike / 2 : strike; }
    int StrikeOfRow(int row) const { return m_bPaired ? row * 2 : row; }
    // The last strike a row starts with; -1 without rows.
    int LastStrike() const { return Rows() > 0 ? StrikeOfRow(Rows() - 1) : -1; }
    // The label of the row: the size, or both sizes of a pair.
    static QString Label(int size, bool paired);

    void SetRowHeight(int rowHeight) { m_nRowHeight = rowHeight > 0 ? rowHeight : 1; }
    int RowHeight() const { return m_nRowHeight; }
    void SetClientHeight(int height);
    int VisibleRows() const { return m_nVisible; }
    int FirstRow() const { return m_nFirst; }
    int MaxFirstRow() const;
    void SetFirstRow(int first);
    // The row under client y; -1 when none.
    int HitTestRow(int y) const;

    // The strike a key (Qt::Key_Home, End, Up, Down) chooses from `current`, the first
    // row following it; `current` itself when the key changes nothing or there are no
    // rows. A current strike outside the list is first brought into it.
    int Key(int key, int current);
    // One row per wheel step; true when the first row changed.
    bool Wheel(int delta);
    // The current strike brought into the list (0 without rows).
    int Valid(int current) const;

private:
    int m_nCount = 0;
    bool m_bPaired = false;
    int m_nRowHeight = 60;
    int m_nVisible = 0;
    int m_nFirst = 0;
};
