#pragma once
// glyf: the glyph records. Decoding a stored glyph into the editor's contours (a
// simple glyph, or a composite whose components are simple glyphs or composites
// themselves) and encoding an outline as a simple glyph; the flag bits of both and
// the limits of one glyph.
//
// Decoding never leaves the glyf table it is given and never throws for a glyph's
// own bytes: a damaged glyph reads as far as its bytes are sound and yields fewer
// points or none. As the program's big-endian reads do, a 16-bit item cut short by
// the end of the data shows the read error, and byte reads at the end are silently
// short.

#include "geometry/glyphpoint.h"
#include "platform/binaryreader.h"
#include "platform/largebuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class BinaryWriter;

// Flags of a stored simple glyph's points.
inline constexpr uint8_t kGlyfOnCurve = 0x01;
inline constexpr uint8_t kGlyfXShort = 0x02;          // x is one unsigned byte
inline constexpr uint8_t kGlyfYShort = 0x04;
inline constexpr uint8_t kGlyfRepeat = 0x08;          // the next byte repeats this flag
inline constexpr uint8_t kGlyfXSameOrPositive = 0x10;
inline constexpr uint8_t kGlyfYSameOrPositive = 0x20;

// Flags of a composite glyph's component records.
inline constexpr uint16_t kComponentArgsAreWords = 0x0001;
inline constexpr uint16_t kComponentHaveScale = 0x0008;
inline constexpr uint16_t kComponentMoreComponents = 0x0020;
inline constexpr uint16_t kComponentHaveXYScale = 0x0040;
inline constexpr uint16_t kComponentHaveTwoByTwo = 0x0080;
inline constexpr uint16_t kComponentHaveInstructions = 0x0100;

// A glyph of the editor never holds more points than a glyf record can count
// (endPtsOfContours are 16-bit): a composite whose components would add up to more
// is read up to the last component that fits.
inline constexpr size_t kMaxGlyphPoints = 0xFFFF;

// How many composites deep a glyph's components are read: the glyph read is the
// first level, a composite among its components the second, and so on; a composite
// component below the last level contributes nothing. Real fonts build accented
// letters on accented letters (GNU FreeMono and FreeSerif go five levels deep), and
// eight leave room for them while bounding the recursion a damaged file can ask for.
inline constexpr int kMaxComponentDepth = 8;

// How many component records of nested composites one glyph's reading takes at
// most: a composite that names another many times, which names another many times,
// would otherwise multiply the work level by level without adding a point (when its
// leaves are empty). Real glyphs read a few dozen; the records of the glyph read
// itself do not count, so a flat composite reads as it always has.
inline constexpr size_t kMaxNestedComponentRecords = 0xFFFF;

// Longest run of one flag that a single repeat count byte covers.
inline constexpr int kMaxFlagRepeat = 255;

// ---------------------------------------------------------------------------
// Decoding

// The header of the last glyph read from glyf.
struct KvGlyphHeader {
    int16_t numberOfContours = 0;
    int16_t xMin = 0;
    int16_t yMin = 0;
    int16_t xMax = 0;
    int16_t yMax = 0;
    std::vector<uint16_t> endPtsOfContours;
};

// The data of the simple glyph read last, besides its header (CKanvelDoc's
// m_lastGlyphHeader). Replaced by every read; valid until the next one.
struct KvGlyphScratch {
    std::vector<uint8_t> instructions;    // instructionLength bytes of the glyph's program
    std::vector<uint8_t> flags;           // one flag byte per point, repeats expanded
    std::vector<int16_t> xCoordinates;    // absolute, font units; contours rotated as the outline is
    std::vector<int16_t> yCoordinates;
    uint32_t pointDataBytes = 0;          // bytes the flags and coordinates took in the file

    uint16_t InstructionLength() const { return uint16_t(instructions.size()); }
};

struct GlyfDecodeOptions {
    // Contours that begin off-curve keep their stored start point (a start point is
    // inserted before it instead of the contour being rotated to an on-curve start).
    bool keepContourStarts = false;
    // A simple glyph whose end points go back is read no further than its end points
    // (kept in the header, to be reported): the file check sees glyphs as stored.
    bool stopAtDescendingEndPoints = false;
};

// Everything one decode works with besides glyf: the record of the glyph read last,
// which every read replaces, how to read, and where components lie.
struct GlyfDecodeContext {
    KvGlyphHeader& header;
    KvGlyphScratch& scratch;
    GlyfDecodeOptions options;
    // The offset from the start of glyf of a component's glyph record; nothing for a
    // component that contributes no points (an index past the font's glyphs, a glyph
    // without data). Without it, components contribute nothing.
    std::function<std::optional<int64_t>(uint16_t glyphIndex)> componentOffset;
    // Set when a composite glyph that carries instructions has been read.
    bool compositeWithInstructions = false;
};

// Reads the glyph at offsetInGlyf into points (emptied first). Returns the header's
// xMin when the glyph has contours or components (the outline then still has to be
// placed at its side bearing); nothing for a glyph without them or whose header
// lies outside glyf or is cut short. A glyph without contours also empties the
// scratch record's instructions.
std::optional<int16_t> DecodeGlyph(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points,
                                   const BinaryReader& glyf, int64_t offsetInGlyf);

// The points of one glyph decoded straight into the block at the end of an arena:
// no array to fill first and copy from. The block grows as the decoder asks (a
// simple glyph asks once, for the most its header allows); Keep ends it at the points
// decoded and gives the rest back. While a buffer is open nothing else may take a
// block of the arena. Points the decoder adds are not set until it writes them.
class ArenaPointBuffer {
public:
    explicit ArenaPointBuffer(LargeBufferArena& arena) : m_arena(arena) {}
    ~ArenaPointBuffer() { GiveBackRoom(0); }
    ArenaPointBuffer(const ArenaPointBuffer&) = delete;
    ArenaPointBuffer& operator=(const ArenaPointBuffer&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    CGlyphPoint* data() { return m_data; }
    CGlyphPoint& operator[](size_t i) { return m_data[i]; }
    CGlyphPoint* begin() { return m_data; }
    CGlyphPoint* end() { return m_data + m_size; }
    void clear() { m_size = 0; }
    void resize(size_t n);
    // The points decoded, left in the arena; the buffer is empty and closed afterwards.
    std::span<const CGlyphPoint> Keep();

private:
    void GiveBackRoom(size_t keep);

    LargeBufferArena& m_arena;
    CGlyphPoint* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// DecodeGlyph into the arena.
std::optional<int16_t> DecodeGlyph(GlyfDecodeContext& context, ArenaPointBuffer& points, const BinaryReader& glyf,
                                   int64_t offsetInGlyf);

// Appends the contours of the simple glyph at offsetInGlyf; nothing for a composite
// glyph, one without contours, or a header outside glyf. Contours of one or two
// points are dropped; a contour is rotated to begin on an on-curve point, or gets an
// on-curve start point inserted midway between its last and first points when it
// has none (or when the options keep the stored start).
void DecodeSimpleGlyph(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points, const BinaryReader& glyf,
                       int64_t offsetInGlyf);

// Appends the transformed points of every component of the composite glyph whose
// component records `glyph` (a reader over glyf) stands at, just behind the glyph's
// header. A component that is itself composite contributes its own components'
// points, each level's transformation and offset applied to the points of the level
// below as to a simple component's, down to kMaxComponentDepth levels. A composite
// that names itself or one of the composites it is read within contributes nothing
// there, so a cycle ends. Reading stops before the simple component that would pass
// kMaxGlyphPoints over the whole tree, or when the nested composites' records pass
// kMaxNestedComponentRecords; what was read until then is kept, transformed. The
// header read before stays the context's header.
void DecodeCompositeComponents(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points,
                               const BinaryReader& glyf, BinaryReader& glyph);

// Appends the points of one component glyph, untransformed by the record that names
// it (a composite's own components transformed as DecodeCompositeComponents does):
// nothing when the context's componentOffset gives none.
void DecodeComponentGlyph(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points, const BinaryReader& glyf,
                          uint16_t glyphIndex);

// Decodes the flags (repeats expanded; a repeat count reaching past the last point
// stops there) and the absolute coordinates (deltas added modulo 2^16) of n points
// from data into the scratch record's flags and coordinates, and the bytes they
// took into pointDataBytes. False when they do not fit in data; the arrays then
// hold n entries of which only those decoded mean anything.
bool DecodeGlyphPointData(KvGlyphScratch& scratch, std::span<const uint8_t> data, size_t n);

// The stored fields of one simple glyph that font-wide extremes are measured from.
struct SimpleGlyphSummary {
    int16_t numberOfContours = 0;   // 1 or more
    int16_t xMin = 0;
    int16_t yMin = 0;
    int16_t xMax = 0;
    int16_t yMax = 0;
    uint16_t lastEndPoint = 0;      // the number of points less one
    uint16_t instructionLength = 0;
};

// The summary of the glyph record at offsetInGlyf; nothing for a composite glyph,
// one without contours, or a record whose header, end points or instruction length
// do not lie in glyf.
[[nodiscard]] std::optional<SimpleGlyphSummary> ReadSimpleGlyphSummary(const BinaryReader& glyf,
                                                                       uint64_t offsetInGlyf);

// Where the glyphIndex field of each component record of a composite glyph lies,
// from the start of the glyph's record (for a copy that renumbers its components).
// Nothing when the record is not a composite glyph or its component records run
// past glyph (glyph being the record's bytes as loca bounds them).
[[nodiscard]] std::optional<std::vector<size_t>> CompositeComponentIndexPositions(std::span<const uint8_t> glyph);

// ---------------------------------------------------------------------------
// Encoding

// The box of the written points (after the shift); all 0 without contours.
struct GlyphBox {
    int16_t xMin = 0;
    int16_t yMin = 0;
    int16_t xMax = 0;
    int16_t yMax = 0;

    bool IsEmpty() const { return xMin == 0 && yMin == 0 && xMax == 0 && yMax == 0; }
};

struct EncodedGlyph : GlyphBox {
    std::vector<uint8_t> bytes;        // the glyph record, zero-padded to a multiple of 4; empty without contours
};

// Encodes the complete contours of an outline (points in contour order with the
// contour start and end flags; points outside a complete contour are left out, as
// MarkPointsOutsideContours finds them), shifted by (dx, dy). The outline itself
// is not changed. Flags carry on-curve, the short-vector and same-or-positive bits,
// and runs of one flag are packed with repeat counts of at most 255. Each
// coordinate is a delta from the previous point (the first from 0): 0 takes no
// byte, -255..255 one byte, anything else two.
//
// Raises InvalidArgumentException for what the format cannot hold: more than
// 65535 points or 32767 contours, more than 65535 instruction bytes, a point
// shifted off the 16-bit range, or two neighbouring points more than 32767 units
// apart (a 16-bit delta would wrap, and readers that do not wrap would place the
// point elsewhere).
[[nodiscard]] EncodedGlyph EncodeSimpleGlyph(const std::vector<CGlyphPoint>& outline,
                                             std::span<const uint8_t> instructions, int16_t dx, int16_t dy);

// The packed flag bytes of a sequence of point flags: the repeat bit (0x08) and a
// count follow a flag whose next flags are equal, up to 255 repeats per count.
[[nodiscard]] std::vector<uint8_t> PackGlyphFlags(std::span<const uint8_t> flags);
// The same, written at the end of out.
void AppendPackedGlyphFlags(BinaryWriter& out, std::span<const uint8_t> flags);

// The most bytes a simple glyph of so many points (before contours of fewer than
// three points are dropped) takes, its instructions aside: the header, an end point
// per three points, and one flag byte and two two-byte deltas per point, padded.
inline constexpr size_t GlyphSizeBound(size_t points)
{
    return 10 + 2 * (points / 3 + 1) + 2 + 5 * points + 3;
}

// EncodeSimpleGlyph written at the end of out (nothing for an outline without
// contours; on an exception out may hold part of the glyph), for writers that lay
// many glyphs out one after another. Returns the box; with summary, a glyph written
// also gives the fields ReadSimpleGlyphSummary would read of it (summary is left
// alone when nothing is written), so that font-wide extremes need not read it back.
GlyphBox AppendSimpleGlyph(BinaryWriter& out, std::span<const CGlyphPoint> outline,
                           std::span<const uint8_t> instructions, int16_t dx, int16_t dy,
                           SimpleGlyphSummary* summary = nullptr);
// The same, laid out straight into the appender's memory, for a whole glyf.
GlyphBox AppendSimpleGlyph(LargeByteAppender& out, std::span<const CGlyphPoint> outline,
                           std::span<const uint8_t> instructions, int16_t dx, int16_t dy,
                           SimpleGlyphSummary* summary = nullptr);
