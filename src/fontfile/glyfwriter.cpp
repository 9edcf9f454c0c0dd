// The glyph writer, the loca writer's partner the metrics recomputation, and the
// document's form of both.

#include "fontfile/glyfwriter.h"

#include "platform/checkedarray.h"
#include "fontfile/glyftable.h"
#include "platform/binarywriter.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <limits>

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

// The deltas of one coordinate in the form their flags chose.
void WriteDeltas(BinaryWriter& out, const std::vector<CGlyphPoint>& points, const std::vector<uint8_t>& flags,
                 int16_t CGlyphPoint::*coordinate, uint8_t shortBit, uint8_t sameOrPositiveBit)
{
    int32_t previous = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const int32_t value = points[i].*coordinate;
        const int32_t delta = value - previous;
        previous = value;
        if (flags[i] & shortBit)
            out.u8(uint8_t(delta > 0 ? delta : -delta));
        else if (!(flags[i] & sameOrPositiveBit))
            out.i16(int16_t(delta));
    }
}

int16_t Shifted(int16_t v, int16_t shift)
{
    const int32_t s = int32_t(v) + shift;
    if (s < std::numeric_limits<int16_t>::min() || s > std::numeric_limits<int16_t>::max())
        throw InvalidArgumentException(QStringLiteral("coordinate %1 shifted by %2 leaves the 16-bit range").arg(v).arg(shift));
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

GlyphBox AppendSimpleGlyph(BinaryWriter& out, const std::vector<CGlyphPoint>& outline,
                           std::span<const uint8_t> instructions, int16_t dx, int16_t dy)
{
    // Scratch arrays kept between glyphs: a save encodes thousands of them.
    thread_local std::vector<CGlyphPoint> points;
    thread_local std::vector<uint8_t> flags;
    points.assign(outline.begin(), outline.end());
    ClearOutsideContourMarks(points);
    MarkPointsOutsideContours(points);
    std::erase_if(points, [](const CGlyphPoint& p) { return (p.flags & kPointIncomplete) != 0; });

    GlyphBox box;
    const int32_t contours = CountOutputContours(points);
    if (contours == 0)
        return box;
    if (points.size() > kMaxGlyphPoints || contours > std::numeric_limits<int16_t>::max())
        throw InvalidArgumentException(
            QStringLiteral("%1 points in %2 contours do not fit one glyph").arg(points.size()).arg(contours));
    if (instructions.size() > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("%1 instruction bytes do not fit one glyph").arg(instructions.size()));

    for (CGlyphPoint& p : points) {
        p.x = Shifted(p.x, dx);
        p.y = Shifted(p.y, dy);
    }
    GetOutlineBounds(points, box.xMin, box.yMin, box.xMax, box.yMax);

    // Flags first: they say how many bytes each delta takes.
    flags.resize(points.size());
    int32_t previousX = 0;
    int32_t previousY = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const CGlyphPoint& p = points[i];
        const int32_t deltaX = p.x - previousX;
        const int32_t deltaY = p.y - previousY;
        if (deltaX < std::numeric_limits<int16_t>::min() || deltaX > std::numeric_limits<int16_t>::max()
            || deltaY < std::numeric_limits<int16_t>::min() || deltaY > std::numeric_limits<int16_t>::max())
            throw InvalidArgumentException(QStringLiteral("point %1 (%2, %3) lies more than 32767 units from the one before")
                                               .arg(i)
                                               .arg(p.x)
                                               .arg(p.y));
        flags[i] = uint8_t((p.IsOnCurve() ? kGlyfOnCurve : 0) | DeltaFlag(deltaX, kGlyfXShort, kGlyfXSameOrPositive)
                           | DeltaFlag(deltaY, kGlyfYShort, kGlyfYSameOrPositive));
        previousX = p.x;
        previousY = p.y;
    }

    const size_t start = out.size();
    out.i16(int16_t(contours));
    out.i16(box.xMin);
    out.i16(box.yMin);
    out.i16(box.xMax);
    out.i16(box.yMax);
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].IsContourEnd())
            out.u16(uint16_t(i));
    }
    out.u16(uint16_t(instructions.size()));
    out.bytes(instructions);
    AppendPackedGlyphFlags(out, flags);
    WriteDeltas(out, points, flags, &CGlyphPoint::x, kGlyfXShort, kGlyfXSameOrPositive);
    WriteDeltas(out, points, flags, &CGlyphPoint::y, kGlyfYShort, kGlyfYSameOrPositive);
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

