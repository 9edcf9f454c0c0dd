#include "fontfile/glyftable.h"

#include "fontfile/fontmessages.h"
#include "fontfile/fontnumbers.h"
#include "platform/binarywriter.h"
#include "platform/exceptions.h"
#include "platform/host.h"
#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <limits>

// ---------------------------------------------------------------------------
// Decoding

namespace {

// A 16-bit item: false at the end of the data, with the read error when a single
// byte of it was there.
bool ReadU16(BinaryReader& in, uint16_t& value)
{
    if (in.remaining() >= 2) {
        value = in.u16();
        return true;
    }
    if (in.remaining() == 1)
        CurrentHost().MessageBox(fontmsg::ReadError());
    return false;
}

bool ReadI16(BinaryReader& in, int16_t& value)
{
    uint16_t v = 0;
    if (!ReadU16(in, v))
        return false;
    value = int16_t(v);
    return true;
}

// The glyph header at offsetInGlyf into the record of the glyph read last (its end
// points emptied); glyph is a reader over the whole of glyf and stands behind the
// header afterwards. False when the offset lies outside glyf or the header is cut
// short.
bool ReadGlyphHeader(KvGlyphHeader& h, BinaryReader& glyph, int64_t offsetInGlyf)
{
    if (offsetInGlyf < 0 || uint64_t(offsetInGlyf) > glyph.size())
        return false;
    glyph.seek(size_t(offsetInGlyf));
    h.endPtsOfContours.clear();
    return ReadI16(glyph, h.numberOfContours) && ReadI16(glyph, h.xMin) && ReadI16(glyph, h.yMin)
           && ReadI16(glyph, h.xMax) && ReadI16(glyph, h.yMax);
}

// Moves the leading off-curve points of the contour first..last behind its last
// point, so that it begins on its first on-curve point. A contour without an
// on-curve point stays as it is.
void RotateToOnCurveStart(KvGlyphScratch& s, size_t first, size_t last)
{
    size_t k = first;
    while (k <= last && !(s.flags[k] & kGlyfOnCurve))
        ++k;
    if (k == first || k > last)
        return;
    const auto f = ptrdiff_t(first), m = ptrdiff_t(k), e = ptrdiff_t(last + 1);
    std::rotate(s.flags.begin() + f, s.flags.begin() + m, s.flags.begin() + e);
    std::rotate(s.xCoordinates.begin() + f, s.xCoordinates.begin() + m, s.xCoordinates.begin() + e);
    std::rotate(s.yCoordinates.begin() + f, s.yCoordinates.begin() + m, s.yCoordinates.begin() + e);
}

// Writes the contour first..last with the editor's flags at out and returns the end
// of what it wrote (at most last - first + 2 points). Contours of one or two points
// are dropped. A contour whose first point is off-curve gets an on-curve start point
// inserted before it, midway between its last and its first point.
// Raw pointers: a store through a vector's element could otherwise make the compiler
// reload every array's data pointer for each point.
CGlyphPoint* WriteContourPoints(CGlyphPoint* out, const KvGlyphScratch& s, size_t first, size_t last)
{
    if (last < first + 2)
        return out;
    const uint8_t* const flags = s.flags.data();
    const int16_t* const xs = s.xCoordinates.data();
    const int16_t* const ys = s.yCoordinates.data();
    const auto onCurve = [&](size_t i) { return uint16_t(flags[i] & kGlyfOnCurve ? kPointOnCurve : 0); };
    if (onCurve(first)) {
        *out++ = CGlyphPoint(xs[first], ys[first], uint16_t(kPointContourStart | kPointOnCurve));
    } else {
        const int16_t mx = kvnum::RoundToInt16((double(xs[last]) + double(xs[first])) * 0.5);
        const int16_t my = kvnum::RoundToInt16((double(ys[last]) + double(ys[first])) * 0.5);
        *out++ = CGlyphPoint(mx, my, uint16_t(kPointContourStart | kPointOnCurve));
        *out++ = CGlyphPoint(xs[first], ys[first], uint16_t(0));
    }
    for (size_t i = first + 1; i < last; ++i)
        *out++ = CGlyphPoint(xs[i], ys[i], onCurve(i));
    *out++ = CGlyphPoint(xs[last], ys[last], uint16_t(kPointContourEnd | onCurve(last)));
    return out;
}

// The body of a simple glyph whose header has just been read (glyph stands behind it).
void AppendSimpleGlyphBody(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points, BinaryReader& glyph)
{
    KvGlyphHeader& h = context.header;
    KvGlyphScratch& s = context.scratch;
    s.instructions.clear();
    s.flags.clear();
    s.xCoordinates.clear();
    s.yCoordinates.clear();
    s.pointDataBytes = 0;
    h.endPtsOfContours.clear();
    if (h.numberOfContours <= 0)
        return;

    const size_t contours = size_t(h.numberOfContours);
    if (glyph.remaining() / 2 < contours) {
        if (glyph.remaining() % 2 == 1)
            CurrentHost().MessageBox(fontmsg::ReadError());
        return;
    }
    h.endPtsOfContours = glyph.u16Array(contours);
    const bool ascending = std::is_sorted(h.endPtsOfContours.begin(), h.endPtsOfContours.end());
    if (context.options.stopAtDescendingEndPoints && !ascending)
        return;

    uint16_t instructionLength = 0;
    if (!ReadU16(glyph, instructionLength))
        return;
    const auto program = glyph.bytes(std::min<size_t>(instructionLength, glyph.remaining()));
    s.instructions.assign(program.begin(), program.end());

    const size_t n = size_t(h.endPtsOfContours.back()) + 1;
    const auto data = glyph.data().subspan(glyph.pos(), std::min(5 * n, glyph.remaining()));
    if (!DecodeGlyphPointData(s, data, n))
        return;   // flags or coordinates cut short: a damaged glyph shows no outline
    // End points that go back would make contours reach past the decoded points (and
    // overlap each other): such a glyph reads as empty.
    if (!ascending)
        return;

    // Room for every point and one inserted start per contour, trimmed afterwards.
    const size_t base = points.size();
    points.resize(base + n + contours);
    CGlyphPoint* out = points.data() + base;
    size_t first = 0;
    for (const uint16_t end : h.endPtsOfContours) {
        const size_t last = end;
        if (last + 1 > first) {   // equal end points give an empty contour
            if (!context.options.keepContourStarts)
                RotateToOnCurveStart(s, first, last);
            out = WriteContourPoints(out, s, first, last);
        }
        first = last + 1;
    }
    points.resize(size_t(out - points.data()));
}

// 2.14 transformation of one component. The first of the three forms that the flags
// announce is read.
struct ComponentTransform {
    enum Kind { None, Scale, XYScale, TwoByTwo } kind = None;
    int16_t xScale = 0x4000;
    int16_t scale01 = 0;
    int16_t scale10 = 0;
    int16_t yScale = 0x4000;

    void Apply(CGlyphPoint& p) const
    {
        switch (kind) {
        case None:
            return;
        case Scale:
        case XYScale:
            p.x = kvnum::LowInt16(MulF2Dot14(p.x, xScale));
            p.y = kvnum::LowInt16(MulF2Dot14(p.y, yScale));
            return;
        case TwoByTwo: {
            const int16_t x = p.x;
            const int16_t y = p.y;
            p.x = kvnum::LowInt16(int64_t(MulF2Dot14(x, xScale)) + MulF2Dot14(y, scale10));
            p.y = kvnum::LowInt16(int64_t(MulF2Dot14(x, scale01)) + MulF2Dot14(y, yScale));
            return;
        }
        }
    }
};

} // namespace

namespace {

// What one flag byte says of one axis's delta, ready to apply to the two bytes at the
// reading position taken as a big-endian word: the delta is
//   ((word >> 8) & shortMask | word & wordMask) ^ negate) - negate
// (the first byte, the word, or nothing; negated for a short negative delta), and the
// position moves on by length.
struct AxisStep {
    uint16_t shortMask;
    uint16_t wordMask;
    uint16_t negate;
    uint16_t length;
};

constexpr std::array<AxisStep, 256> AxisSteps(uint8_t shortBit, uint8_t sameOrPositiveBit)
{
    std::array<AxisStep, 256> steps{};
    for (int flag = 0; flag < 256; ++flag) {
        const bool isShort = flag & shortBit;
        const bool sameOrPositive = flag & sameOrPositiveBit;
        if (isShort)
            steps[size_t(flag)] = {0xFF, 0, uint16_t(sameOrPositive ? 0 : 0xFFFF), 1};
        else if (!sameOrPositive)
            steps[size_t(flag)] = {0, 0xFFFF, 0, 2};
    }
    return steps;
}

constexpr std::array<AxisStep, 256> kXSteps = AxisSteps(kGlyfXShort, kGlyfXSameOrPositive);
constexpr std::array<AxisStep, 256> kYSteps = AxisSteps(kGlyfYShort, kGlyfYSameOrPositive);

// One axis of a simple glyph's coordinates, from bytes[position] on, into out; false
// when the bytes end first. position is left behind the axis.
bool DecodeAxis(const uint8_t* bytes, size_t size, size_t& position, const uint8_t* flags, size_t n, int16_t* out,
                const std::array<AxisStep, 256>& steps, uint8_t shortBit, uint8_t sameOrPositiveBit)
{
    size_t pos = position;   // a local: through the reference it would be stored for every point

    uint16_t value = 0;   // deltas add up modulo 2^16
    size_t i = 0;
    // While two bytes remain, a point (which takes at most two) is read without a
    // check, and without a branch on its flag: the three forms of a delta come in
    // any order, and a mispredicted branch per point would cost more than the
    // decoding itself.
    for (; i < n && size - pos >= 2; ++i) {
        const AxisStep& step = steps[flags[i]];
        const uint16_t word = uint16_t(bytes[pos] << 8 | bytes[pos + 1]);
        const uint16_t magnitude = uint16_t(((word >> 8) & step.shortMask) | (word & step.wordMask));
        value = uint16_t(value + uint16_t((magnitude ^ step.negate) - step.negate));
        pos += step.length;
        out[i] = int16_t(value);
    }
    for (; i < n; ++i) {
        const uint8_t flag = flags[i];
        if (flag & shortBit) {
            if (pos >= size)
                return false;
            const uint16_t delta = bytes[pos++];
            value = (flag & sameOrPositiveBit) ? uint16_t(value + delta) : uint16_t(value - delta);
        } else if (!(flag & sameOrPositiveBit)) {
            if (size - pos < 2)
                return false;
            value = uint16_t(value + uint16_t(bytes[pos] << 8 | bytes[pos + 1]));
            pos += 2;
        }
        out[i] = int16_t(value);
    }
    position = pos;
    return true;
}

} // namespace

bool DecodeGlyphPointData(KvGlyphScratch& s, std::span<const uint8_t> data, size_t n)
{
    s.flags.resize(n);
    s.xCoordinates.resize(n);
    s.yCoordinates.resize(n);
    // Raw pointers: a byte store may alias anything, and through the vectors every
    // flag written would make the compiler reload the arrays' data pointers.
    uint8_t* const flags = s.flags.data();
    const uint8_t* const bytes = data.data();
    const size_t size = data.size();
    size_t pos = 0;

    for (size_t i = 0; i < n;) {
        if (pos >= size)
            return false;
        const uint8_t flag = bytes[pos++];
        flags[i++] = flag;
        if (flag & kGlyfRepeat) {
            if (pos >= size)
                return false;
            // The count may reach past the last point; the run stops there.
            const size_t run = std::min<size_t>(bytes[pos++], n - i);
            std::fill_n(flags + i, run, flag);
            i += run;
        }
    }

    if (!DecodeAxis(bytes, size, pos, flags, n, s.xCoordinates.data(), kXSteps, kGlyfXShort, kGlyfXSameOrPositive)
        || !DecodeAxis(bytes, size, pos, flags, n, s.yCoordinates.data(), kYSteps, kGlyfYShort, kGlyfYSameOrPositive))
        return false;
    s.pointDataBytes = uint32_t(pos);
    return true;
}

namespace {

// Bytes of a glyph header (numberOfContours and the box), in front of a composite's
// component records.
constexpr int64_t kGlyphHeaderBytes = 10;

// The composites one glyph's components are read within, and how far the reading
// may still go.
struct ComponentTree {
    std::array<int64_t, kMaxComponentDepth> composites{};   // their offsets in glyf, outermost first
    int depth = 0;                                         // how many of them there are
    size_t nestedRecords = 0;                              // component records read below the outermost
    bool stopped = false;                                  // a limit was reached: nothing more is read

    bool IsReading(int64_t offsetInGlyf) const
    {
        return std::find(composites.begin(), composites.begin() + depth, offsetInGlyf) != composites.begin() + depth;
    }
};

void AppendComponents(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points, const BinaryReader& glyf,
                      BinaryReader& glyph, int64_t offsetInGlyf, ComponentTree& tree);

// The points of one component, untransformed by the record that names it.
void AppendComponentGlyph(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points, const BinaryReader& glyf,
                          uint16_t glyphIndex, ComponentTree& tree)
{
    if (!context.componentOffset)
        return;
    const std::optional<int64_t> offset = context.componentOffset(glyphIndex);
    if (!offset)
        return;
    BinaryReader glyph = glyf;
    if (!ReadGlyphHeader(context.header, glyph, *offset))
        return;
    if (context.header.numberOfContours >= 0) {
        AppendSimpleGlyphBody(context, points, glyph);
        return;
    }
    // A composite past the depth limit, or one already being read (a cycle), adds
    // nothing; the scratch record is emptied as for any glyph without contours.
    if (tree.depth == kMaxComponentDepth || tree.IsReading(*offset)) {
        AppendSimpleGlyphBody(context, points, glyph);
        return;
    }
    AppendComponents(context, points, glyf, glyph, *offset, tree);
}

// The components of the composite at offsetInGlyf, whose records glyph stands at.
void AppendComponents(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points, const BinaryReader& glyf,
                      BinaryReader& glyph, int64_t offsetInGlyf, ComponentTree& tree)
{
    // Reading the components replaces the record of the glyph read last; the
    // composite's own header is what callers see afterwards.
    const KvGlyphHeader compositeHeader = context.header;
    const bool nested = tree.depth > 0;
    tree.composites[size_t(tree.depth++)] = offsetInGlyf;
    uint16_t flags = 0;
    bool complete = false;
    for (;;) {
        if (nested && ++tree.nestedRecords > kMaxNestedComponentRecords) {
            tree.stopped = true;
            break;
        }
        uint16_t glyphIndex = 0;
        if (!ReadU16(glyph, flags) || !ReadU16(glyph, glyphIndex))
            break;
        // The two arguments are always taken as an x and a y offset.
        int16_t dx = 0;
        int16_t dy = 0;
        if (flags & kComponentArgsAreWords) {
            if (!ReadI16(glyph, dx) || !ReadI16(glyph, dy))
                break;
        } else {
            if (glyph.remaining() < 2)
                break;
            dx = glyph.i8();
            dy = glyph.i8();
        }
        ComponentTransform t;
        if (flags & kComponentHaveScale) {
            t.kind = ComponentTransform::Scale;
            if (!ReadI16(glyph, t.xScale))
                break;
            t.yScale = t.xScale;
        } else if (flags & kComponentHaveXYScale) {
            t.kind = ComponentTransform::XYScale;
            if (!ReadI16(glyph, t.xScale) || !ReadI16(glyph, t.yScale))
                break;
        } else if (flags & kComponentHaveTwoByTwo) {
            t.kind = ComponentTransform::TwoByTwo;
            if (!ReadI16(glyph, t.xScale) || !ReadI16(glyph, t.scale01) || !ReadI16(glyph, t.scale10)
                || !ReadI16(glyph, t.yScale))
                break;
        }

        const size_t first = points.size();
        AppendComponentGlyph(context, points, glyf, glyphIndex, tree);
        if (points.size() > kMaxGlyphPoints) {
            points.resize(first);
            tree.stopped = true;
        }
        // A nested composite stopped part way keeps what it read: it is placed here too.
        for (size_t i = first; i < points.size(); ++i) {
            CGlyphPoint& p = points[i];
            t.Apply(p);
            p.x = kvnum::LowInt16(int32_t(p.x) + dx);
            p.y = kvnum::LowInt16(int32_t(p.y) + dy);
        }
        if (tree.stopped)
            break;
        if (!(flags & kComponentMoreComponents)) {
            complete = true;
            break;
        }
    }
    if (complete && (flags & kComponentHaveInstructions)) {
        uint16_t length = 0;
        if (ReadU16(glyph, length))
            glyph.skip(std::min<size_t>(length, glyph.remaining()));
        context.compositeWithInstructions = true;
    }
    --tree.depth;
    context.header = compositeHeader;
}

} // namespace

void DecodeComponentGlyph(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points, const BinaryReader& glyf,
                          uint16_t glyphIndex)
{
    ComponentTree tree;
    AppendComponentGlyph(context, points, glyf, glyphIndex, tree);
}

void DecodeCompositeComponents(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points,
                               const BinaryReader& glyf, BinaryReader& glyph)
{
    // The composite's offset, for the cycle check: its records follow its header.
    ComponentTree tree;
    AppendComponents(context, points, glyf, glyph, int64_t(glyph.pos()) - kGlyphHeaderBytes, tree);
}

void DecodeSimpleGlyph(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points, const BinaryReader& glyf,
                       int64_t offsetInGlyf)
{
    BinaryReader glyph = glyf;
    if (ReadGlyphHeader(context.header, glyph, offsetInGlyf))
        AppendSimpleGlyphBody(context, points, glyph);
}

std::optional<int16_t> DecodeGlyph(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points,
                                   const BinaryReader& glyf, int64_t offsetInGlyf)
{
    points.clear();
    BinaryReader glyph = glyf;
    if (!ReadGlyphHeader(context.header, glyph, offsetInGlyf))
        return std::nullopt;
    const KvGlyphHeader& h = context.header;
    if (h.numberOfContours == 0) {
        context.scratch.instructions.clear();
        return std::nullopt;
    }
    const int16_t xMin = h.xMin;
    if (h.numberOfContours < 0)
        DecodeCompositeComponents(context, points, glyf, glyph);
    else
        AppendSimpleGlyphBody(context, points, glyph);
    return xMin;
}

std::optional<SimpleGlyphSummary> ReadSimpleGlyphSummary(const BinaryReader& glyf, uint64_t offsetInGlyf)
{
    if (offsetInGlyf > glyf.size() || glyf.size() - offsetInGlyf < 12)
        return std::nullopt;   // a header outside glyf
    BinaryReader in = glyf.sliceFrom(size_t(offsetInGlyf));
    SimpleGlyphSummary g;
    g.numberOfContours = in.i16();
    if (g.numberOfContours < 1)
        return std::nullopt;   // composite or empty
    g.xMin = in.i16();
    g.yMin = in.i16();
    g.xMax = in.i16();
    g.yMax = in.i16();
    if (in.remaining() < 2 * size_t(g.numberOfContours) + 2)
        return std::nullopt;
    in.skip(2 * size_t(g.numberOfContours) - 2);
    g.lastEndPoint = in.u16();
    g.instructionLength = in.u16();
    return g;
}

// ---------------------------------------------------------------------------
// Encoding

namespace {

// The flag bits of one coordinate's delta from the previous point: none for a two-byte
// delta, the short bit (with the sign in the other bit) for one byte, the
// same-or-positive bit alone for no byte at all.
uint8_t DeltaFlag(int32_t delta, uint8_t shortBit, uint8_t sameOrPositiveBit)
{
    if (delta == 0)
        return sameOrPositiveBit;
    if (delta >= -255 && delta <= 255)
        return uint8_t(shortBit | (delta > 0 ? sameOrPositiveBit : 0));
    return 0;
}

[[noreturn, gnu::cold, gnu::noinline]] void ThrowShiftOutOfRange(int16_t v, int16_t shift)
{
    throw InvalidArgumentException(
        QStringLiteral("座標 %1 を %2 移動すると -32768～32767 の範囲を超えます。").arg(v).arg(shift));
}

[[noreturn, gnu::cold, gnu::noinline]] void ThrowDeltaOutOfRange(int16_t x, int16_t y)
{
    throw InvalidArgumentException(QStringLiteral("点 (%1, %2) が前の点から 32767 単位を超えて離れています。").arg(x).arg(y));
}

// The message is built out of line, so that the encoder's loop keeps the move inline.
inline int16_t Shifted(int16_t v, int16_t shift)
{
    const int32_t s = int32_t(v) + shift;
    if (s < std::numeric_limits<int16_t>::min() || s > std::numeric_limits<int16_t>::max()) [[unlikely]]
        ThrowShiftOutOfRange(v, shift);
    return int16_t(s);
}

} // namespace

void AppendPackedGlyphFlags(BinaryWriter& out, std::span<const uint8_t> flags)
{
    BinaryWriter::Slot8 last{};    // the last flag written plainly
    BinaryWriter::Slot8 count{};   // the running repeat count
    int repeats = 0;               // its value; 0 when no run is open
    for (size_t i = 0; i < flags.size(); ++i) {
        const uint8_t f = flags[i];
        if (i > 0 && f == flags[i - 1]) {
            if (repeats == 0) {
                out.patch(last, uint8_t(f | kGlyfRepeat));
                count = out.reserveU8();
                out.patch(count, uint8_t(repeats = 1));
                continue;
            }
            if (repeats < kMaxFlagRepeat) {
                out.patch(count, uint8_t(++repeats));
                continue;
            }
        }
        // A new flag, or the 256th equal one, which is written plainly and may open
        // the next run.
        last = out.reserveU8();
        out.patch(last, f);
        repeats = 0;
    }
}

std::vector<uint8_t> PackGlyphFlags(std::span<const uint8_t> flags)
{
    BinaryWriter out(flags.size());
    AppendPackedGlyphFlags(out, flags);
    return out.release();
}

// The refusals' messages say to the user what of the outline the format cannot hold;
// a save shows them after the glyph it names ("グリフ 12 の" ...).
GlyphBox AppendSimpleGlyph(BinaryWriter& out, std::span<const CGlyphPoint> outline,
                           std::span<const uint8_t> instructions, int16_t dx, int16_t dy)
{
    // Scratch arrays kept between glyphs: a save encodes thousands of them.
    // An outline of complete contours only, as almost every one is, is encoded as it
    // is; the points of any other lying outside a complete contour go, in a copy.
    thread_local std::vector<CGlyphPoint> trimmed;
    std::span<const CGlyphPoint> points = outline;
    int32_t contours = CountContoursWhenComplete(outline);
    if (contours < 0) {
        trimmed.assign(outline.begin(), outline.end());
        ClearOutsideContourMarks(trimmed);
        MarkPointsOutsideContours(trimmed);
        std::erase_if(trimmed, [](const CGlyphPoint& p) { return (p.flags & kPointIncomplete) != 0; });
        contours = CountOutputContours(trimmed);
        points = trimmed;
    }

    GlyphBox box;
    if (contours == 0)
        return box;
    if (points.size() > kMaxGlyphPoints || contours > std::numeric_limits<int16_t>::max())
        throw InvalidArgumentException(QStringLiteral("点の数 %1（輪郭 %2）が 65535 点・32767 輪郭を超えています。")
                                           .arg(points.size())
                                           .arg(contours));
    if (instructions.size() > 0xFFFF)
        throw InvalidArgumentException(
            QStringLiteral("命令が %1 バイトあり、65535 バイトを超えています。").arg(instructions.size()));

    // One pass over the points: each is moved, measured into the box, and gets its
    // flag (packed into runs as it goes) and its two deltas, each coordinate's deltas
    // into a buffer of its own, as the format stores all x before all y. The buffers
    // are sized for the worst case, one flag byte and two two-byte deltas per point.
    thread_local std::vector<uint16_t> endPts;
    thread_local std::vector<uint8_t> flagBytes;
    thread_local std::vector<uint8_t> xBytes;
    thread_local std::vector<uint8_t> yBytes;
    const size_t n = points.size();
    endPts.clear();
    flagBytes.resize(n);
    xBytes.resize(2 * n);
    yBytes.resize(2 * n);
    uint8_t* flagOut = flagBytes.data();
    uint8_t* xOut = xBytes.data();
    uint8_t* yOut = yBytes.data();
    uint8_t* lastFlag = nullptr;   // the last flag written plainly
    uint8_t* count = nullptr;      // the running repeat count
    int repeats = 0;               // its value; 0 when no run is open
    uint8_t previousFlag = 0;
    int32_t previousX = 0;
    int32_t previousY = 0;
    int16_t xMin = std::numeric_limits<int16_t>::max();
    int16_t yMin = std::numeric_limits<int16_t>::max();
    int16_t xMax = std::numeric_limits<int16_t>::min();
    int16_t yMax = std::numeric_limits<int16_t>::min();
    auto putDelta = [](uint8_t*& to, int32_t delta, uint8_t flag, uint8_t shortBit, uint8_t sameOrPositiveBit) {
        if (flag & shortBit) {
            *to++ = uint8_t(delta > 0 ? delta : -delta);
        } else if (!(flag & sameOrPositiveBit)) {
            *to++ = uint8_t(uint16_t(delta) >> 8);
            *to++ = uint8_t(delta);
        }
    };
    // A raw pointer: every byte stored could otherwise alias the array's own pointers.
    const CGlyphPoint* const pts = points.data();
    for (size_t i = 0; i < n; ++i) {
        const CGlyphPoint& p = pts[i];
        const int16_t x = Shifted(p.x, dx);
        const int16_t y = Shifted(p.y, dy);
        xMin = std::min(xMin, x);
        yMin = std::min(yMin, y);
        xMax = std::max(xMax, x);
        yMax = std::max(yMax, y);
        const int32_t deltaX = x - previousX;
        const int32_t deltaY = y - previousY;
        if (deltaX < std::numeric_limits<int16_t>::min() || deltaX > std::numeric_limits<int16_t>::max()
            || deltaY < std::numeric_limits<int16_t>::min() || deltaY > std::numeric_limits<int16_t>::max()) [[unlikely]]
            ThrowDeltaOutOfRange(x, y);
        previousX = x;
        previousY = y;
        if (p.IsContourEnd())
            endPts.push_back(uint16_t(i));
        const uint8_t f = uint8_t((p.IsOnCurve() ? kGlyfOnCurve : 0) | DeltaFlag(deltaX, kGlyfXShort, kGlyfXSameOrPositive)
                                  | DeltaFlag(deltaY, kGlyfYShort, kGlyfYSameOrPositive));
        putDelta(xOut, deltaX, f, kGlyfXShort, kGlyfXSameOrPositive);
        putDelta(yOut, deltaY, f, kGlyfYShort, kGlyfYSameOrPositive);
        // Runs of equal flags: the repeat bit on the first and a count behind it, up
        // to kMaxFlagRepeat; the next equal flag is written plainly and may open the
        // next run.
        if (i > 0 && f == previousFlag && repeats < kMaxFlagRepeat) {
            if (repeats == 0) {
                *lastFlag = uint8_t(f | kGlyfRepeat);
                count = flagOut++;
            }
            *count = uint8_t(++repeats);
            continue;
        }
        lastFlag = flagOut++;
        *lastFlag = f;
        previousFlag = f;
        repeats = 0;
    }
    box.xMin = xMin;
    box.yMin = yMin;
    box.xMax = xMax;
    box.yMax = yMax;

    const size_t start = out.size();
    out.i16(int16_t(contours));
    out.i16(box.xMin);
    out.i16(box.yMin);
    out.i16(box.xMax);
    out.i16(box.yMax);
    for (const uint16_t end : endPts)
        out.u16(end);
    out.u16(uint16_t(instructions.size()));
    out.bytes(instructions);
    out.bytes(std::span<const uint8_t>(flagBytes.data(), size_t(flagOut - flagBytes.data())));
    out.bytes(std::span<const uint8_t>(xBytes.data(), size_t(xOut - xBytes.data())));
    out.bytes(std::span<const uint8_t>(yBytes.data(), size_t(yOut - yBytes.data())));
    while ((out.size() - start) % 4 != 0)
        out.u8(0);
    return box;
}

EncodedGlyph EncodeSimpleGlyph(const std::vector<CGlyphPoint>& outline, std::span<const uint8_t> instructions,
                               int16_t dx, int16_t dy)
{
    BinaryWriter out;
    const GlyphBox box = AppendSimpleGlyph(out, outline, instructions, dx, dy);
    EncodedGlyph glyph;
    static_cast<GlyphBox&>(glyph) = box;
    glyph.bytes = out.release();
    return glyph;
}


std::optional<std::vector<size_t>> CompositeComponentIndexPositions(std::span<const uint8_t> glyph)
{
    constexpr size_t kHeaderSize = 10;
    if (glyph.size() < kHeaderSize || int16_t(uint16_t(glyph[0] << 8 | glyph[1])) >= 0)
        return std::nullopt;
    std::vector<size_t> positions;
    size_t pos = kHeaderSize;
    uint16_t flags = kComponentMoreComponents;
    while (flags & kComponentMoreComponents) {
        if (glyph.size() - pos < 4)
            return std::nullopt;
        flags = uint16_t(glyph[pos] << 8 | glyph[pos + 1]);
        positions.push_back(pos + 2);
        size_t recordSize = 4 + ((flags & kComponentArgsAreWords) ? 4 : 2);
        if (flags & kComponentHaveScale)
            recordSize += 2;
        else if (flags & kComponentHaveXYScale)
            recordSize += 4;
        else if (flags & kComponentHaveTwoByTwo)
            recordSize += 8;
        if (glyph.size() - pos < recordSize)
            return std::nullopt;
        pos += recordSize;
    }
    return positions;
}
