#include "fontfile/glyftable.h"

#include "fontfile/fontmessages.h"
#include "fontfile/fontnumbers.h"
#include "platform/binarywriter.h"
#include "platform/exceptions.h"
#include "platform/host.h"
#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#define KANVEL_VECTOR_GLYPH_CODER 1
#endif

#if defined(KANVEL_VECTOR_GLYPH_CODER)
namespace {

// Whether the processor has the 16-byte shuffles (SSSE3) with which the coordinates
// are encoded and decoded eight points at a time; every x86-64 processor of the last
// fifteen years has them, and the others take the plain passes.
bool HasByteShuffles()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

[[gnu::target("ssse3")]] inline __m128i Load16(const std::array<uint8_t, 16>& bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
}

// A shuffle gathering the 16-bit words at the given word positions of a 16-byte block
// into consecutive words from word `first` of the result; every other byte is zero.
constexpr std::array<uint8_t, 16> WordGather(int first, std::initializer_list<int> words)
{
    std::array<uint8_t, 16> mask{};
    mask.fill(0x80);
    int to = first;
    for (int w : words) {
        mask[size_t(2 * to)] = uint8_t(2 * w);
        mask[size_t(2 * to + 1)] = uint8_t(2 * w + 1);
        ++to;
    }
    return mask;
}

// Four points' deltas of one axis as the format stores them and as 16-bit lanes, by a
// mask of the one-byte ones (low four bits) and the word ones (high four bits), the
// others being 0 and taking no byte: the shuffle packing big-endian lanes
// [hi0 lo0 hi1 lo1 ...] into the stored bytes, the one widening the stored bytes into
// little-endian lanes (a byte as its magnitude), and how many bytes they take.
struct DeltaShuffles {
    std::array<std::array<uint8_t, 16>, 256> pack;
    std::array<std::array<uint8_t, 16>, 256> widen;
    std::array<uint8_t, 256> length;
};
constexpr DeltaShuffles MakeDeltaShuffles()
{
    DeltaShuffles shuffles{};
    for (int mask = 0; mask < 256; ++mask) {
        std::array<uint8_t, 16>& pack = shuffles.pack[size_t(mask)];
        std::array<uint8_t, 16>& widen = shuffles.widen[size_t(mask)];
        pack.fill(0x80);
        widen.fill(0x80);
        int stored = 0;
        for (int k = 0; k < 4; ++k) {
            if (mask >> (k + 4) & 1) {
                pack[size_t(stored)] = uint8_t(2 * k);
                pack[size_t(stored + 1)] = uint8_t(2 * k + 1);
                widen[size_t(2 * k)] = uint8_t(stored + 1);
                widen[size_t(2 * k + 1)] = uint8_t(stored);
                stored += 2;
            } else if (mask >> k & 1) {
                pack[size_t(stored)] = uint8_t(2 * k + 1);
                widen[size_t(2 * k)] = uint8_t(stored);
                stored += 1;
            }
        }
        shuffles.length[size_t(mask)] = uint8_t(stored);
    }
    return shuffles;
}
constexpr DeltaShuffles kDeltaShuffles = MakeDeltaShuffles();

} // namespace
#endif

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
// short. A glyph whose offset lies at or past the end of glyf has its data nowhere
// in the file: that is a read that failed, and it is said, not taken for an empty
// glyph.
bool ReadGlyphHeader(KvGlyphHeader& h, BinaryReader& glyph, int64_t offsetInGlyf)
{
    if (offsetInGlyf < 0 || uint64_t(offsetInGlyf) >= glyph.size()) {
        h = KvGlyphHeader{};
        CurrentHost().MessageBox(fontmsg::ReadError());
        return false;
    }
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

bool DecodeGlyphFlags(uint8_t* flags, const uint8_t* bytes, size_t size, size_t& position, size_t n);
bool DecodeCoordinatesIntoPoints(CGlyphPoint* out, const uint8_t* flags, const uint8_t* bytes, size_t size,
                                 size_t& position, size_t n);

// Whether every contour of the glyph has three points or more and begins on-curve:
// its points are then the stored points in their order, with no point inserted,
// moved or dropped, and can be decoded straight into the outline.
bool ContoursStayAsStored(const std::vector<uint16_t>& endPoints, const uint8_t* flags)
{
    size_t first = 0;
    for (const uint16_t end : endPoints) {
        if (end < first + 2 || !(flags[first] & kGlyfOnCurve))
            return false;
        first = size_t(end) + 1;
    }
    return true;
}

// The body of a simple glyph whose header has just been read (glyph stands behind it).
template <class Points>
void AppendSimpleGlyphBody(GlyfDecodeContext& context, Points& points, BinaryReader& glyph)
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
    glyph.u16ArrayInto(h.endPtsOfContours, contours);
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
    if (ascending) {
        // Most glyphs: the coordinates go straight into the outline, without passing
        // through the scratch arrays and a copy.
        s.flags.resize(n);
        size_t pos = 0;
        if (!DecodeGlyphFlags(s.flags.data(), data.data(), data.size(), pos, n))
            return;   // flags cut short: a damaged glyph shows no outline
        if (ContoursStayAsStored(h.endPtsOfContours, s.flags.data())) {
            const size_t base = points.size();
            points.resize(base + n);
            CGlyphPoint* const out = points.data() + base;
            if (!DecodeCoordinatesIntoPoints(out, s.flags.data(), data.data(), data.size(), pos, n)) {
                points.resize(base);
                return;
            }
            s.pointDataBytes = uint32_t(pos);
            size_t first = 0;
            for (const uint16_t end : h.endPtsOfContours) {
                out[first].flags |= kPointContourStart;
                out[end].flags |= kPointContourEnd;
                first = size_t(end) + 1;
            }
            return;
        }
    }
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

// One axis of a simple glyph's coordinates, from bytes[position] on, handed to
// store(i, value) point by point; false when the bytes end first. position is left
// behind the axis.
// Points before first are taken as read, the last of them at start.
template <class Store>
bool DecodeAxis(const uint8_t* bytes, size_t size, size_t& position, const uint8_t* flags, size_t n, Store store,
                const std::array<AxisStep, 256>& steps, uint8_t shortBit, uint8_t sameOrPositiveBit,
                size_t first = 0, uint16_t start = 0)
{
    size_t pos = position;   // a local: through the reference it would be stored for every point

    uint16_t value = start;   // deltas add up modulo 2^16
    size_t i = first;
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
        store(i, int16_t(value));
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
        store(i, int16_t(value));
    }
    position = pos;
    return true;
}

} // namespace

namespace {

// The flags of n points, repeats expanded, from bytes[position] on; false when the
// bytes end first. position is left behind the flags.
bool DecodeGlyphFlags(uint8_t* flags, const uint8_t* bytes, size_t size, size_t& position, size_t n)
{
    size_t pos = position;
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
    position = pos;
    return true;
}

#if defined(KANVEL_VECTOR_GLYPH_CODER)

// The output blocks of eight points, x, y and flags interleaved: for each of the
// three 16-byte blocks, the shuffles taking its words from the x, y and flag lanes.
struct PointScatters {
    std::array<uint8_t, 16> x[3], y[3], flags[3];
};
constexpr PointScatters MakePointScatters()
{
    PointScatters scatters{};
    for (int block = 0; block < 3; ++block) {
        for (auto* masks : {&scatters.x[block], &scatters.y[block], &scatters.flags[block]})
            masks->fill(0x80);
        for (int w = 0; w < 8; ++w) {
            const int word = 8 * block + w;
            const int point = word / 3;
            std::array<uint8_t, 16>& mask = word % 3 == 0   ? scatters.x[block]
                                            : word % 3 == 1 ? scatters.y[block]
                                                            : scatters.flags[block];
            mask[size_t(2 * w)] = uint8_t(2 * point);
            mask[size_t(2 * w + 1)] = uint8_t(2 * point + 1);
        }
    }
    return scatters;
}
constexpr PointScatters kPointScatters = MakePointScatters();

// Eight deltas of one axis read at bytes + pos (16 bytes there to read), summed onto
// the last value (the top lane of previous); pos moves on past them.
[[gnu::target("ssse3")]] inline __m128i ReadEightValues(const uint8_t* bytes, size_t& pos, __m128i flagWords,
                                                        int shortBit, int sameOrPositiveBit, __m128i previous)
{
    const __m128i none = _mm_setzero_si128();
    const __m128i isShort = _mm_cmpeq_epi16(_mm_and_si128(flagWords, _mm_set1_epi16(int16_t(shortBit))), _mm_set1_epi16(int16_t(shortBit)));
    const __m128i same = _mm_cmpeq_epi16(_mm_and_si128(flagWords, _mm_set1_epi16(int16_t(sameOrPositiveBit))),
                                         _mm_set1_epi16(int16_t(sameOrPositiveBit)));
    const __m128i negative = _mm_andnot_si128(same, isShort);
    const __m128i word = _mm_andnot_si128(_mm_or_si128(isShort, same), _mm_cmpeq_epi16(none, none));
    const unsigned shortBits = unsigned(_mm_movemask_epi8(_mm_packs_epi16(isShort, none)));
    const unsigned wordBits = unsigned(_mm_movemask_epi8(_mm_packs_epi16(word, none)));
    const unsigned low = (shortBits & 0x0F) | (wordBits & 0x0F) << 4;
    const unsigned high = shortBits >> 4 | (wordBits & 0xF0);
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos));
    const uint8_t lowLength = kDeltaShuffles.length[low];
    // The second four from where the first four end: the zeroing entries (0x80) keep
    // their top bit with the length added.
    const __m128i secondShuffle = _mm_add_epi8(Load16(kDeltaShuffles.widen[high]), _mm_set1_epi8(char(lowLength)));
    __m128i delta = _mm_or_si128(_mm_shuffle_epi8(raw, Load16(kDeltaShuffles.widen[low])),
                                 _mm_slli_si128(_mm_shuffle_epi8(raw, secondShuffle), 8));
    pos += size_t(lowLength) + kDeltaShuffles.length[high];
    delta = _mm_sub_epi16(_mm_xor_si128(delta, negative), negative);
    // Running sums, onto the last value before the eight.
    delta = _mm_add_epi16(delta, _mm_slli_si128(delta, 2));
    delta = _mm_add_epi16(delta, _mm_slli_si128(delta, 4));
    delta = _mm_add_epi16(delta, _mm_slli_si128(delta, 8));
    return _mm_add_epi16(delta, _mm_shuffle_epi8(previous, _mm_set1_epi16(0x0F0E)));
}

// DecodeCoordinatesIntoPoints eight points at a time while 16 bytes of the y deltas
// remain to be read (and so of the x deltas, which lie before them); the rest point
// by point. The y deltas begin where the x deltas end, which the flags tell.
[[gnu::target("ssse3")]] bool DecodeCoordinatesEightAtATime(CGlyphPoint* out, const uint8_t* flags,
                                                            const uint8_t* bytes, size_t size, size_t& position,
                                                            size_t n)
{
    size_t xLength = 0;
    for (size_t i = 0; i < n; ++i)
        xLength += kXSteps[flags[i]].length;
    size_t xPos = position;
    if (xLength > size - xPos)
        return false;   // cut short in the x deltas
    size_t yPos = xPos + xLength;
    __m128i x = _mm_setzero_si128();
    __m128i y = _mm_setzero_si128();
    const __m128i onCurve = _mm_set1_epi16(kGlyfOnCurve);
    static_assert(kGlyfOnCurve == kPointOnCurve);
    size_t i = 0;
    for (; n - i >= 8 && size - yPos >= 16; i += 8) {
        const __m128i flagWords = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(flags + i)),
                                                    _mm_setzero_si128());
        x = ReadEightValues(bytes, xPos, flagWords, kGlyfXShort, kGlyfXSameOrPositive, x);
        y = ReadEightValues(bytes, yPos, flagWords, kGlyfYShort, kGlyfYSameOrPositive, y);
        const __m128i pointFlags = _mm_and_si128(flagWords, onCurve);
        auto* block = reinterpret_cast<__m128i*>(out + i);
        for (int b = 0; b < 3; ++b)
            _mm_storeu_si128(block + b, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(x, Load16(kPointScatters.x[b])),
                                                                   _mm_shuffle_epi8(y, Load16(kPointScatters.y[b]))),
                                                      _mm_shuffle_epi8(pointFlags, Load16(kPointScatters.flags[b]))));
    }
    const auto storeX = [out, flags](size_t k, int16_t v) {
        out[k].x = v;
        out[k].flags = uint16_t(flags[k] & kGlyfOnCurve);
    };
    const auto storeY = [out](size_t k, int16_t v) { out[k].y = v; };
    const uint16_t lastX = i > 0 ? uint16_t(_mm_extract_epi16(x, 7)) : 0;
    const uint16_t lastY = i > 0 ? uint16_t(_mm_extract_epi16(y, 7)) : 0;
    if (!DecodeAxis(bytes, size, xPos, flags, n, storeX, kXSteps, kGlyfXShort, kGlyfXSameOrPositive, i, lastX)
        || !DecodeAxis(bytes, size, yPos, flags, n, storeY, kYSteps, kGlyfYShort, kGlyfYSameOrPositive, i, lastY))
        return false;
    position = yPos;
    return true;
}

#endif

// Both axes of n points into out, each point's flags set to its on-curve bit alone.
// Raw pointers throughout: a byte store may alias anything, and through vectors every
// store would make the compiler reload their data pointers.
bool DecodeCoordinatesIntoPoints(CGlyphPoint* out, const uint8_t* flags, const uint8_t* bytes, size_t size,
                                 size_t& position, size_t n)
{
#if defined(KANVEL_VECTOR_GLYPH_CODER)
    if (HasByteShuffles())
        return DecodeCoordinatesEightAtATime(out, flags, bytes, size, position, n);
#endif
    static_assert(kGlyfOnCurve == kPointOnCurve);
    const auto storeX = [out, flags](size_t i, int16_t x) {
        out[i].x = x;
        out[i].flags = uint16_t(flags[i] & kGlyfOnCurve);
    };
    const auto storeY = [out](size_t i, int16_t y) { out[i].y = y; };
    return DecodeAxis(bytes, size, position, flags, n, storeX, kXSteps, kGlyfXShort, kGlyfXSameOrPositive)
           && DecodeAxis(bytes, size, position, flags, n, storeY, kYSteps, kGlyfYShort, kGlyfYSameOrPositive);
}

} // namespace

bool DecodeGlyphPointData(KvGlyphScratch& s, std::span<const uint8_t> data, size_t n)
{
    s.flags.resize(n);
    s.xCoordinates.resize(n);
    s.yCoordinates.resize(n);
    uint8_t* const flags = s.flags.data();
    int16_t* const xs = s.xCoordinates.data();
    int16_t* const ys = s.yCoordinates.data();
    const uint8_t* const bytes = data.data();
    const size_t size = data.size();
    size_t pos = 0;
    if (!DecodeGlyphFlags(flags, bytes, size, pos, n)
        || !DecodeAxis(bytes, size, pos, flags, n, [xs](size_t i, int16_t v) { xs[i] = v; }, kXSteps, kGlyfXShort,
                       kGlyfXSameOrPositive)
        || !DecodeAxis(bytes, size, pos, flags, n, [ys](size_t i, int16_t v) { ys[i] = v; }, kYSteps, kGlyfYShort,
                       kGlyfYSameOrPositive))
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

template <class Points>
void AppendComponents(GlyfDecodeContext& context, Points& points, const BinaryReader& glyf,
                      BinaryReader& glyph, int64_t offsetInGlyf, ComponentTree& tree);

// The points of one component, untransformed by the record that names it.
template <class Points>
void AppendComponentGlyph(GlyfDecodeContext& context, Points& points, const BinaryReader& glyf,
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
template <class Points>
void AppendComponents(GlyfDecodeContext& context, Points& points, const BinaryReader& glyf,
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

namespace {

template <class Points>
std::optional<int16_t> DecodeWholeGlyph(GlyfDecodeContext& context, Points& points, const BinaryReader& glyf,
                                        int64_t offsetInGlyf)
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
    if (h.numberOfContours < 0) {
        // The composite's offset, for the cycle check: its records follow its header.
        ComponentTree tree;
        AppendComponents(context, points, glyf, glyph, int64_t(glyph.pos()) - kGlyphHeaderBytes, tree);
    } else
        AppendSimpleGlyphBody(context, points, glyph);
    return xMin;
}

} // namespace

std::optional<int16_t> DecodeGlyph(GlyfDecodeContext& context, std::vector<CGlyphPoint>& points,
                                   const BinaryReader& glyf, int64_t offsetInGlyf)
{
    return DecodeWholeGlyph(context, points, glyf, offsetInGlyf);
}

std::optional<int16_t> DecodeGlyph(GlyfDecodeContext& context, ArenaPointBuffer& points, const BinaryReader& glyf,
                                   int64_t offsetInGlyf)
{
    return DecodeWholeGlyph(context, points, glyf, offsetInGlyf);
}

void ArenaPointBuffer::resize(size_t n)
{
    if (n > m_capacity) {
        const size_t capacity = std::max(n, 2 * m_capacity);
        if (m_data && m_arena.ResizeLast(m_data, m_capacity * sizeof(CGlyphPoint), capacity * sizeof(CGlyphPoint))) {
            m_capacity = capacity;
        } else {
            // Another buffer of the arena: the points so far move there, and the room
            // they had stays unused (a composite reaching past the end of a buffer).
            auto* block = static_cast<CGlyphPoint*>(m_arena.Allocate(capacity * sizeof(CGlyphPoint), alignof(CGlyphPoint)));
            if (m_size > 0)
                std::memcpy(block, m_data, m_size * sizeof(CGlyphPoint));
            m_data = block;
            m_capacity = capacity;
        }
    }
    m_size = n;
}

std::span<const CGlyphPoint> ArenaPointBuffer::Keep()
{
    GiveBackRoom(m_size);
    const std::span<const CGlyphPoint> kept(m_data, m_size);
    m_data = nullptr;
    m_size = m_capacity = 0;
    return kept;
}

void ArenaPointBuffer::GiveBackRoom(size_t keep)
{
    if (m_data)
        m_arena.ResizeLast(m_data, m_capacity * sizeof(CGlyphPoint), keep * sizeof(CGlyphPoint));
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

// What a delta of -255..255 takes, by delta + 255: the byte written (its magnitude),
// how many bytes (none for 0), and x's flag bits (the short bit, and the
// same-or-positive bit when positive; 0 has that bit alone). Fields of a byte each,
// so that each is one load.
struct SmallDelta {
    uint8_t byte;
    uint8_t length;
    uint8_t flags;
    uint8_t unused;   // four bytes an entry: the index scales in the address
};
static_assert(kGlyfYShort == kGlyfXShort << 1 && kGlyfYSameOrPositive == kGlyfXSameOrPositive << 1);
constexpr std::array<SmallDelta, 511> SmallDeltas()
{
    std::array<SmallDelta, 511> table{};
    for (int delta = -255; delta <= 255; ++delta) {
        const int magnitude = delta < 0 ? -delta : delta;
        const int flags = delta == 0 ? kGlyfXSameOrPositive : kGlyfXShort | (delta > 0 ? kGlyfXSameOrPositive : 0);
        table[size_t(delta + 255)] = {uint8_t(magnitude), uint8_t(delta != 0 ? 1 : 0), uint8_t(flags), 0};
    }
    return table;
}
constexpr std::array<SmallDelta, 511> kSmallDeltas = SmallDeltas();

// One coordinate's delta from the previous point written at to (none, one byte or
// the two of the word), and its flag bits for x (y's are the same shifted left by
// one). Most deltas of a real outline are small: they take one lookup.
inline uint32_t PutDelta(uint8_t*& to, int32_t delta)
{
    if (uint32_t(delta + 255) <= 510) [[likely]] {
        const SmallDelta& step = kSmallDeltas[size_t(delta + 255)];
        *to = step.byte;
        to += step.length;
        return step.flags;
    }
    to[0] = uint8_t(uint32_t(delta) >> 8);
    to[1] = uint8_t(delta);
    to += 2;
    return 0;
}

// The contour ends of an outline from the points its encoding pass marked (marks:
// the indices of the points flagged as a contour start or end, in order; a point
// lies outside every contour exactly when it is not marked between a start and the
// next mark). Every end-flagged point is written as an end point, so the record's
// contour count is the count of them: a start also flagged as an end is a contour
// of its own point, and the end points never outnumber the contours. Returns that
// count, or -1 when some point lies outside a complete contour (the walk of
// CountContoursWhenComplete).
int32_t ContourEndsFromMarks(std::span<const CGlyphPoint> points, const uint32_t* marks, size_t markCount,
                             uint16_t* ends)
{
    const size_t n = points.size();
    size_t count = 0;
    size_t j = 0;
    for (size_t i = 0; i < n;) {
        if (j == markCount || marks[j] != i || !points[i].IsContourStart())
            return -1;
        if (points[i].IsContourEnd())
            ends[count++] = uint16_t(i);
        if (++j == markCount)
            return -1;
        const size_t k = marks[j++];
        if (points[k].IsContourStart())
            return -1;
        ends[count++] = uint16_t(k);
        i = k + 1;
    }
    return int32_t(count);
}

// The flags of n points packed at out into runs (the repeat bit and a count behind
// the first flag of a run, at most kMaxFlagRepeat repeats per count: the next equal
// flag is written plainly and may open the next run); returns the end of what was
// written.
uint8_t* PackFlagRuns(const uint8_t* flags, size_t n, uint8_t* out)
{
    for (size_t i = 0; i < n;) {
        const uint8_t f = flags[i];
        const size_t limit = std::min(n, i + 1 + size_t(kMaxFlagRepeat));
        size_t j = i + 1;
        while (j < limit && flags[j] == f)
            ++j;
        const size_t run = j - i;
        if (run == 1) {
            *out++ = f;
        } else {
            *out++ = uint8_t(f | kGlyfRepeat);
            *out++ = uint8_t(run - 1);
        }
        i += run;
    }
    return out;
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

// Refuses the first point shifted off the 16-bit range or too far from the one
// before it, in the order the points are written; returns when there is none.
[[gnu::cold, gnu::noinline]] void CheckPointRange(std::span<const CGlyphPoint> points, int16_t dx, int16_t dy)
{
    int32_t previousX = 0;
    int32_t previousY = 0;
    for (const CGlyphPoint& p : points) {
        const int16_t x = Shifted(p.x, dx);
        const int16_t y = Shifted(p.y, dy);
        const int32_t deltaX = x - previousX;
        const int32_t deltaY = y - previousY;
        if (deltaX < std::numeric_limits<int16_t>::min() || deltaX > std::numeric_limits<int16_t>::max()
            || deltaY < std::numeric_limits<int16_t>::min() || deltaY > std::numeric_limits<int16_t>::max())
            ThrowDeltaOutOfRange(x, y);
        previousX = x;
        previousY = y;
    }
}

// A scratch array with room for at least size elements. It only grows: what lies
// past the part a glyph writes is never read, and filling it anew for every glyph
// would cost as much as the writing.
template <class T>
void GrowScratch(std::vector<T>& scratch, size_t size)
{
    if (scratch.size() < size)
        scratch.resize(size);
}

// Where one pass over an outline's points writes, and what it finds.
struct EncodedPointData {
    uint8_t* flags;    // one unpacked flag per point
    uint8_t* xEnd;     // the x deltas from here on; where they end afterwards
    uint8_t* yEnd;
    uint32_t* marks;   // the indices of the points flagged as a contour start or end
    size_t markCount = 0;
    int32_t xMin = 0;  // the box of the moved points, before any is checked
    int32_t yMin = 0;
    int32_t xMax = 0;
    int32_t yMax = 0;

    // Whether some moved point or some delta may leave the 16-bit range: only when
    // the box does, or spans more than a delta can (every point lies in the box, and
    // the first delta, from 0, is the point itself).
    bool MayLeaveTheRange() const
    {
        constexpr int32_t kLow = std::numeric_limits<int16_t>::min();
        constexpr int32_t kHigh = std::numeric_limits<int16_t>::max();
        return xMin < kLow || yMin < kLow || xMax > kHigh || yMax > kHigh || xMax - xMin > kHigh
               || yMax - yMin > kHigh;
    }
};

// The flags and deltas of the points moved by (dx, dy), and their box. Nothing is
// checked per point: a glyph is almost always far inside the range, which the box
// tells afterwards. Only a glyph moved as a vertical copy has a shift: the common
// case keeps none.
template <bool kShifted>
void EncodePoints(std::span<const CGlyphPoint> points, int32_t dx, int32_t dy, EncodedPointData& data,
                  int32_t previousX = 0, int32_t previousY = 0)
{
    int32_t xMin = std::numeric_limits<int16_t>::max();
    int32_t yMin = std::numeric_limits<int16_t>::max();
    int32_t xMax = std::numeric_limits<int16_t>::min();
    int32_t yMax = std::numeric_limits<int16_t>::min();
    // Raw pointers: every byte stored could otherwise alias the arrays' own pointers.
    const CGlyphPoint* const pts = points.data();
    uint8_t* const flagOut = data.flags;
    uint8_t* xOut = data.xEnd;
    uint8_t* yOut = data.yEnd;
    uint32_t* const markOut = data.marks;
    size_t marked = 0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const CGlyphPoint p = pts[i];
        // Every point's index is stored, and kept by counting it only when flagged:
        // no branch on the contour marks, which come every few points.
        markOut[marked] = uint32_t(i);
        marked += (p.flags & (kPointContourStart | kPointContourEnd)) != 0 ? 1 : 0;
        int32_t x = p.x;
        int32_t y = p.y;
        if constexpr (kShifted) {
            x += dx;
            y += dy;
        }
        const int32_t deltaX = x - previousX;
        const int32_t deltaY = y - previousY;
        previousX = x;
        previousY = y;
        xMin = std::min(xMin, x);
        yMin = std::min(yMin, y);
        xMax = std::max(xMax, x);
        yMax = std::max(yMax, y);
        const uint32_t xFlag = PutDelta(xOut, deltaX);
        const uint32_t yFlag = PutDelta(yOut, deltaY);
        static_assert(kPointOnCurve == kGlyfOnCurve);
        flagOut[i] = uint8_t((p.flags & kPointOnCurve) | xFlag | yFlag << 1);
    }
    data.xEnd = xOut;
    data.yEnd = yOut;
    data.markCount = marked;
    data.xMin = xMin;
    data.yMin = yMin;
    data.xMax = xMax;
    data.yMax = yMax;
}

#if defined(KANVEL_VECTOR_GLYPH_CODER)

// The same pass eight points at a time, with the 16-byte shuffles every x86-64
// processor of the last fifteen years has (SSSE3): about twice as fast, and
// byte for byte the same output. The box spans at most what a delta can (checked
// after the pass, as for the plain pass), so every delta is computed in 16 bits.

// Eight points are three blocks of eight words: x, y, flags, x, y, flags...
struct PointGathers {
    std::array<uint8_t, 16> x[3], y[3], flags[3];
};
constexpr PointGathers kPointGathers{
    {WordGather(0, {0, 3, 6}), WordGather(3, {1, 4, 7}), WordGather(6, {2, 5})},
    {WordGather(0, {1, 4, 7}), WordGather(3, {2, 5}), WordGather(5, {0, 3, 6})},
    {WordGather(0, {2, 5}), WordGather(2, {0, 3, 6}), WordGather(5, {1, 4, 7})},
};

[[gnu::target("ssse3")]] inline __m128i GatherWords(__m128i a, __m128i b, __m128i c, const std::array<uint8_t, 16> (&masks)[3])
{
    return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, Load16(masks[0])), _mm_shuffle_epi8(b, Load16(masks[1]))),
                        _mm_shuffle_epi8(c, Load16(masks[2])));
}

// Eight deltas of one coordinate written at out as PutDelta writes them; returns their
// flag bits for x, a word each.
[[gnu::target("ssse3")]] inline __m128i PutEightDeltas(__m128i delta, uint8_t*& out)
{
    const __m128i none = _mm_setzero_si128();
    const __m128i zero = _mm_cmpeq_epi16(delta, none);
    const __m128i magnitude = _mm_abs_epi16(delta);   // -32768 stays 0x8000: not one byte
    const __m128i small = _mm_andnot_si128(zero, _mm_cmpeq_epi16(_mm_and_si128(magnitude, _mm_set1_epi16(int16_t(0xFF00))), none));
    const __m128i positive = _mm_cmpgt_epi16(delta, none);
    const __m128i flags = _mm_or_si128(
        _mm_and_si128(small, _mm_set1_epi16(kGlyfXShort)),
        _mm_and_si128(_mm_or_si128(zero, _mm_and_si128(small, positive)), _mm_set1_epi16(kGlyfXSameOrPositive)));
    const __m128i word = _mm_or_si128(_mm_and_si128(small, magnitude), _mm_andnot_si128(small, delta));
    const __m128i bigEndian = _mm_shuffle_epi8(word, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
    const unsigned smallBits = unsigned(_mm_movemask_epi8(_mm_packs_epi16(small, none)));
    const unsigned wordBits = unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_or_si128(small, zero), none))) ^ 0xFFu;
    const unsigned low = (smallBits & 0x0F) | (wordBits & 0x0F) << 4;
    const unsigned high = smallBits >> 4 | (wordBits & 0xF0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bigEndian, Load16(kDeltaShuffles.pack[low])));
    out += kDeltaShuffles.length[low];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(_mm_srli_si128(bigEndian, 8), Load16(kDeltaShuffles.pack[high])));
    out += kDeltaShuffles.length[high];
    return flags;
}

// EncodePoints<false> of the points, eight at a time. The delta buffers need 16 bytes
// of room past the most the deltas can take (each group stores a whole block).
[[gnu::target("ssse3")]] void EncodePointsEightAtATime(std::span<const CGlyphPoint> points, EncodedPointData& data)
{
    const size_t n = points.size();
    const size_t whole = n & ~size_t(7);
    const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(points.data());
    uint8_t* xOut = data.xEnd;
    uint8_t* yOut = data.yEnd;
    uint32_t* const markOut = data.marks;
    size_t marked = 0;
    __m128i previousX = _mm_setzero_si128();   // the last point's coordinates in the top word
    __m128i previousY = _mm_setzero_si128();
    __m128i xMin = _mm_set1_epi16(std::numeric_limits<int16_t>::max());
    __m128i yMin = xMin;
    __m128i xMax = _mm_set1_epi16(std::numeric_limits<int16_t>::min());
    __m128i yMax = xMax;
    const __m128i contourBits = _mm_set1_epi16(int16_t(kPointContourStart | kPointContourEnd));
    const __m128i onCurve = _mm_set1_epi16(int16_t(kPointOnCurve));
    static_assert(kPointOnCurve == kGlyfOnCurve);
    for (size_t i = 0; i < whole; i += 8) {
        const uint8_t* block = bytes + i * sizeof(CGlyphPoint);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 32));
        const __m128i x = GatherWords(a, b, c, kPointGathers.x);
        const __m128i y = GatherWords(a, b, c, kPointGathers.y);
        const __m128i f = GatherWords(a, b, c, kPointGathers.flags);
        const __m128i deltaX = _mm_sub_epi16(x, _mm_alignr_epi8(x, previousX, 14));
        const __m128i deltaY = _mm_sub_epi16(y, _mm_alignr_epi8(y, previousY, 14));
        previousX = x;
        previousY = y;
        xMin = _mm_min_epi16(xMin, x);
        yMin = _mm_min_epi16(yMin, y);
        xMax = _mm_max_epi16(xMax, x);
        yMax = _mm_max_epi16(yMax, y);
        const __m128i xFlags = PutEightDeltas(deltaX, xOut);
        const __m128i yFlags = PutEightDeltas(deltaY, yOut);
        const __m128i pointFlags = _mm_or_si128(_mm_and_si128(f, onCurve), _mm_or_si128(xFlags, _mm_slli_epi16(yFlags, 1)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(data.flags + i), _mm_packus_epi16(pointFlags, pointFlags));
        const __m128i unmarked = _mm_cmpeq_epi16(_mm_and_si128(f, contourBits), _mm_setzero_si128());
        for (unsigned bits = (unsigned(_mm_movemask_epi8(_mm_packs_epi16(unmarked, unmarked))) & 0xFFu) ^ 0xFFu; bits != 0;
             bits &= bits - 1)
            markOut[marked++] = uint32_t(i + size_t(std::countr_zero(bits)));
    }
    auto lowest = [](__m128i v) {
        alignas(16) int16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
        return *std::min_element(lanes, lanes + 8);
    };
    auto highest = [](__m128i v) {
        alignas(16) int16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
        return *std::max_element(lanes, lanes + 8);
    };
    // The last few points one at a time, from where the blocks ended.
    EncodedPointData rest{data.flags + whole, xOut, yOut, markOut + marked};
    EncodePoints<false>(points.subspan(whole), 0, 0, rest,
                        whole > 0 ? int16_t(_mm_extract_epi16(previousX, 7)) : int16_t(0),
                        whole > 0 ? int16_t(_mm_extract_epi16(previousY, 7)) : int16_t(0));
    for (size_t k = 0; k < rest.markCount; ++k)
        markOut[marked + k] += uint32_t(whole);
    data.xEnd = rest.xEnd;
    data.yEnd = rest.yEnd;
    data.markCount = marked + rest.markCount;
    data.xMin = std::min<int32_t>(lowest(xMin), rest.xMin);
    data.yMin = std::min<int32_t>(lowest(yMin), rest.yMin);
    data.xMax = std::max<int32_t>(highest(xMax), rest.xMax);
    data.yMax = std::max<int32_t>(highest(yMax), rest.yMax);
}

#endif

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

namespace {

// The outcome of writing one simple glyph record.
enum class GlyphRecordResult { written, noContours, incomplete };

// One simple glyph record of complete contours written where room(most) says (room
// for most bytes, asked for once the glyph's size is bounded); its length goes into
// written and its box into box. Nothing is written, and incomplete returned, when
// some point lies outside a complete contour; noContours for an outline without
// points.
//
// One pass over the points: each is moved, measured into the box, and gets its flag
// and its two deltas, each coordinate's deltas into a buffer of its own, as the
// format stores all x before all y, and the contour marks are noted. The buffers are
// sized for the worst case, one flag byte and two two-byte deltas per point. A value
// off the format's range is only noted in the pass: the point it belongs to is
// looked for afterwards, for the message. The record is then laid out at its place
// with plain stores, the flags packed into runs straight into it.
template <class Room>
GlyphRecordResult WriteSimpleGlyphRecord(std::span<const CGlyphPoint> points, std::span<const uint8_t> instructions,
                                         int16_t dx, int16_t dy, Room&& room, GlyphBox& box, size_t& written,
                                         SimpleGlyphSummary* summary)
{
    // Scratch arrays kept between glyphs: a save encodes thousands of them.
    thread_local std::vector<uint8_t> flags;
    thread_local std::vector<uint8_t> xBytes;
    thread_local std::vector<uint8_t> yBytes;
    thread_local std::vector<uint32_t> marks;
    thread_local std::vector<uint16_t> ends;   // (one beyond 65535 points refuses below)
    const size_t n = points.size();
    GrowScratch(flags, n);
    // 16 bytes of room past the most the deltas take, for the blocks the vector pass stores.
    GrowScratch(xBytes, 2 * n + 16);
    GrowScratch(yBytes, 2 * n + 16);
    GrowScratch(marks, n);
    GrowScratch(ends, n);
    EncodedPointData data{flags.data(), xBytes.data(), yBytes.data(), marks.data()};
    if (dx != 0 || dy != 0)
        EncodePoints<true>(points, dx, dy, data);
#if defined(KANVEL_VECTOR_GLYPH_CODER)
    else if (HasByteShuffles())
        EncodePointsEightAtATime(points, data);
#endif
    else
        EncodePoints<false>(points, 0, 0, data);
    const int32_t contours = ContourEndsFromMarks(points, marks.data(), data.markCount, ends.data());
    if (contours < 0)
        return GlyphRecordResult::incomplete;
    if (contours == 0)
        return GlyphRecordResult::noContours;
    if (n > kMaxGlyphPoints || contours > std::numeric_limits<int16_t>::max())
        throw InvalidArgumentException(QStringLiteral("点の数 %1（輪郭 %2）が 65535 点・32767 輪郭を超えています。")
                                           .arg(n)
                                           .arg(contours));
    if (instructions.size() > 0xFFFF)
        throw InvalidArgumentException(
            QStringLiteral("命令が %1 バイトあり、65535 バイトを超えています。").arg(instructions.size()));
    if (data.MayLeaveTheRange()) [[unlikely]]
        CheckPointRange(points, dx, dy);
    box = {int16_t(data.xMin), int16_t(data.yMin), int16_t(data.xMax), int16_t(data.yMax)};

    const size_t endCount = size_t(contours);
    const size_t xLength = size_t(data.xEnd - xBytes.data());
    const size_t yLength = size_t(data.yEnd - yBytes.data());
    // Packed flags take at most one byte per point.
    const size_t most = 10 + 2 * endCount + 2 + instructions.size() + n + xLength + yLength + 3;
    uint8_t* const begin = room(most);
    uint8_t* to = begin;
    auto put16 = [&to](uint16_t v) {
        to[0] = uint8_t(v >> 8);
        to[1] = uint8_t(v);
        to += 2;
    };
    auto putBytes = [&to](const uint8_t* from, size_t length) {
        if (length > 0)
            std::memcpy(to, from, length);
        to += length;
    };
    put16(uint16_t(contours));
    put16(uint16_t(box.xMin));
    put16(uint16_t(box.yMin));
    put16(uint16_t(box.xMax));
    put16(uint16_t(box.yMax));
    for (size_t i = 0; i < endCount; ++i)
        put16(ends[i]);
    put16(uint16_t(instructions.size()));
    putBytes(instructions.data(), instructions.size());
    to = PackFlagRuns(flags.data(), n, to);
    putBytes(xBytes.data(), xLength);
    putBytes(yBytes.data(), yLength);
    while ((to - begin) % 4 != 0)   // padded to a multiple of 4
        *to++ = 0;
    written = size_t(to - begin);
    if (summary)
        *summary = {int16_t(contours), box.xMin, box.yMin, box.xMax, box.yMax, ends[endCount - 1],
                    uint16_t(instructions.size())};
    return GlyphRecordResult::written;
}

// WriteSimpleGlyphRecord of an outline's complete contours: an outline of complete
// contours only, as almost every one is, is encoded as it is; the points of any
// other lying outside a complete contour go, in a copy. Returns the box; written
// is 0 when the outline has no complete contour.
template <class Room>
GlyphBox WriteCompleteContours(std::span<const CGlyphPoint> outline, std::span<const uint8_t> instructions,
                               int16_t dx, int16_t dy, Room&& room, size_t& written, SimpleGlyphSummary* summary)
{
    GlyphBox box;
    written = 0;
    if (WriteSimpleGlyphRecord(outline, instructions, dx, dy, room, box, written, summary)
        != GlyphRecordResult::incomplete)
        return box;
    thread_local std::vector<CGlyphPoint> trimmed;
    trimmed.assign(outline.begin(), outline.end());
    ClearOutsideContourMarks(trimmed);
    MarkPointsOutsideContours(trimmed);
    std::erase_if(trimmed, [](const CGlyphPoint& p) { return (p.flags & kPointIncomplete) != 0; });
    // What is left is complete contours: the second walk finds nothing to trim.
    GlyphBox trimmedBox;
    if (WriteSimpleGlyphRecord(trimmed, instructions, dx, dy, room, trimmedBox, written, summary)
        != GlyphRecordResult::written)
        written = 0;
    return written != 0 ? trimmedBox : GlyphBox{};
}

} // namespace

// The refusals' messages say to the user what of the outline the format cannot hold;
// a save shows them after the glyph it names ("グリフ 12 の" ...).
GlyphBox AppendSimpleGlyph(BinaryWriter& out, std::span<const CGlyphPoint> outline,
                           std::span<const uint8_t> instructions, int16_t dx, int16_t dy,
                           SimpleGlyphSummary* summary)
{
    // Laid out in a scratch buffer and handed to out in one piece: byte by byte
    // through the writer, each field would grow its array.
    thread_local std::vector<uint8_t> record;
    size_t written = 0;
    const GlyphBox box = WriteCompleteContours(
        outline, instructions, dx, dy,
        [](size_t most) {
            GrowScratch(record, most);
            return record.data();
        },
        written, summary);
    if (written > 0)
        out.bytes(std::span<const uint8_t>(record.data(), written));
    return box;
}

GlyphBox AppendSimpleGlyph(LargeByteAppender& out, std::span<const CGlyphPoint> outline,
                           std::span<const uint8_t> instructions, int16_t dx, int16_t dy,
                           SimpleGlyphSummary* summary)
{
    size_t written = 0;
    const GlyphBox box = WriteCompleteContours(
        outline, instructions, dx, dy, [&out](size_t most) { return out.Room(most); }, written, summary);
    out.Grow(written);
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
