#pragma once
// The records that carry every outline while it is edited:
// - CCharData: one character in an edit window (code, glyph, metrics, tool state and
//   points); it is also the unit of undo.
// - CViewData: the editing state of one edit window: the current character, its undo
//   history, the selection box and two temporary outline copies.
// - CCharTblData: one entry of the document's glyph store, one per glyph index, into
//   which edited outlines are committed before the font is written.
// The document owns the arrays of CViewData and CCharTblData; index them with At()
// (platform/checkedarray.h), which raises InvalidArgumentException out of range.

#include "geometry/glyphpoint.h"
#include "document/glyphpoints.h"
#include "document/toolmode.h"

#include <climits>
#include <cstdint>
#include <vector>

class ByteFile;

// Code kinds of CCharData::m_nCodeType.
inline constexpr int32_t kCodeTypeFont = 0;       // the font's own code
inline constexpr int32_t kCodeTypeShiftJIS = 1;
inline constexpr int32_t kCodeTypeJIS = 2;
inline constexpr int32_t kCodeTypeUnicode = 3;

// Glyph index of a character that has no glyph.
inline constexpr uint16_t kNoGlyph = 0xFFFF;

class CCharData {
public:
    // A character with no glyph: every flag that defaults on is on, the rest 0.
    CCharData() = default;
    // The character fields from the arguments; vertical centre 0, the five flags that
    // default on are on, the tool fields and the modified mark 0, no points.
    CCharData(int32_t code, int32_t variationSelector, int32_t codeType, int32_t vertical,
              uint16_t glyphIndex, int16_t vertTop, int16_t vertBottom, int16_t advanceWidth);

    // Copying copies every field and the whole point array; the copy shares no point
    // storage with its source (self-assignment leaves everything as it was).
    CCharData(const CCharData&) = default;
    CCharData& operator=(const CCharData&) = default;
    CCharData(CCharData&&) noexcept = default;
    CCharData& operator=(CCharData&&) noexcept = default;

    // The edit state is never written to a file: it lives only as long as the
    // document, and copies of it (undo snapshots) are made by assignment in memory.
    // Its archive form therefore holds no bytes of its own; Store appends nothing and
    // Load reads nothing, so a record may sit in an archive without changing its bytes.
    void Store(ByteFile& file) const;
    void Load(ByteFile& file);
    // A digest of what a picture of the character shows: its glyph, its modified mark
    // and its points without their selection. Windows that draw an open glyph take it
    // after each input to learn whether they must draw again.
    [[nodiscard]] size_t OutlineDigest() const;

    int32_t m_nCode = 0;                // interpreted by m_nCodeType
    int32_t m_nVariationSelector = 0;   // ideographic variation selector (e.g. U+E0100), 0 = none
    int32_t m_nCodeType = kCodeTypeFont;
    int32_t m_bVertical = 0;            // the vertical form is edited (its glyph is the vertical substitute)
    uint16_t m_nGlyphIndex = kNoGlyph;
    // Top of the vertical advance box (the vertical origin): yMax plus the vmtx top side
    // bearing, or the font's default ascent without vhea/vmtx.
    int16_t m_nVertTop = 0;
    // Depth of the vertical advance box below y = 0, as a positive number: advance
    // height minus the top, or the font's default descent.
    int16_t m_nVertBottom = 0;
    int16_t m_nVertCenter = 0;          // x of the vertical writing axis, normally half the advance
    int16_t m_nAdvanceWidth = 0;
    // On for a Japanese or Unicode font, whose vertical metrics apply to the character;
    // cleared for a Western or symbol font.
    int32_t m_bVertMetrics = 1;
    int32_t m_bWidthLock = 1;           // the advance width cannot be changed
    int32_t m_bVertMetricsLock = 1;     // the character's own top and bottom lines cannot be edited
    int32_t m_bVertCenterLock = 1;      // the vertical centre line cannot be edited
    // 1 while no contour is being drawn; 0 from the first point of a new contour until
    // a contour end is added.
    int32_t m_bContourClosed = 1;
    int32_t m_nToolMode = kToolSelect;  // ToolMode; a stored value outside 0..22 is possible
    int32_t m_nPrevToolMode = kToolSelect;   // tool to return to after a temporary tool
    // Shape tools: 1 when the winding and shape of the next rectangle or ellipse were
    // chosen on a palette (the two styles below), 0 when the view decides the winding.
    int32_t m_bShapeDirectionChosen = 0;
    int32_t m_nRectStyle = 0;           // bit 0 counter-clockwise, bit 1 square, bit 2 (4) from the centre
    int32_t m_nEllipseStyle = 0;        // the same bits; bit 1 means circle
    int32_t m_bToolRepeat = 0;          // the command of the active tool was chosen again
    // The points or metrics differ from the glyph store; read by the commit to the store.
    int32_t m_bModified = 0;
    std::vector<CGlyphPoint> m_arrPoints;   // the outline in contour order
};

// Selection box and transform centre values of a view state are font units.
class CViewData {
public:
    // The default character, an empty history (position -1), an invalid zero box,
    // centre (0, 0) and no drag copies.
    CViewData() = default;

    // Assignment copies the current character and the two outline copies only. The
    // target keeps its own undo history, undo position, selection box, box-valid flag
    // and transform centre. Copy construction is default construction followed by
    // that assignment, so a state appended to the document's array as a copy starts
    // with an empty history.
    CViewData(const CViewData& other);
    CViewData& operator=(const CViewData& other);

    // Moving relocates a state as a whole (every field): std::vector moves its
    // elements when it grows or when an element is inserted or removed before them,
    // and the histories must survive that. So `a = b` copies the edit content into a's
    // window, while `a = std::move(b)` (or assigning a temporary) hands a all of b,
    // history included: to give a state the content of another, assign an lvalue.
    CViewData(CViewData&&) noexcept = default;
    CViewData& operator=(CViewData&&) noexcept = default;

    CCharData m_charData;                // what the view shows and edits
    std::vector<CCharData> m_arrUndo;    // snapshots, oldest first
    int32_t m_nUndoPos = -1;             // index of the snapshot equal to the current state; -1 = empty
    int32_t m_bSelBoxValid = 0;          // the four values below describe the selected points
    int32_t m_nSelLeft = 0;              // smallest x of the points with kPointSelected
    int32_t m_nSelBottom = 0;            // smallest y
    int32_t m_nSelRight = 0;             // largest x
    int32_t m_nSelTop = 0;               // largest y
    int32_t m_nTransformCenterX = 0;     // centre of the rotate/skew tool
    int32_t m_nTransformCenterY = 0;
    // Outline being dragged or transformed; while not empty the view draws it instead
    // of the current outline.
    std::vector<CGlyphPoint> m_arrDragPoints;
    std::vector<CGlyphPoint> m_arrPreDragPoints;   // the outline as it was when the drag began
};

// One glyph of the document's glyph store (index = glyph index).
struct CCharTblData {
    int32_t m_bModified = 0;   // committed from an edit view; differs from the font file
    int32_t m_bLoaded = 0;     // the points hold the glyph (read or committed); 0 = not read yet
    int32_t m_nOwnerView = 0;  // index of the view state that last showed this glyph
    // For a glyph written without a window (m_nOwnerView -1): the top its top side
    // bearing is measured from, when not the font's default top; kNoWriteTop for that.
    int32_t m_nWriteTop = kNoWriteTop;
    GlyphPoints m_arrPoints;   // read from the file: in the document's point arena

    static constexpr int32_t kNoWriteTop = INT32_MIN;
};

// The glyph store: one entry per glyph index, filled as the font is read.
using CharTblArray = std::vector<CCharTblData, LargePageAllocator<CCharTblData>>;
