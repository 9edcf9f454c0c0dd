#pragma once
// Outlines dragged between edit windows, in this instance or another one.
//
// The dragged data is the glyph clipboard's outline block ("KanvelFormat": the
// source font's ascent, descent and unitsPerEm, then the points of the fully
// selected contours). Where the outline sits under the pointer travels beside it in
// a 26-byte drag block: the dragged box, the grab point relative to the box's
// bottom-left corner and the source font's unitsPerEm. Every running instance
// reads the drag block from the shared file "KanvelSharedData" in the private
// runtime folder (its first 26 bytes); the drag data carries its own copy too
// ("KanvelDragBlock"), which wins, so a block left behind by an earlier drag or
// written by another program never steers this drop.
//
// Both blocks come from outside the process: nothing in them is trusted. A block
// with an impossible unitsPerEm, an inverted or oversized box or an outline that
// does not fit its bytes is refused as a whole, and a refused drop changes nothing.
// Plain: no widget here; the edit view calls these from its drag and drop events.

#include "document/chardata.h"
#include "document/outlineblock.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QMimeData;

// The data formats of a dragged outline.
inline const QString kDragBlockMimeFormat = QStringLiteral("KanvelDragBlock");

// unitsPerEm values a font can really have (the head table allows 16..16384).
inline constexpr int kMinUnitsPerEm = 16;
inline constexpr int kMaxUnitsPerEm = 16384;

// --- The drag block ----------------------------------------------------------------

// Little-endian: box left, bottom, right, top (int32, source font units), grab offset
// x and y from the box's left and bottom (int32), source unitsPerEm (uint16).
inline constexpr int kDragBlockBytes = 26;

struct KvDragBlock {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t grabX = 0;
    int32_t grabY = 0;
    uint16_t unitsPerEm = 0;
    friend bool operator==(const KvDragBlock&, const KvDragBlock&) = default;
};

QByteArray EncodeDragBlock(const KvDragBlock& block);
// The block from its first 26 bytes; nothing when fewer bytes are there or the block
// is not usable (IsUsableDragBlock).
std::optional<KvDragBlock> DecodeDragBlock(const QByteArray& bytes);
// A block the drop may trust: unitsPerEm within 16..16384, a box that is not
// inverted and lies in the 16-bit coordinate space, a grab offset no farther from the
// box than the coordinate space is wide.
bool IsUsableDragBlock(const KvDragBlock& block);

// The drag block of points: the box of the selected points (of every point when none
// is selected) and the grab point (font units) relative to its bottom-left corner.
// Nothing for an empty outline.
std::optional<KvDragBlock> MakeDragBlock(const std::vector<CGlyphPoint>& points, QPoint grabFont,
                                         uint16_t unitsPerEm);

// The shared drag block in the private runtime folder (the first 26 bytes of
// "KanvelSharedData", a file of this user's alone). Writing creates the file (mode
// 0600) when missing and leaves the rest of its bytes as they are. Reading gives
// nothing when the folder or file is missing, is not this user's, is a link, or the
// block is not usable.
bool WriteSharedDragBlock(const KvDragBlock& block);
std::optional<KvDragBlock> ReadSharedDragBlock();
// Where the shared file lives; empty without a private runtime folder.
QString SharedDragBlockPath();

// --- Placement --------------------------------------------------------------------

// The box of the dragged outline in this font's units while the pointer is at
// pointerFont (left, bottom, right, top; top the larger y): the grab point follows
// the pointer, and with another unitsPerEm the box and the grab offset are scaled by
// this em / source em (truncated). Coordinates are clamped to 32 bits.
struct KvDragFeedback {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    friend bool operator==(const KvDragFeedback&, const KvDragFeedback&) = default;
};
KvDragFeedback DragFeedbackAt(const KvDragBlock& block, uint16_t unitsPerEm, QPoint pointerFont);
// How far the pasted outline (already scaled to this em, so its box starts at the
// source box's corner times the scale) moves to land on the feedback rectangle.
QPoint DropOffset(const KvDragBlock& block, uint16_t unitsPerEm, const KvDragFeedback& feedback);

// --- The outline block ("KanvelFormat") --------------------------------------------

// The block's layout and its writer: document/outlineblock.h.

struct KvOutlineBlock {
    int16_t ascent = 0;
    int16_t descent = 0;
    uint16_t unitsPerEm = 0;
    std::vector<CGlyphPoint> points;
};

// Nothing for a block shorter than its header, with no points (n ≤ 0), or whose bytes
// end before its n records do.
std::optional<KvOutlineBlock> DecodeOutlineBlock(const QByteArray& bytes);

// The outline of a block as this font pastes it: points without their selected flag,
// scaled from the source em (the block's unitsPerEm, or ascent + descent when that is
// 0) to unitsPerEm and rounded half away from zero, clamped to 16 bits; contour flags
// rebuilt so that each contour starts on an on-curve point and holds at least three
// points. Nothing when the block gives no usable source em or two points or fewer.
std::optional<std::vector<CGlyphPoint>> OutlineForPaste(const KvOutlineBlock& block, uint16_t unitsPerEm);

// The outline of a cubic editor's block ("PellaneFormat": the same bytes, but an
// off-curve record is the first of a pair of cubic control points) as this font
// pastes it: positions scaled by this em / the block's unitsPerEm, each cubic
// replaced by one quadratic control point when that is within tolerance (font
// units) and by a fitted chain otherwise, implied on-curve points removed, contour
// flags rebuilt, every contour reversed (the cubic editor winds the other way).
// A cubic whose closing record is missing (the block ends inside it) closes to its
// contour's start. Nothing for a block with unitsPerEm 0 or that gives two points or
// fewer.
std::optional<std::vector<CGlyphPoint>> CubicOutlineForPaste(const KvOutlineBlock& block, uint16_t unitsPerEm,
                                                             double tolerance);

// Moves the pasted points by (+step, −step) for as long as they occur as a run in
// other (same x, y and on-curve/start/end flags), so a second paste lands aside.
void OffsetWhileDuplicated(std::vector<CGlyphPoint>& pasted, const std::vector<CGlyphPoint>& other, int32_t step);

// Appends a pasted outline to an editing state's glyph: the selection cleared, the
// outline moved aside while it duplicates the glyph or the floating copy, appended
// with every new point selected, the selection box recomputed with the centre reset.
// Nothing is marked modified and no undo step is taken: the caller does that.
void AppendPastedOutline(CViewData& view, std::vector<CGlyphPoint> pasted, int32_t gridStep);

// The drag data of an outline: the outline block and the drag block's own copy.
QMimeData* MakeOutlineMimeData(const QByteArray& outlineBlock, const KvDragBlock& dragBlock);
// The drag block a drop uses: the data's own copy when it carries one, else the
// shared block. Nothing when the one it carries (or, without one, the shared one) is
// not usable.
std::optional<KvDragBlock> DragBlockOf(const QMimeData& data);
