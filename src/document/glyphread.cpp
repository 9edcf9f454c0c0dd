// The document's read side of glyf: loca offsets, the decoding of simple and
// composite glyphs into the editor's contours, and the marks of points outside
// complete contours before an outline is written.
//
// Every read stays inside the glyf table. A damaged glyph never throws: it reads as
// far as its bytes are sound and yields fewer points or none. As the program's
// big-endian reads do, a 16-bit item cut short by the end of the data shows the read
// error, and byte reads at the end are silently short.

#include "platform/checkedarray.h"
#include "document/kanveldoc.h"
#include "fontfile/fontmessages.h"
#include "platform/host.h"
#include "platform/numbers.h"

#include <algorithm>
#include <optional>

namespace {

QString BadIndexToLocFormatMessage()
{
    return QStringLiteral("'head'テーブルの'indexToLocFormat'が不適当です");
}

bool IsKnownLocaFormat(int16_t indexToLocFormat)
{
    return indexToLocFormat == 0 || indexToLocFormat == 1;
}

// glyf of the file; nothing when the font has none or it does not lie in the file.
std::optional<BinaryReader> GlyfTable(const CKanvelDoc& doc, const BinaryReader& file)
{
    if (!doc.HasTable(kSlotGlyf))
        return std::nullopt;
    const sfnt_TableRecord& record = doc.TableRecord(kSlotGlyf);
    if (!record.IsInside(file.size()))
        return std::nullopt;
    return file.slice(record.offset, record.length, QStringLiteral("glyf"));
}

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

// The glyph header at offsetInGlyf into the document's record of the glyph read last
// (its end points emptied). False when the offset lies outside glyf or the header is
// cut short.
bool ReadGlyphHeader(CKanvelDoc& doc, BinaryReader& glyph, int64_t offsetInGlyf)
{
    if (offsetInGlyf < 0 || uint64_t(offsetInGlyf) > glyph.size())
        return false;
    glyph.seek(size_t(offsetInGlyf));
    KvGlyphHeader& h = doc.m_lastGlyphHeader;
    h.endPtsOfContours.clear();
    return ReadI16(glyph, h.numberOfContours) && ReadI16(glyph, h.xMin) && ReadI16(glyph, h.yMin)
           && ReadI16(glyph, h.xMax) && ReadI16(glyph, h.yMax);
}

// Decodes the flags and coordinates of n points from data, which holds at most the
// five bytes per point they can take. False when they do not fit in data.
bool DecodeGlyphPointData(KvGlyphScratch& s, std::span<const uint8_t> data, size_t n)
{
    s.flags.resize(n);
    s.xCoordinates.resize(n);
    s.yCoordinates.resize(n);
    const size_t size = data.size();
    size_t pos = 0;

    for (size_t i = 0; i < n;) {
        if (pos >= size)
            return false;
        const uint8_t flag = data[pos++];
        s.flags[i++] = flag;
        if (flag & kGlyfRepeat) {
            if (pos >= size)
                return false;
            // The count may reach past the last point; the run stops there.
            const size_t run = std::min<size_t>(data[pos++], n - i);
            std::fill_n(s.flags.begin() + ptrdiff_t(i), run, flag);
            i += run;
        }
    }

    auto decodeAxis = [&](std::vector<int16_t>& out, uint8_t shortBit, uint8_t sameOrPositiveBit) {
        uint16_t value = 0;   // deltas add up modulo 2^16
        for (size_t i = 0; i < n; ++i) {
            const uint8_t flag = s.flags[i];
            if (flag & shortBit) {
                if (pos >= size)
                    return false;
                const uint16_t delta = data[pos++];
                value = (flag & sameOrPositiveBit) ? uint16_t(value + delta) : uint16_t(value - delta);
            } else if (!(flag & sameOrPositiveBit)) {
                if (size - pos < 2)
                    return false;
                value = uint16_t(value + uint16_t(data[pos] << 8 | data[pos + 1]));
                pos += 2;
            }
            out[i] = int16_t(value);
        }
        return true;
    };
    if (!decodeAxis(s.xCoordinates, kGlyfXShort, kGlyfXSameOrPositive)
        || !decodeAxis(s.yCoordinates, kGlyfYShort, kGlyfYSameOrPositive))
        return false;
    s.pointDataBytes = uint32_t(pos);
    return true;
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

// Appends the contour first..last with the editor's flags. Contours of one or two
// points are dropped. A contour whose first point is off-curve gets an on-curve start
// point inserted before it, midway between its last and its first point.
void BuildContourPoints(std::vector<CGlyphPoint>& points, const KvGlyphScratch& s, size_t first, size_t last)
{
    if (last < first + 2)
        return;
    const auto onCurve = [&](size_t i) { return (s.flags[i] & kGlyfOnCurve) ? kPointOnCurve : uint16_t(0); };
    if (onCurve(first)) {
        points.emplace_back(s.xCoordinates[first], s.yCoordinates[first], uint16_t(kPointContourStart | kPointOnCurve));
    } else {
        const int16_t mx = kvnum::RoundToInt16((double(s.xCoordinates[last]) + double(s.xCoordinates[first])) * 0.5);
        const int16_t my = kvnum::RoundToInt16((double(s.yCoordinates[last]) + double(s.yCoordinates[first])) * 0.5);
        points.emplace_back(mx, my, uint16_t(kPointContourStart | kPointOnCurve));
        points.emplace_back(s.xCoordinates[first], s.yCoordinates[first], uint16_t(0));
    }
    for (size_t i = first + 1; i < last; ++i)
        points.emplace_back(s.xCoordinates[i], s.yCoordinates[i], onCurve(i));
    points.emplace_back(s.xCoordinates[last], s.yCoordinates[last], uint16_t(kPointContourEnd | onCurve(last)));
}

// The body of a simple glyph whose header has just been read (glyph stands behind it).
void AppendSimpleGlyphBody(CKanvelDoc& doc, std::vector<CGlyphPoint>& points, BinaryReader& glyph)
{
    KvGlyphHeader& h = doc.m_lastGlyphHeader;
    KvGlyphScratch& s = doc.m_glyphScratch;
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
    // The file check sees a glyph as stored and stops at end points that go back.
    if (doc.m_bFileCheckRunning && !ascending)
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

    points.reserve(points.size() + n + contours);
    size_t first = 0;
    for (const uint16_t end : h.endPtsOfContours) {
        const size_t last = end;
        if (last + 1 > first) {   // equal end points give an empty contour
            if (!doc.m_bKeepContourStarts)
                RotateToOnCurveStart(s, first, last);
            BuildContourPoints(points, s, first, last);
        }
        first = last + 1;
    }
}

void AppendComponentGlyph(CKanvelDoc& doc, std::vector<CGlyphPoint>& points, const BinaryReader& glyf,
                          uint16_t glyphIndex)
{
    if (!doc.m_bIsFont)
        return;
    if (!IsKnownLocaFormat(doc.m_head.indexToLocFormat)) {
        CurrentHost().MessageBox(BadIndexToLocFormatMessage());
        return;
    }
    // An index past the font's glyphs is skipped, and so is a glyph without data (a
    // space, say): its offset is where the next glyph's data begins.
    if (glyphIndex >= doc.m_maxp.numGlyphs)
        return;
    const int64_t offset = doc.GetGlyphOffset(glyphIndex);
    if (offset == doc.GetNextGlyphOffset(glyphIndex))
        return;
    BinaryReader glyph = glyf;
    if (!ReadGlyphHeader(doc, glyph, offset))
        return;
    // A component that is itself composite contributes nothing, so components never
    // nest and a glyph that names itself cannot recurse.
    AppendSimpleGlyphBody(doc, points, glyph);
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

void AppendCompositeGlyph(CKanvelDoc& doc, std::vector<CGlyphPoint>& points, const BinaryReader& glyf,
                          BinaryReader& glyph)
{
    // Reading the components replaces the record of the glyph read last; the
    // composite's own header is what callers see afterwards.
    const KvGlyphHeader compositeHeader = doc.m_lastGlyphHeader;
    uint16_t flags = 0;
    bool complete = false;
    for (;;) {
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
        AppendComponentGlyph(doc, points, glyf, glyphIndex);
        if (points.size() > kMaxGlyphPoints) {
            points.resize(first);
            break;
        }
        for (size_t i = first; i < points.size(); ++i) {
            CGlyphPoint& p = points[i];
            t.Apply(p);
            p.x = kvnum::LowInt16(int32_t(p.x) + dx);
            p.y = kvnum::LowInt16(int32_t(p.y) + dy);
        }
        if (!(flags & kComponentMoreComponents)) {
            complete = true;
            break;
        }
    }
    if (complete && (flags & kComponentHaveInstructions)) {
        uint16_t length = 0;
        if (ReadU16(glyph, length))
            glyph.skip(std::min<size_t>(length, glyph.remaining()));
        doc.m_bCompositeWithInstructions = 1;
    }
    doc.m_lastGlyphHeader = compositeHeader;
}

// Reads the glyph at offsetInGlyf into points (emptied first). Returns the header's
// xMin when the glyph has contours or components (the outline then still has to be
// placed at its side bearing); nothing for a glyph without them or that cannot be read.
std::optional<int16_t> ReadGlyphAt(CKanvelDoc& doc, std::vector<CGlyphPoint>& points, const BinaryReader& file,
                                   int64_t offsetInGlyf)
{
    points.clear();
    const std::optional<BinaryReader> glyf = GlyfTable(doc, file);
    if (!glyf)
        return std::nullopt;
    BinaryReader glyph = *glyf;
    if (!ReadGlyphHeader(doc, glyph, offsetInGlyf))
        return std::nullopt;
    const KvGlyphHeader& h = doc.m_lastGlyphHeader;
    if (h.numberOfContours == 0) {
        doc.m_glyphScratch.instructions.clear();
        return std::nullopt;
    }
    const int16_t xMin = h.xMin;
    if (h.numberOfContours < 0)
        AppendCompositeGlyph(doc, points, *glyf, glyph);
    else
        AppendSimpleGlyphBody(doc, points, glyph);
    return xMin;
}

void ShiftX(std::vector<CGlyphPoint>& points, int32_t delta)
{
    if (delta == 0)
        return;
    for (CGlyphPoint& p : points)
        p.x = kvnum::LowInt16(int32_t(p.x) + delta);
}

} // namespace

// ---------------------------------------------------------------------------
// loca

int64_t CKanvelDoc::GetGlyphOffset(uint16_t glyphIndex) const
{
    if (glyphIndex == kNoGlyph || !IsKnownLocaFormat(m_head.indexToLocFormat)
        || glyphIndex >= m_loca.offsets.size())
        return 0;
    const int64_t entry = m_loca.offsets[glyphIndex];
    return m_head.indexToLocFormat == 0 ? 2 * entry : entry;
}

int64_t CKanvelDoc::GetNextGlyphOffset(uint16_t glyphIndex) const
{
    if (glyphIndex == kNoGlyph)
        return 0;
    if (glyphIndex >= m_maxp.numGlyphs)
        return -1;
    const size_t next = size_t(glyphIndex) + 1;
    if (!IsKnownLocaFormat(m_head.indexToLocFormat) || next >= m_loca.offsets.size())
        return 0;
    const int64_t entry = m_loca.offsets[next];
    return m_head.indexToLocFormat == 0 ? 2 * entry : entry;
}

int64_t CKanvelDoc::GetGlyphOffsetOfCode(uint32_t code, uint32_t variationSelector, int32_t codeType,
                                         bool vertical) const
{
    return GetGlyphOffset(FindGlyphIndex(code, variationSelector, codeType, vertical));
}

int64_t CKanvelDoc::GetNextGlyphOffsetOfCode(uint32_t code, uint32_t variationSelector, int32_t codeType,
                                             bool vertical) const
{
    return GetNextGlyphOffset(FindGlyphIndex(code, variationSelector, codeType, vertical));
}

// ---------------------------------------------------------------------------
// Reading glyphs

void CKanvelDoc::ReadGlyph(std::vector<CGlyphPoint>& points, uint32_t code, uint32_t variationSelector,
                           int32_t codeType, bool vertical, const BinaryReader& file, int64_t offsetInGlyf)
{
    if (offsetInGlyf == 0)
        offsetInGlyf = GetGlyphOffsetOfCode(code, variationSelector, codeType, vertical);
    if (const std::optional<int16_t> xMin = ReadGlyphAt(*this, points, file, offsetInGlyf))
        AlignGlyphToLeftSideBearing(points, *xMin, code, variationSelector, codeType, vertical);
}

void CKanvelDoc::ReadGlyphOfIndex(std::vector<CGlyphPoint>& points, uint16_t glyphIndex, const BinaryReader& file)
{
    points.clear();
    if (glyphIndex >= m_maxp.numGlyphs)
        return;
    const int64_t offset = GetGlyphOffset(glyphIndex);
    if (offset == GetNextGlyphOffset(glyphIndex))
        return;
    if (const std::optional<int16_t> xMin = ReadGlyphAt(*this, points, file, offset))
        ShiftX(points, int32_t(GetLeftSideBearing(glyphIndex)) - *xMin);
}

void CKanvelDoc::ReadSimpleGlyph(std::vector<CGlyphPoint>& points, const BinaryReader& file, int64_t offsetInGlyf)
{
    const std::optional<BinaryReader> glyf = GlyfTable(*this, file);
    if (!glyf)
        return;
    BinaryReader glyph = *glyf;
    if (ReadGlyphHeader(*this, glyph, offsetInGlyf))
        AppendSimpleGlyphBody(*this, points, glyph);
}

void CKanvelDoc::SetCompositeGlyphData(std::vector<CGlyphPoint>& points, const BinaryReader& file, BinaryReader& glyph)
{
    if (const std::optional<BinaryReader> glyf = GlyfTable(*this, file))
        AppendCompositeGlyph(*this, points, *glyf, glyph);
}

void CKanvelDoc::ReadComponentGlyph(std::vector<CGlyphPoint>& points, const BinaryReader& file, uint16_t glyphIndex)
{
    if (const std::optional<BinaryReader> glyf = GlyfTable(*this, file))
        AppendComponentGlyph(*this, points, *glyf, glyphIndex);
}

void CKanvelDoc::AlignGlyphToLeftSideBearing(std::vector<CGlyphPoint>& points, int16_t xMin, uint32_t code,
                                             uint32_t variationSelector, int32_t codeType, bool vertical) const
{
    const uint16_t glyph = FindGlyphIndex(code, variationSelector, codeType, vertical);
    if (glyph == kNoGlyph || glyph >= m_maxp.numGlyphs)
        return;
    ShiftX(points, int32_t(GetLeftSideBearing(glyph)) - xMin);
}

int16_t CKanvelDoc::GetLeftSideBearingOfCode(uint32_t code, uint32_t variationSelector, int32_t codeType,
                                             bool vertical) const
{
    const uint16_t glyph = FindGlyphIndex(code, variationSelector, codeType, vertical);
    if (glyph == kNoGlyph || glyph >= m_maxp.numGlyphs)
        return 0;
    return GetLeftSideBearing(glyph);
}

// ---------------------------------------------------------------------------
// Points outside complete contours

void CKanvelDoc::MarkPointsOutsideContours(int32_t viewIndex)
{
    ::MarkPointsOutsideContours(At(m_arrViewData, viewIndex).m_charData.m_arrPoints);
}

void CKanvelDoc::ClearOutsideContourMarks(int32_t viewIndex)
{
    ::ClearOutsideContourMarks(At(m_arrViewData, viewIndex).m_charData.m_arrPoints);
}

int32_t CKanvelDoc::CountOutputContours(int32_t viewIndex) const
{
    return ::CountOutputContours(At(m_arrViewData, viewIndex).m_charData.m_arrPoints);
}

bool CKanvelDoc::GetViewOutlineBounds(int32_t viewIndex, int16_t& xMin, int16_t& yMin, int16_t& xMax,
                                      int16_t& yMax) const
{
    return GetOutlineBounds(At(m_arrViewData, viewIndex).m_charData.m_arrPoints, xMin, yMin, xMax, yMax);
}
