/*
 * Edits the one-bit glyph bitmaps of a font's strikes for a window that does its own drawing: cell
 * maths, selection, strokes, commands and the strike list. Pixel edits go to the document under a
 * glyph and strike, while a lifted or pasted picture floats apart from the bitmap until it is
 * stamped or discarded. In the document's bitmap a set bit is ink, in KvMonoRows it is white, so
 * copying between them negates. Strokes and moves run as begin, step, end, and a history entry is
 * pushed once the pixels are in place. Bitmaps can also be made from outlines through an installed
 * rasteriser.
 */
#include "bitmap/embeddedbitmapedit.h"

#include "document/kanveldoc.h"
#include "fontfile/ebdttable.h"

#include <QImage>
#include <Qt>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Grid

int KvEmbBmpGrid::CellSize(int clientWidth, int clientHeight, int originX, int originY, int size, int rows)
{
    // The default for rows comes before the size test, so once size is known to be positive
    // neither division below can be by zero.
    if (rows <= 0)
        rows = size;
    if (size <= 0)
        return 0;
    // The tighter direction decides. A 320 x 240 client with margins of 10, 16 columns and 20 rows
    // gives 300 / 16 = 18 and 220 / 20 = 11, so cells of 11. Margins wider than the client give a
    // negative quotient, which the max turns into 0.
    const int w = (clientWidth - 2 * originX) / size;
    const int h = (clientHeight - 2 * originY) / rows;
    return std::max(0, std::min(w, h));
}

bool KvEmbBmpGrid::HitTestCell(int x, int y, int& column, int& row) const
{
    // Points left of or above the origin are refused before dividing: truncation toward zero would
    // otherwise put them in column or row 0.
    if (cell <= 0 || size <= 0 || x < originX || y < originY)
        return false;
    column = (x - originX) / cell;
    row = (y - originY) / cell;
    return column < size && row < Rows();
}

bool KvEmbBmpGrid::IsOnWidthMarker(int width, int x, int y, int bearing) const
{
    // With originX 10, cells of 8, width 12 and bearing 2 the line is at 10 + 14 * 8 = 122, and x
    // from 120 to 124 hits it. A negative bearing counts as 0, as in WidthAt, so that the two
    // agree on where the line is.
    const int lineX = originX + (width + std::max(0, bearing)) * cell;
    if (x < lineX - 2 || x > lineX + 2)
        return false;
    return y < originY || y >= originY + Rows() * cell;
}

// The inverse of the line position in IsOnWidthMarker: with originX 10, cells of 8 and bearing 2,
// x = 125 gives 115 / 8 = 14, less 2, a width of 12. The upper bound is kept at 1 or more because
// std::clamp needs its bounds in order.
int KvEmbBmpGrid::WidthAt(int x, int bearing, int limit) const
{
    if (cell <= 0 || size <= 0)
        return -1;
    // Left of the grid the division truncates toward zero; the clamp gives 1.
    return std::clamp((x - originX) / cell - std::max(0, bearing), 1, std::max(1, limit > 0 ? limit : size));
}

// A rectangle dragged up or to the left has its corners swapped; loops and sizes that run from
// left to right and top to bottom need this form.
KvEmbBmpRect KvEmbBmpRect::Normalized() const
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// ---------------------------------------------------------------------------
// One-bit rows

void KvMonoRows::SetWhite(int x, int y, bool white)
{
    // No bounds check: the caller keeps x and y inside the picture. Pixel 10 is in byte 1 under
    // mask 0x80 >> 2 = 0x20.
    uint8_t& byte = bits[size_t(y) * rowBytes + x / 8];
    const uint8_t bit = uint8_t(0x80 >> (x % 8));
    byte = white ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

KvMonoRows KvMonoRows::Black(int w, int h)
{
    // A size of zero or less returns the default picture, which IsEmpty reports as empty. Rows are
    // padded to two bytes, so a width of 17 takes 4 bytes.
    KvMonoRows rows;
    if (w <= 0 || h <= 0)
        return rows;
    rows.width = w;
    rows.height = h;
    rows.rowBytes = RowBytesFor(w);
    rows.bits.assign(size_t(rows.rowBytes) * size_t(h), 0);
    return rows;
}

KvMonoRows KvMonoRows::FromImage(const QImage& image)
{
    // The size is tested before the conversion, so an oversized picture costs no second copy in
    // memory.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || image.width() > kMaxPastedSide
        || image.height() > kMaxPastedSide)
        return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return {};
    KvMonoRows rows = Black(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Transparent parts count as the white paper under them.
            const int alpha = qAlpha(line[x]);
            // Blends the grey over white by its alpha. Black at alpha 128 gives 255 * 127 / 255 =
            // 127 and stays black; at alpha 127 it gives 128 and turns white.
            const int grey = (qGray(line[x]) * alpha + 255 * (255 - alpha)) / 255;
            if (grey >= 128)
                rows.SetWhite(x, y, true);
        }
    }
    return rows;
}

QImage KvMonoRows::ToImage() const
{
    if (IsEmpty())
        return {};
    QImage image(width, height, QImage::Format_Mono);
    // Colour 0 is black and 1 is white, matching the meaning of the bits in KvMonoRows, so rows
    // can be copied without being inverted.
    image.setColorCount(2);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    // Copied row by row because the strides differ: QImage aligns rows to four bytes, these rows
    // to two. At width 10 a row here has 2 bytes and the image's has 4.
    for (int y = 0; y < height; ++y)
        std::copy_n(bits.begin() + ptrdiff_t(y) * rowBytes, std::min(rowBytes, int(image.bytesPerLine())),
                    image.scanLine(y));
    return image;
}

// ---------------------------------------------------------------------------
// Outline to bitmap

void CoverageToBitmap(std::span<const uint8_t> alpha, int w, int h, int threshold, std::span<uint8_t> bits,
                      int rowBytes)
{
    // Buffers too small for w x h leave the output untouched, so a caller must size both spans
    // beforehand.
    if (w <= 0 || h <= 0 || rowBytes < (w + 7) / 8 || bits.size() < size_t(rowBytes) * size_t(h)
        || alpha.size() < size_t(w) * size_t(h))
        return;
    // covered / 255 >= threshold / 100, in integers: the least alpha that reaches it
    // (above 255 for thresholds over 100: no pixel).
    const int least = threshold <= 0 ? 0 : (threshold * 255 + 99) / 100;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bits.data() + size_t(y) * rowBytes;
        const uint8_t* cover = alpha.data() + size_t(y) * w;
        // The loop below can set bits but not clear them, so the row, padding included, starts at
        // zero.
        std::fill_n(row, rowBytes, uint8_t(0));
        for (int x = 0; x < w; ++x) {
            if (cover[x] >= least)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
}

// The slot is built on the first call and shared from then on, so it can be filled from another
// source file without depending on the order of static initialisation.
KvHookSlot<KvOutlineCoverage>& OutlineCoverageSlot()
{
    static KvHookSlot<KvOutlineCoverage> slot;
    return slot;
}

// ---------------------------------------------------------------------------
// Editor

void KvEmbeddedBitmapEditor::SetGlyph(uint16_t glyph, int32_t code)
{
    m_nGlyph = glyph;
    m_nCode = code;
}

// SetStrike stores its index unchecked, so the range is tested here. The other methods take a
// result of 0 to mean that the strike cannot be indexed.
int KvEmbeddedBitmapEditor::StrikeSize() const
{
    if (m_nStrike < 0 || size_t(m_nStrike) >= m_doc.m_eblc.strikes.size())
        return 0;
    return m_doc.m_eblc.strikes[size_t(m_nStrike)].ppemX;
}

BitmapBox KvEmbeddedBitmapEditor::Box() const
{
    if (StrikeSize() <= 0)
        return {};
    // Bitmap() is called first because it loads the glyph's record, which the lookup then finds.
    // With no bitmap, or a record with fewer strikes than the font, the box comes from the strike
    // alone.
    const CEmbeddedBitmapCharData* record = Bitmap() ? m_doc.FindEmbeddedBitmapRecord(m_nGlyph) : nullptr;
    if (!record || size_t(m_nStrike) >= record->m_arrStrikes.size())
        return BitmapBoxOf(m_doc.m_eblc.strikes[size_t(m_nStrike)], nullptr);
    return record->m_arrStrikes[size_t(m_nStrike)].m_box;
}

const uint8_t* KvEmbeddedBitmapEditor::Bitmap(std::array<uint8_t, 8>* metrics) const
{
    if (StrikeSize() <= 0)
        return nullptr;
    const uint8_t* bits = nullptr;
    int32_t w = 0;
    int32_t h = 0;
    std::array<uint8_t, 8> m{};
    // The document fills locals, so the caller's metrics are written only on success. The image's
    // own w and h are dropped, as pixel positions here are measured in Box().
    if (!m_doc.GetEmbeddedBitmap(m_nGlyph, m_nCode, m_nStrike, bits, w, h, m))
        return nullptr;
    if (metrics)
        *metrics = m;
    return bits;
}

QString KvEmbeddedBitmapEditor::Unavailable() const
{
    if (m_doc.m_bEblcDamaged)
        return QStringLiteral("このフォントのビットマップの索引(EBLC)が壊れているため、ビットマップを表示も編集もできません。\n"
                              "ビットマップは保存しても読み込んだときのまま残ります。");
    if (m_doc.m_eblc.strikes.empty())
        return QStringLiteral("このフォントのビットマップにはサイズがひとつもないため、表示も編集もできません。");
    // An index outside the list gives no message, and the test also guards the indexing below.
    // Past this point the strike exists but is not an editable one.
    if (m_nStrike < 0 || size_t(m_nStrike) >= m_doc.m_eblc.strikes.size() || m_doc.IsEditableStrike(m_nStrike))
        return {};
    const EBLC_bitmapSizeTable& strike = m_doc.m_eblc.strikes[size_t(m_nStrike)];
    return QStringLiteral("%1ドットのビットマップは1ピクセルあたり%2ビットの階調で描かれているため、表示も編集もできません。\n"
                          "編集できるのは白黒(1ビット)のビットマップだけです。このサイズは保存しても読み込んだときのまま残ります。")
        .arg(strike.ppemX)
        .arg(strike.bitDepth);
}

// Anything outside the box, or a glyph without a bitmap, reads as white, so callers may pass
// selection cells that hang over the edge.
bool KvEmbeddedBitmapEditor::IsInk(int x, int y) const
{
    const uint8_t* bits = Bitmap();
    const BitmapBox box = Box();
    if (!bits || x < 0 || y < 0 || x >= box.width || y >= box.height)
        return false;
    return (bits[size_t(y) * box.RowBytes() + x / 8] & (0x80 >> (x % 8))) != 0;
}

void KvEmbeddedBitmapEditor::MarkEdited() { m_doc.SetEmbeddedBitmapModified(m_nGlyph, m_nStrike); }

void KvEmbeddedBitmapEditor::PushHistory()
{
    if (StrikeSize() > 0)
        m_doc.PushEmbeddedBitmapHistory(m_nGlyph, m_nStrike);
}

void KvEmbeddedBitmapEditor::LiftSelection()
{
    const KvEmbBmpRect r = m_selection.Normalized();
    // Corners are inclusive, hence the + 1: columns 2 to 5 make a width of 4. The rectangle is not
    // clipped, so the floating picture keeps the selection's full size even where it overhangs the
    // bitmap.
    m_floating = KvMonoRows::Black(r.right - r.left + 1, r.bottom - r.top + 1);
    for (int y = 0; y < m_floating.height; ++y) {
        for (int x = 0; x < m_floating.width; ++x)
            m_floating.SetWhite(x, y, !IsInk(r.left + x, r.top + y));
    }
}

void KvEmbeddedBitmapEditor::ClearSelectedPixels()
{
    const KvEmbBmpRect r = m_selection.Normalized();
    const BitmapBox box = Box();
    // The rectangle is intersected with the box; where they do not meet the loops simply do not
    // run.
    for (int y = std::max(0, r.top); y <= std::min(r.bottom, box.height - 1); ++y) {
        for (int x = std::max(0, r.left); x <= std::min(r.right, box.width - 1); ++x)
            m_doc.SetEmbeddedBitmapPixel(m_nGlyph, m_nStrike, x, y, 0);
    }
}

void KvEmbeddedBitmapEditor::StampFloating(int left, int top)
{
    // Coordinates may be negative or past the box, since a selection can be dragged partly off the
    // grid. White pixels leave the bitmap as it is unless the background is opaque.
    const BitmapBox box = Box();
    for (int y = 0; y < m_floating.height; ++y) {
        for (int x = 0; x < m_floating.width; ++x) {
            const int tx = left + x;
            const int ty = top + y;
            if (tx < 0 || ty < 0 || tx >= box.width || ty >= box.height)
                continue;
            if (!m_floating.IsWhite(x, y))
                m_doc.SetEmbeddedBitmapPixel(m_nGlyph, m_nStrike, tx, ty, 1);
            else if (m_bOpaque)
                m_doc.SetEmbeddedBitmapPixel(m_nGlyph, m_nStrike, tx, ty, 0);
        }
    }
}

void KvEmbeddedBitmapEditor::DropFloating()
{
    const bool had = HasFloating();
    const KvEmbBmpRect r = m_selection.Normalized();
    StampFloating(r.left, r.top);
    // Pushed after stamping, so the entry holds the stamped pixels. Lifting pushes nothing itself,
    // which makes a lift, its moves and the drop one undoable step.
    if (had)
        PushHistory();
    DiscardFloating();
}

void KvEmbeddedBitmapEditor::CommitSelection()
{
    if (IsSelectionEmpty())
        return;
    DropFloating();
    ClearSelectionRect();
}

void KvEmbeddedBitmapEditor::SelectAll()
{
    const BitmapBox box = Box();
    m_selection = {0, 0, std::max(0, box.width - 1), std::max(0, box.height - 1)};
}

void KvEmbeddedBitmapEditor::Deselect()
{
    DropFloating();
    ClearSelectionRect();
}

void KvEmbeddedBitmapEditor::BeginMove()
{
    m_bMoving = true;
    // Pixels already floating must not be lifted again: that would replace them with whatever the
    // bitmap holds underneath. Otherwise the lift waits for the first real movement, so a plain
    // click changes nothing.
    m_bLiftPending = !HasFloating();
    m_selectionAtDrag = m_selection;
}

bool KvEmbeddedBitmapEditor::MoveBy(int dx, int dy)
{
    // A zero offset still goes through while pixels float, because a drag may come back to its
    // starting cell.
    if (!m_bMoving || (dx == 0 && dy == 0 && !HasFloating()))
        return false;
    if ((dx != 0 || dy != 0) && m_bLiftPending) {
        // The pixels are lifted from where the drag began, and before the clearing; in the reverse
        // order the floating picture would be all white.
        m_selection = m_selectionAtDrag;
        LiftSelection();
        ClearSelectedPixels();
        m_bLiftPending = false;
    }
    // The offset counts from the start of the drag, not from the last call: with left at 2,
    // offsets 3 and then 5 lead to 5 and then 7.
    const KvEmbBmpRect moved{m_selectionAtDrag.left + dx, m_selectionAtDrag.top + dy, m_selectionAtDrag.right + dx,
                             m_selectionAtDrag.bottom + dy};
    const bool changed = !(moved == m_selection);
    m_selection = moved;
    if (!(moved == m_selectionAtDrag))
        MarkEdited();
    return changed;
}

void KvEmbeddedBitmapEditor::EndMove()
{
    if (!m_bMoving)
        return;
    m_bMoving = false;
    m_selection = m_selection.Normalized();
    // Overlapping the box by a single cell keeps the selection floating; only one wholly outside
    // is given up.
    const BitmapBox box = Box();
    if (m_selection.right < 0 || m_selection.left >= box.width || m_selection.bottom < 0
        || m_selection.top >= box.height) {
        // Moved off the grid: the lifted pixels are gone, as one undoable step.
        ClearSelectionRect();
        DiscardFloating();
        PushHistory();
    }
}

void KvEmbeddedBitmapEditor::BeginStroke(bool reverse)
{
    m_bStroking = true;
    m_bReverse = reverse;
    m_bPixelsChanged = false;
}

void KvEmbeddedBitmapEditor::StrokeAt(int column, int row)
{
    const BitmapBox box = Box();
    if (!m_bStroking || column < 0 || row < 0 || column >= box.width || row >= box.height || !Bitmap())
        return;
    // The reverse flag swaps the tool's colour: a tool that inks draws white, and one that does
    // not draws black.
    const bool ink = EmbeddedBitmapToolRow(m_tool).inks != m_bReverse;
    // A pixel that already has the colour is not counted as changed, so a stroke that alters
    // nothing leaves no history entry.
    if (IsInk(column, row) == ink)
        return;
    m_doc.SetEmbeddedBitmapPixel(m_nGlyph, m_nStrike, column, row, ink ? 1 : 0);
    m_bPixelsChanged = true;
}

bool KvEmbeddedBitmapEditor::EndStroke()
{
    if (!m_bStroking)
        return false;
    m_bStroking = false;
    m_bReverse = false;
    if (!m_bPixelsChanged)
        return false;
    m_bPixelsChanged = false;
    PushHistory();
    return true;
}

// A floating selection is returned as it is, since its pixels are no longer in the bitmap.
// Otherwise the bitmap is read without being changed, unlike a lift followed by
// ClearSelectedPixels.
KvMonoRows KvEmbeddedBitmapEditor::CopySelection() const
{
    if (IsSelectionEmpty())
        return {};
    if (HasFloating())
        return m_floating;
    const KvEmbBmpRect r = m_selection.Normalized();
    KvMonoRows rows = KvMonoRows::Black(r.right - r.left + 1, r.bottom - r.top + 1);
    // A missing bitmap, and the part of the selection outside it, are white paper.
    for (int y = 0; y < rows.height; ++y) {
        for (int x = 0; x < rows.width; ++x)
            rows.SetWhite(x, y, !IsInk(r.left + x, r.top + y));
    }
    return rows;
}

void KvEmbeddedBitmapEditor::Clear()
{
    if (IsSelectionEmpty())
        return;
    // Lifted pixels were already cleared from the bitmap when the drag began, and pasted ones were
    // never in it, so dropping the floating picture is enough.
    if (HasFloating())
        DiscardFloating();
    else
        ClearSelectedPixels();
    MarkEdited();
    PushHistory();
    ClearSelectionRect();
}

// Removes the pixels without copying them: CopySelection has to be called first, as nothing is
// left to copy afterwards.
void KvEmbeddedBitmapEditor::Cut() { Clear(); }

bool KvEmbeddedBitmapEditor::Paste(KvMonoRows picture)
{
    // The row size and buffer length are checked too, because IsWhite later indexes the bits
    // without any check of its own.
    if (picture.IsEmpty() || picture.width > KvMonoRows::kMaxPastedSide || picture.height > KvMonoRows::kMaxPastedSide
        || picture.rowBytes < KvMonoRows::RowBytesFor(picture.width)
        || picture.bits.size() < size_t(picture.rowBytes) * size_t(picture.height))
        return false;
    // An earlier floating picture is stamped first, while m_selection still tells where it lies;
    // the lines below overwrite both.
    DropFloating();
    m_floating = std::move(picture);
    m_selection = {0, 0, m_floating.width - 1, m_floating.height - 1};
    MarkEdited();
    m_tool = KvEmbBmpTool::Select;
    return true;
}

void KvEmbeddedBitmapEditor::Invert()
{
    // Floating pixels are not yet part of the bitmap, so no history entry is pushed here; the
    // inverted picture enters the history when it is dropped.
    if (HasFloating()) {
        for (uint8_t& b : m_floating.bits)
            b = uint8_t(~b);
        return;
    }
    if (IsSelectionEmpty())
        SelectAll();
    const KvEmbBmpRect r = m_selection.Normalized();
    const BitmapBox box = Box();
    for (int y = std::max(0, r.top); y <= std::min(r.bottom, box.height - 1); ++y) {
        // The value 2 asks the document to flip the pixel, where 0 and 1 set it white or black.
        for (int x = std::max(0, r.left); x <= std::min(r.right, box.width - 1); ++x)
            m_doc.SetEmbeddedBitmapPixel(m_nGlyph, m_nStrike, x, y, 2);
    }
    MarkEdited();
    PushHistory();
}

bool KvEmbeddedBitmapEditor::CanUndo() const
{
    // A floating selection counts as undoable even at history index 0, since Undo first stamps it,
    // which adds an entry to step back from.
    return HasFloating() || (StrikeSize() > 0 && m_doc.GetEmbeddedBitmapHistoryIndex(m_nGlyph, m_nStrike) > 0);
}

bool KvEmbeddedBitmapEditor::CanRedo() const
{
    return StrikeSize() > 0
           && m_doc.GetEmbeddedBitmapHistoryIndex(m_nGlyph, m_nStrike)
                  < m_doc.GetEmbeddedBitmapHistoryCount(m_nGlyph, m_nStrike) - 1;
}

void KvEmbeddedBitmapEditor::Undo()
{
    // Stamping pushes an entry and the undo below steps back over it, so a paste or move still in
    // the air is taken back as a whole. The selection goes too, as it no longer matches the
    // pixels.
    DropFloating();
    ClearSelectionRect();
    if (StrikeSize() > 0 && m_doc.GetEmbeddedBitmapHistoryIndex(m_nGlyph, m_nStrike) > 0)
        m_doc.UndoEmbeddedBitmap(m_nGlyph, m_nStrike);
}

void KvEmbeddedBitmapEditor::Redo()
{
    if (CanRedo())
        m_doc.RedoEmbeddedBitmap(m_nGlyph, m_nStrike);
}

void KvEmbeddedBitmapEditor::SetWidth(int width)
{
    const int s = StrikeSize();
    if (s <= 0 || !Bitmap())
        return;
    // Clamped before the cast, so a negative or large width cannot wrap around in the byte.
    m_doc.SetEmbeddedBitmapWidth(m_nGlyph, m_nStrike, uint8_t(std::clamp(width, 1, s)));
}

int KvEmbeddedBitmapEditor::Width() const
{
    std::array<uint8_t, 8> metrics{};
    return Bitmap(&metrics) ? metrics[kMetricWidth] : 0;
}

int KvEmbeddedBitmapEditor::ImageColumn() const
{
    std::array<uint8_t, 8> metrics{};
    // The bearing is stored as a byte but is signed: 0xFE means -2, an image starting two columns
    // left of the origin.
    return Bitmap(&metrics) ? Box().ColumnOf(int8_t(metrics[kMetricHoriBearingX])) : 0;
}

// For each strike, renders the outline over a generous area, grows the box to the pixels that come
// out black, then renders again into the final box and copies the result. Strikes without a bitmap
// are skipped, and each strike made gets its own history entry.
bool KvEmbeddedBitmapEditor::MakeFromOutline(std::span<const CGlyphPoint> points, int unitsPerEm, int percent,
                                             bool allStrikes)
{
    const KvOutlineCoverage& coverage = OutlineCoverageSlot().Get();
    if (!coverage || StrikeSize() <= 0 || unitsPerEm <= 0)
        return false;
    // Called for its side effect; the result is ignored because the current strike may lack a
    // bitmap while others have one.
    Bitmap();   // the glyph's record, every strike read
    CEmbeddedBitmapCharData* record = m_doc.FindEmbeddedBitmapRecord(m_nGlyph);
    if (!record)
        return false;
    // The bitmaps' boxes may grow under the selection: it is put down first.
    CommitSelection();
    // The outline's extent in units (its points bound its curves).
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        xMin = i == 0 ? points[i].x : std::min(xMin, double(points[i].x));
        xMax = i == 0 ? points[i].x : std::max(xMax, double(points[i].x));
        yMin = i == 0 ? points[i].y : std::min(yMin, double(points[i].y));
        yMax = i == 0 ? points[i].y : std::max(yMax, double(points[i].y));
    }
    // The record and the font may list different numbers of strikes; the shorter list bounds the
    // loop.
    const int count = int(std::min(record->m_arrStrikes.size(), m_doc.m_eblc.strikes.size()));
    const int first = allStrikes ? 0 : m_nStrike;
    const int last = allStrikes ? count - 1 : m_nStrike;
    bool made = false;
    std::vector<uint8_t> alpha;
    for (int strike = first; strike <= last && strike < count; ++strike) {
        CEmbeddedBitmapData& data = record->m_arrStrikes[size_t(strike)];
        const int ppem = m_doc.m_eblc.strikes[size_t(strike)].ppemX;
        if (!data.Bits() || ppem <= 0)
            continue;
        // The outline at the strike's size, its origin where the box has the origin:
        // each pixel made lies where the outline lies from the origin. The box grows
        // to every pixel the outline inks, as far as an image's metrics reach
        // (bearings of a byte, a width and a height of a byte).
        const double scale = double(ppem) / unitsPerEm;
        // A percent of 5 becomes threshold 50, so a pixel needs an alpha of at least 128 to turn
        // black.
        const int threshold = OutlineThresholdSamples(percent);
        auto render = [&](const BitmapBox& box, std::vector<uint8_t>& bits) {
            const size_t pixels = size_t(box.width) * size_t(box.height);
            alpha.assign(pixels, 0);
            // The outline's origin is placed -left columns from the box's left edge and top rows
            // below its upper edge: a box with left -1 and top 12 puts it at (1, 12).
            coverage(points, scale, double(-box.left), double(box.top), box.width, box.height, alpha);
            // The rasteriser is free to resize the vector, so its length is checked before it is
            // read as w x h values.
            if (alpha.size() < pixels)
                return false;
            bits.assign(box.Bytes(), 0);
            CoverageToBitmap(alpha, box.width, box.height, threshold, bits, box.RowBytes());
            return true;
        };
        std::vector<uint8_t> bits;
        if (!points.empty()) {
            BitmapBox reach;
            // Rounded outward so that no partly covered pixel is lost. At 16 ppem and 1000 units
            // the scale is 0.016: x from -30 to 520 gives columns -1 to 9, a width of 10, and y
            // from -200 to 700 gives a top of 12 and a height of 16.
            reach.left = std::clamp(int(std::floor(xMin * scale)), -128, 127);
            reach.top = std::clamp(int(std::ceil(yMax * scale)), -128, 127);
            reach.width = std::clamp(int(std::ceil(xMax * scale)), reach.left, reach.left + 255) - reach.left;
            reach.height = reach.top - std::clamp(int(std::floor(yMin * scale)), reach.top - 255, reach.top);
            const BitmapBox area = UnionOf(data.m_box, reach);
            if (!render(area, bits))
                continue;
            // Starts as an inverted range, so inkRight stays at -1 when no pixel reaches the
            // threshold and the box is then left alone.
            int inkLeft = area.width, inkRight = -1, inkTop = area.height, inkBottom = -1;
            for (int y = 0; y < area.height; ++y)
                for (int x = 0; x < area.width; ++x)
                    if (bits[size_t(y) * size_t(area.RowBytes()) + size_t(x / 8)] & (0x80 >> (x % 8))) {
                        inkLeft = std::min(inkLeft, x);
                        inkRight = std::max(inkRight, x);
                        inkTop = std::min(inkTop, y);
                        inkBottom = std::max(inkBottom, y);
                    }
            if (inkRight >= 0)
                data.GrowBox({area.top - inkTop, area.left + inkLeft, inkRight - inkLeft + 1, inkBottom - inkTop + 1});
        }
        const BitmapBox& box = data.m_box;
        // Rendered again because the grown box may differ from the area in size and position, and
        // the bits must match its layout. The length check keeps the copy below inside the stored
        // bitmap.
        if (box.width <= 0 || box.height <= 0 || data.Bitmap().size() < box.Bytes() || !render(box, bits))
            continue;
        // Bits() is fetched again here rather than kept from before GrowBox, which may have
        // changed the storage.
        std::copy(bits.begin(), bits.end(), data.Bits());
        data.m_bModified = 1;
        data.PushHistory();
        made = true;
    }
    return made;
}

// ---------------------------------------------------------------------------
// Strike list

void KvStrikeListModel::SetStrikeCount(int count, bool paired)
{
    m_nCount = std::max(0, count);
    m_bPaired = paired;
    // Setting the same row again clamps it to the new count, so a shorter list cannot stay
    // scrolled past its end.
    SetFirstRow(m_nFirst);
}

QString KvStrikeListModel::Label(int size, bool paired)
{
    // A paired label assumes that the second size is one more than the first: size 16 gives 16 and
    // 17.
    return paired ? QStringLiteral("%1,%2ﾄﾞｯﾄ").arg(size).arg(size + 1) : QStringLiteral("%1ﾄﾞｯﾄ").arg(size);
}

void KvStrikeListModel::SetClientHeight(int height)
{
    // Only whole rows count: 200 pixels at 60 a row show 3. SetRowHeight does not recompute this,
    // so the row height has to be set before the client height.
    m_nVisible = std::max(0, height / m_nRowHeight);
    SetFirstRow(m_nFirst);
}

// With 10 rows and 3 visible the last scroll position is 7; a list that fits entirely gives 0.
int KvStrikeListModel::MaxFirstRow() const { return std::max(0, Rows() - m_nVisible); }

void KvStrikeListModel::SetFirstRow(int first) { m_nFirst = std::clamp(first, 0, MaxFirstRow()); }

int KvStrikeListModel::HitTestRow(int y) const
{
    // Tested first, because a small negative y would truncate to 0 and hit the first visible row.
    // A partly visible row at the bottom can still be hit.
    if (y < 0)
        return -1;
    const int row = m_nFirst + y / m_nRowHeight;
    return row < Rows() ? row : -1;
}

int KvStrikeListModel::Valid(int current) const
{
    if (Rows() <= 0)
        return 0;
    // A paired list starts every row at an even strike.
    return std::clamp(StrikeOfRow(RowOfStrike(std::max(0, current))), 0, LastStrike());
}

int KvStrikeListModel::Key(int key, int current)
{
    if (Rows() <= 0)
        return current;
    // From here on the strike starts a row, so stepping by 2 in a paired list keeps it even and
    // stops exactly at 0 or LastStrike().
    current = Valid(current);
    const int step = m_bPaired ? 2 : 1;
    switch (key) {
    case Qt::Key_Home:
        current = 0;
        SetFirstRow(0);
        break;
    case Qt::Key_End:
        current = LastStrike();
        SetFirstRow(MaxFirstRow());
        break;
    case Qt::Key_Up:
        if (current > 0) {
            current -= step;
            // Going up past the top edge brings the chosen row to the top of the view; going down
            // past the bottom edge scrolls by a single row.
            if (RowOfStrike(current) < m_nFirst)
                SetFirstRow(RowOfStrike(current));
        }
        break;
    case Qt::Key_Down:
        if (current < LastStrike()) {
            current += step;
            if (RowOfStrike(current) >= m_nFirst + m_nVisible)
                SetFirstRow(m_nFirst + 1);
        }
        break;
    default:
        break;
    }
    return current;
}

// Only the sign of delta matters, so a large delta still moves one row. SetFirstRow clamps at both
// ends, where the comparison then reports no change.
bool KvStrikeListModel::Wheel(int delta)
{
    const int before = m_nFirst;
    if (delta < 0)
        SetFirstRow(m_nFirst + 1);
    else if (delta > 0)
        SetFirstRow(m_nFirst - 1);
    return m_nFirst != before;
}
