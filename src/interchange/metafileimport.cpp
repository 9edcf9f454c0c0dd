/*
 * Turns the bytes of an EMF or WMF drawing into glyph contours. ReadMetafileRecords recognises the
 * format and reduces both to one list of MetaRecord; EnhMetaRecordToPoints then plays the records
 * in order into one flagged point list, where a contour left open by one record can be continued
 * by the next. EmfToGlyphContours drops repeated contours, scales the rest to the font's height,
 * converts cubics to quadratics, makes the contour marks consistent and appends the result.
 * Failures come back as false plus a MetafileRefusal, and the caller's points change only on
 * success.
 */
#include "interchange/metafileimport.h"

#include "interchange/cubicsplit.h"
#include "interchange/svgimport.h"

#include "document/kanveldoc.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"
#include "platform/host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// Compared with a U32 read, which takes the low byte first, so the file holds the bytes 20 45 4D
// 46.
constexpr uint32_t kEmfSignature = 0x464D4520;   // " EMF"
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
// Nine 16-bit words, the header length that IsWmfHeader insists on.
constexpr size_t kWmfHeaderSize = 18;
// Points one record may hold: far above any real drawing, and it bounds what a
// damaged count can make the reader reserve.
constexpr uint64_t kMaxRecordPoints = 1u << 24;

// Bounds-checked little-endian reads over one span of bytes.
class Bytes {
public:
    // Holds a pointer and no copy: the buffer must outlive this object and every Sub made from it.
    Bytes(const char* data, size_t size) : m_data(reinterpret_cast<const uint8_t*>(data)), m_size(size) {}
    size_t size() const { return m_size; }
    // The count is compared with what is left behind offset, so a huge count cannot wrap as offset
    // + count could. With 10 bytes, Has(8, 2) is true and Has(8, 3) is false.
    bool Has(size_t offset, size_t count) const { return offset <= m_size && count <= m_size - offset; }
    // The reads check nothing themselves; callers ask Has for the range first.
    uint16_t U16(size_t o) const { return uint16_t(m_data[o] | (m_data[o + 1] << 8)); }
    int16_t I16(size_t o) const { return int16_t(U16(o)); }
    uint32_t U32(size_t o) const { return uint32_t(U16(o)) | (uint32_t(U16(o + 2)) << 16); }
    int32_t I32(size_t o) const { return int32_t(U32(o)); }
    // Offsets in the result start again at 0, so a record can be read by its own layout. The range
    // must have passed Has.
    Bytes Sub(size_t offset, size_t count) const
    {
        return Bytes(reinterpret_cast<const char*>(m_data + offset), count);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// ReadPoints widens coordinates of both sizes to int32_t, so the stored width no longer matters
// afterwards and the player needs only one case for each shape.
uint32_t SixteenBitTwin(uint32_t type)
{
    switch (type) {
    case kEmrPolyBezier: return kEmrPolyBezier16;
    case kEmrPolygon: return kEmrPolygon16;
    case kEmrPolyline: return kEmrPolyline16;
    case kEmrPolyBezierTo: return kEmrPolyBezierTo16;
    case kEmrPolylineTo: return kEmrPolylineTo16;
    case kEmrPolyPolyline: return kEmrPolyPolyline16;
    case kEmrPolyPolygon: return kEmrPolyPolygon16;
    default: return type;
    }
}

// Reads count points of 16 or 32 bits each coordinate from offset.
bool ReadPoints(const Bytes& r, size_t offset, uint64_t count, bool wide, std::vector<int32_t>& xy)
{
    // Both readers pass a count that fits in 32 bits, so this product cannot overflow 64. The
    // limit and the range are tested before reserve, which keeps a damaged count from allocating
    // memory.
    const uint64_t bytes = count * (wide ? 8u : 4u);
    if (count > kMaxRecordPoints || !r.Has(offset, size_t(bytes)))
        return false;
    xy.reserve(size_t(count) * 2);
    for (uint64_t i = 0; i < count; ++i) {
        const size_t o = offset + size_t(i) * (wide ? 8 : 4);
        xy.push_back(wide ? r.I32(o) : r.I16(o));
        xy.push_back(wide ? r.I32(o + 4) : r.I16(o + 2));
    }
    return true;
}

// One EMF record (r spans the record). False when it is damaged.
bool ReadEmfRecord(uint32_t type, const Bytes& r, std::vector<MetaRecord>& out)
{
    // Offsets below count from the start of the record, whose type and size fill the first 8
    // bytes.
    MetaRecord rec;
    rec.type = SixteenBitTwin(type);
    switch (type) {
    // These carry no coordinates but are kept, because the player ends the open contour on them.
    case kEmrEof:
    case kEmrBeginPath:
    case kEmrEndPath:
        break;
    case kEmrMoveToEx:
    case kEmrLineTo:
        if (!r.Has(8, 8))
            return false;
        rec.xy = {r.I32(8), r.I32(12)};
        break;
    case kEmrRectangle:
    case kEmrEllipse:
        if (!r.Has(8, 16))
            return false;
        rec.xy = {r.I32(8), r.I32(12), r.I32(16), r.I32(20)};
        break;
    case kEmrPolyBezier:
    case kEmrPolygon:
    case kEmrPolyline:
    case kEmrPolyBezierTo:
    case kEmrPolylineTo:
    case kEmrPolyBezier16:
    case kEmrPolygon16:
    case kEmrPolyline16:
    case kEmrPolyBezierTo16:
    case kEmrPolylineTo16: {
        // The count stands at 24, behind the type, the size and 16 bytes of bounds; the points
        // follow at 28.
        if (!r.Has(24, 4))
            return false;
        // Tests the type as read, not rec.type, which is already the 16-bit twin. It relies on the
        // 32-bit types being numbered below kEmrPolyBezier16.
        const bool wide = type < kEmrPolyBezier16;
        if (!ReadPoints(r, 28, r.U32(24), wide, rec.xy))
            return false;
        break;
    }
    case kEmrPolyPolyline:
    case kEmrPolyPolygon:
    case kEmrPolyPolyline16:
    case kEmrPolyPolygon16: {
        if (!r.Has(24, 8))
            return false;
        const bool wide = type < kEmrPolyBezier16;
        // The number of parts comes first, then the total of points, one 32-bit count for each
        // part, and the points of all parts in a row. With 2 parts the counts lie at 32 and 36 and
        // the points begin at 40.
        const uint64_t parts = r.U32(24);
        const uint64_t total = r.U32(28);
        if (parts > kMaxRecordPoints || !r.Has(32, size_t(parts * 4)))
            return false;
        // The player walks xy by these counts without a check of its own, so their sum has to
        // equal the number of points read. In 64 bits the sum cannot wrap round to a matching
        // total.
        uint64_t sum = 0;
        for (uint64_t i = 0; i < parts; ++i) {
            rec.counts.push_back(r.U32(32 + size_t(i) * 4));
            sum += rec.counts.back();
        }
        if (sum != total || !ReadPoints(r, 32 + size_t(parts) * 4, total, wide, rec.xy))
            return false;
        break;
    }
    // The file's header record also ends up here: ReadEmf walks over it like any other, and it
    // adds nothing to the list.
    default:
        return true;   // not drawn
    }
    out.push_back(std::move(rec));
    return true;
}

std::optional<std::vector<MetaRecord>> ReadEmf(const Bytes& b)
{
    std::vector<MetaRecord> records;
    size_t offset = 0;
    while (offset < b.size()) {
        if (!b.Has(offset, 8))
            return std::nullopt;
        const uint32_t type = b.U32(offset);
        const uint32_t size = b.U32(offset + 4);
        // A size below 8 would not even cover the two fields just read, and a size of 0 would hold
        // the loop on the same record forever.
        if (size < 8 || size % 4 != 0 || !b.Has(offset, size))
            return std::nullopt;
        if (!ReadEmfRecord(type, b.Sub(offset, size), records))
            return std::nullopt;
        offset += size;
        // Bytes behind the end record are ignored. A file whose records stop exactly at its end
        // without one is accepted too.
        if (type == kEmrEof)
            break;
    }
    return records;
}

// WMF record functions read.
constexpr uint16_t kMetaEof = 0x0000;
constexpr uint16_t kMetaLineTo = 0x0213;
constexpr uint16_t kMetaMoveTo = 0x0214;
constexpr uint16_t kMetaEllipse = 0x0418;
constexpr uint16_t kMetaRectangle = 0x041B;
constexpr uint16_t kMetaPolygon = 0x0324;
constexpr uint16_t kMetaPolyline = 0x0325;
constexpr uint16_t kMetaPolyPolygon = 0x0538;

bool IsWmfHeader(const Bytes& b)
{
    if (!b.Has(0, kWmfHeaderSize))
        return false;
    const uint16_t type = b.U16(0), headerWords = b.U16(2), version = b.U16(4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

std::optional<std::vector<MetaRecord>> ReadWmf(const Bytes& b)
{
    std::vector<MetaRecord> records;
    size_t offset = kWmfHeaderSize;
    while (offset < b.size()) {
        if (!b.Has(offset, 6))
            return std::nullopt;
        // WMF sizes count 16-bit words, and the smallest record has 3: two for the size, one for
        // the function. Kept in 64 bits so that doubling cannot wrap.
        const uint64_t words = b.U32(offset);
        const uint16_t function = b.U16(offset + 4);
        if (words < 3 || !b.Has(offset, size_t(words * 2)))
            return std::nullopt;
        const Bytes r = b.Sub(offset, size_t(words * 2));
        // Advanced before the switch, because its default branch jumps straight to the next turn
        // of the loop.
        offset += size_t(words * 2);
        if (function == kMetaEof)
            break;
        MetaRecord rec;
        switch (function) {
        case kMetaMoveTo:
        case kMetaLineTo:
            if (!r.Has(6, 4))
                return std::nullopt;
            rec.type = function == kMetaMoveTo ? kEmrMoveToEx : kEmrLineTo;
            // WMF stores y before x, so the two are swapped into the order the player expects.
            rec.xy = {r.I16(8), r.I16(6)};
            break;
        case kMetaRectangle:
        case kMetaEllipse:
            if (!r.Has(6, 8))
                return std::nullopt;
            rec.type = function == kMetaRectangle ? kEmrRectangle : kEmrEllipse;
            rec.xy = {r.I16(12), r.I16(10), r.I16(8), r.I16(6)};   // stored bottom, right, top, left
            break;
        case kMetaPolygon:
        case kMetaPolyline:
            if (!r.Has(6, 2))
                return std::nullopt;
            rec.type = function == kMetaPolygon ? kEmrPolygon16 : kEmrPolyline16;
            if (!ReadPoints(r, 8, r.U16(6), false, rec.xy))
                return std::nullopt;
            break;
        case kMetaPolyPolygon: {
            if (!r.Has(6, 2))
                return std::nullopt;
            // No total is stored here as it is in EMF: it is summed from the 16-bit counts, and
            // ReadPoints checks it against the length of the record.
            const size_t parts = r.U16(6);
            if (!r.Has(8, parts * 2))
                return std::nullopt;
            uint64_t total = 0;
            for (size_t i = 0; i < parts; ++i) {
                rec.counts.push_back(r.U16(8 + i * 2));
                total += rec.counts.back();
            }
            rec.type = kEmrPolyPolygon16;
            if (!ReadPoints(r, 8 + parts * 2, total, false, rec.xy))
                return std::nullopt;
            break;
        }
        default:
            continue;
        }
        records.push_back(std::move(rec));
    }
    // Added whether or not the file had an end record, so that the player closes the last contour.
    records.push_back(MetaRecord{kEmrEof, {}, {}});
    return records;
}

bool Same(const MetaPoint& p, int32_t x, int32_t y)
{
    return p.x == x && p.y == y;
}

} // namespace

// No value means that the bytes are no readable metafile. An EMF with nothing but undrawn records
// still gives a list, an empty one, which EmfToGlyphContours refuses as NothingDrawn.
std::optional<std::vector<MetaRecord>> ReadMetafileRecords(const QByteArray& bytes)
{
    const Bytes b(bytes.constData(), size_t(bytes.size()));
    if (b.Has(0, 44) && b.U32(0) == kEmrHeader && b.U32(40) == kEmfSignature)
        return ReadEmf(b);
    if (IsWmfHeader(b))
        return ReadWmf(b);
    if (b.Has(0, kPlaceableHeaderSize) && b.U32(0) == kPlaceableKey) {
        // The extent is the bounding box over units-per-inch: without a unit the
        // drawing has no size, and the file is taken for no metafile.
        if (b.U16(14) == 0)
            return std::nullopt;
        // The placeable header stands in front of an ordinary WMF header, so the rest is checked
        // and read as a file of its own, with offsets from 0.
        const Bytes rest = b.Sub(kPlaceableHeaderSize, b.size() - kPlaceableHeaderSize);
        if (!IsWmfHeader(rest))
            return std::nullopt;
        return ReadWmf(rest);
    }
    return std::nullopt;
}

// work and start carry the state from record to record; start is the index of the latest contour's
// first point. Coordinates are indexed unchecked, so a record must hold as many as its type needs,
// as both readers ensure. Among the flag values, 0x0101 opens a contour on the curve, 0x0001 is a
// further on-curve point, 0 is a control point and 0x0200 marks the end.
void EnhMetaRecordToPoints(const MetaRecord& record, std::vector<MetaPoint>& work, size_t& start)
{
    // Closing only marks the last point. The edge back to the start is implied, and no point is
    // added for it.
    auto closeContour = [&]() {
        if (!work.empty())
            work.back().flags |= kPointContourEnd;
    };
    auto newDue = [&]() { return work.empty() || (work.back().flags & kPointContourEnd); };
    auto isStart = [&](int32_t x, int32_t y) { return start < work.size() && Same(work[start], x, y); };
    auto add = [&](int32_t x, int32_t y, uint16_t flags) {
        if (flags & kPointContourStart)
            start = work.size();
        work.push_back({x, y, flags});
    };
    const std::vector<int32_t>& xy = record.xy;
    const size_t n = xy.size() / 2;
    auto X = [&](size_t i) { return xy[2 * i]; };
    auto Y = [&](size_t i) { return xy[2 * i + 1]; };

    switch (record.type) {
    case kEmrBeginPath:
    case kEmrEndPath:
    case kEmrEof:
        closeContour();
        break;
    case kEmrMoveToEx:
        // A move to the point where the open contour already stands does not break it, so an
        // outline written as line, move, line stays in one piece.
        if (!work.empty() && Same(work.back(), X(0), Y(0)))
            break;
        closeContour();
        add(X(0), Y(0), 0x0101);
        break;
    case kEmrLineTo:
        // A line back to the start closes the contour instead of adding the first point a second
        // time.
        if (isStart(X(0), Y(0)))
            closeContour();
        else
            add(X(0), Y(0), newDue() ? 0x0101 : 0x0001);
        break;
    case kEmrRectangle: {
        closeContour();
        const int32_t l = xy[0], t = xy[1], r = xy[2], b = xy[3];
        add(l, t, 0x0101);
        add(r, t, 0x0001);
        add(r, b, 0x0001);
        add(l, b, 0x0201);
        break;
    }
    case kEmrEllipse: {
        closeContour();
        // The corners may come in either order, so they are sorted first. 64 bits keep the
        // differences and the products below from overflowing.
        const int64_t l = std::min(xy[0], xy[2]), r = std::max(xy[0], xy[2]);
        const int64_t t = std::min(xy[1], xy[3]), b = std::max(xy[1], xy[3]);
        const int64_t w = r - l, h = b - t;
        // A width of 214 gives a = 63 and bb = 151, so the control points on the top and bottom
        // edges lie equally far from the left and the right side.
        const int64_t a = w * 63 / 214, bb = w * 151 / 214, c = h * 63 / 214, d = h * 151 / 214;
        const int64_t my = (t + b) / 2, mx = (l + r) / 2;
        auto p = [&](int64_t x, int64_t y, uint16_t f) { add(int32_t(x), int32_t(y), f); };
        p(l, my, 0x0101);
        p(l, t + c, 0);
        p(l + a, t, 0);
        p(mx, t, 0x0001);
        p(l + bb, t, 0);
        p(r, t + c, 0);
        p(r, my, 0x0001);
        p(r, t + d, 0);
        p(l + bb, b, 0);
        p(mx, b, 0x0001);
        p(l + a, b, 0);
        // The contour ends on a control point: the fourth curve runs back to the first point,
        // which the conversion fetches from the start of the contour.
        p(l, t + d, 0x0200);
        break;
    }
    case kEmrPolygon16:
        // A polygon never continues an earlier contour, so whatever is open ends here first.
        closeContour();
        for (size_t j = 0; j < n; ++j)
            add(X(j), Y(j), j == 0 ? 0x0101 : j + 1 == n ? 0x0201 : 0x0001);
        break;
    case kEmrPolyline16:
    case kEmrPolylineTo16:
        // Points continue an open contour, or open one if none is. With nothing open, (0,0),
        // (10,0), (10,10), (0,0) gives three points, and the fourth only closes the contour.
        for (size_t j = 0; j < n; ++j) {
            if (j + 1 == n && isStart(X(j), Y(j)))
                closeContour();
            else
                add(X(j), Y(j), newDue() ? 0x0101 : 0x0001);
        }
        break;
    case kEmrPolyBezier16:
    case kEmrPolyBezierTo16: {
        const bool to = record.type == kEmrPolyBezierTo16;
        if (to && n > 0 && newDue())
            add(X(0), Y(0), 0x0101);
        for (size_t j = 0; j < n; ++j) {
            const bool last = j + 1 == n;
            // The end point is not stored when it repeats the start. The contour then ends on a
            // control point, as the ellipse does.
            if (last && isStart(X(j), Y(j))) {
                closeContour();
                break;
            }
            // A plain record begins with a curve point, so of 4 points 0 and 3 are on the curve. A
            // To record begins with two controls, so of 3 points only 2 is. The last point counts
            // as on the curve even if the run is no whole number of cubics.
            const bool on = last || (to ? j % 3 == 2 : j % 3 == 0);
            uint16_t flags = on ? 0x0001 : 0;
            if (!to && j == 0 && newDue())
                flags = 0x0101;
            add(X(j), Y(j), flags);
        }
        break;
    }
    case kEmrPolyPolyline16: {
        size_t at = 0;
        for (size_t part = 0; part < record.counts.size(); ++part) {
            const size_t count = record.counts[part];
            const bool lastPart = part + 1 == record.counts.size();
            for (size_t j = 0; j < count; ++j, ++at) {
                const int32_t x = X(at), y = Y(at);
                // Parts are chained into one contour: a part's first point is left out if it
                // repeats the point before it, and is otherwise joined by a straight line.
                if (j == 0) {
                    if (newDue())
                        add(x, y, 0x0101);
                    else if (!Same(work.back(), x, y))
                        add(x, y, 0x0001);
                    continue;
                }
                if (lastPart && isStart(x, y))
                    closeContour();
                else
                    add(x, y, 0x0001);
            }
        }
        break;
    }
    case kEmrPolyPolygon16: {
        size_t at = 0;
        for (const uint32_t count : record.counts) {
            closeContour();
            for (size_t j = 0; j < count; ++j, ++at) {
                const int32_t x = X(at), y = Y(at);
                // A part that repeats its first point at the end loses the repeat, so a square
                // written with 5 points gives 4. The test j > 0 keeps a part of one point from
                // matching itself.
                if (j + 1 == count && j > 0 && isStart(x, y)) {
                    closeContour();
                    continue;
                }
                add(x, y, j == 0 ? 0x0101 : j + 1 == count ? 0x0201 : 0x0001);
            }
        }
        break;
    }
    default:
        break;
    }
}

namespace {

using Contour = std::vector<MetaPoint>;

std::vector<Contour> SplitContours(const std::vector<MetaPoint>& work)
{
    std::vector<Contour> contours;
    for (const MetaPoint& p : work) {
        // Either mark alone is enough to split, so a contour without an end mark still stops at
        // the next start mark. Each contour gets its point at once, which makes back().back()
        // valid here.
        if (contours.empty() || (p.flags & kPointContourStart) || (contours.back().back().flags & kPointContourEnd))
            contours.emplace_back();
        contours.back().push_back(p);
    }
    return contours;
}

bool SameContour(const Contour& a, const Contour& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].flags != b[i].flags)
            return false;
    return true;
}

// A hash of everything SameContour compares.
size_t ContourHash(const Contour& c)
{
    // Must not take in anything SameContour ignores, or equal contours could hash differently and
    // a repeat would be missed. Different contours with the same hash are told apart by
    // SameContour.
    uint64_t h = 1469598103934665603ull ^ c.size();
    for (const MetaPoint& p : c) {
        for (const uint64_t v : {uint64_t(uint32_t(p.x)), uint64_t(uint32_t(p.y)), uint64_t(p.flags)})
            h = (h ^ v) * 1099511628211ull;
    }
    return size_t(h);
}

// Coordinates stay double until the range check at the end, so that large values are still seen as
// they are.
struct DPoint {
    double x, y;
    uint16_t flags;
};

} // namespace

bool EmfToGlyphContours(const std::vector<MetaRecord>& records, int ascent, int descent, int advanceWidth,
                        double tolerance, std::vector<CGlyphPoint>& points, MetafileRefusal* why,
                        const MetafileProgress& progress)
{
    (void)advanceWidth;
    // The reason is written only on a refusal; after a success *why holds what it held before.
    auto refuse = [&](MetafileRefusal refusal) {
        if (why)
            *why = refusal;
        return false;
    };
    // Playing the records is the first tenth of the way, converting the contours
    // (their cubics fitted) the rest.
    const auto report = [&](size_t done, size_t total, int from, int to) {
        // Maps done of total onto the span from..to: contour 3 of 6 reports 10 + 90 * 3 / 6 = 55.
        // Without a callback it returns true, and a false from the callback cancels the import.
        return !progress || progress(from + int(int64_t(to - from) * int64_t(done) / int64_t(std::max<size_t>(total, 1))));
    };
    std::vector<MetaPoint> work;
    size_t start = 0;
    for (size_t r = 0; r < records.size(); ++r) {
        EnhMetaRecordToPoints(records[r], work, start);
        if (!report(r, records.size(), 0, 10))
            return refuse(MetafileRefusal::Cancelled);
    }
    if (work.empty())
        return refuse(MetafileRefusal::NothingDrawn);

    // A path drawn twice (filled, then outlined) is kept once. Contours are found
    // again by their hash, so a drawing of many shapes is not compared pair by pair.
    std::vector<Contour> kept;
    // Maps a hash to an index into kept, not to an address, because kept moves its contours as it
    // grows.
    std::unordered_multimap<size_t, size_t> keptByHash;
    for (Contour& c : SplitContours(work)) {
        const size_t hash = ContourHash(c);
        const auto [from, to] = keptByHash.equal_range(hash);
        // Coordinates, order and flags all have to match, so the same outline begun at another
        // point stays as a second contour.
        const bool repeat = std::any_of(from, to, [&](const auto& entry) { return SameContour(kept[entry.second], c); });
        if (repeat)
            continue;
        keptByHash.emplace(hash, kept.size());
        kept.push_back(std::move(c));
    }

    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (Contour& c : kept)
        for (MetaPoint& p : c) {
            // Metafile y grows downward and glyph y upward, hence the sign, which returns in the
            // scaling below. Control points count for the box as well, so the height is theirs
            // where they reach beyond the curve.
            const double x = p.x, y = -double(p.y);
            if (first) {
                minX = maxX = x;
                minY = maxY = y;
                first = false;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    // A drawing of no height has nothing to scale by.
    if (!(maxY > minY))
        return refuse(MetafileRefusal::NothingDrawn);
    // One factor serves both directions, taken from the height alone, so proportions are kept and
    // the advance width has no say. With ascent 800, descent 200 and a drawing 500 high, f is 2:
    // its lowest point lands at -200, its highest at 800 and its left edge at 0.
    const double f = double(ascent + descent) / (maxY - minY);

    std::vector<DPoint> out;
    for (size_t index = 0; index < kept.size(); ++index) {
        if (!report(index, kept.size(), 10, 100))
            return refuse(MetafileRefusal::Cancelled);
        const Contour& c = kept[index];
        std::vector<DPoint> s;
        s.reserve(c.size());
        for (const MetaPoint& p : c)
            s.push_back({std::floor((p.x - minX) * f + 0.5), std::floor((-double(p.y) - minY) * f + 0.5) - descent,
                         p.flags});
        const size_t n = s.size();
        for (size_t i = 0; i < n; ++i) {
            const DPoint& p = s[i];
            if ((p.flags & kPointOnCurve) || i == 0 || i + 1 >= n || (s[i + 1].flags & kPointOnCurve)) {
                // An on-curve point, or a lone control that begins no cubic: kept as it is.
                out.push_back(p);
                continue;
            }
            // From here p and p2 are the two controls of a cubic and p0 is the point it starts
            // from.
            const DPoint& p0 = s[i - 1];
            const DPoint& p2 = s[i + 1];
            // When the second control is the contour's last point, the curve ends at the first
            // one. In the 12 points of an ellipse this happens at i = 10, where p3 becomes s[0].
            const bool endsContour = (p2.flags & kPointContourEnd) || i + 2 >= n;
            const DPoint& p3 = endsContour ? s[0] : s[i + 2];
            // Four points on one vertical or horizontal line make a straight edge, so both
            // controls are dropped and the end points alone draw it. Exact comparison is enough
            // because the coordinates are already rounded.
            const bool vertical = p0.x == p.x && p.x == p2.x && p2.x == p3.x;
            const bool horizontal = p0.y == p.y && p.y == p2.y && p2.y == p3.y;
            if (!vertical && !horizontal) {
                std::vector<CDBGlyphPoint> quad;
                // Fitted after the scaling, so the tolerance is measured in glyph units, whatever
                // the size of the drawing.
                AppendCubicAsQuadratics({p0.x, p0.y}, {p.x, p.y}, {p2.x, p2.y}, {p3.x, p3.y}, tolerance, quad);
                for (const CDBGlyphPoint& q : quad)
                    out.push_back({std::floor(q.x + 0.5), std::floor(q.y + 0.5), q.flags});
            }
            // The control that carried the end mark is not copied to out, so the mark moves to the
            // last point that was.
            if (endsContour && !out.empty())
                out.back().flags |= kPointContourEnd;
            // Together with the loop's own step this skips the second control, and the next turn
            // starts at p3.
            ++i;
        }
    }

    // Clean-up: repeated points (the end flag passes back), short contours, and the
    // contour marks made consistent.
    std::vector<DPoint> clean;
    for (size_t i = 0; i < out.size(); ++i) {
        // Distinct points can become equal by rounding, as 100.2 and 100.4 both give 100. A start
        // point is never dropped, even where it touches the end of the contour before it.
        if (i > 0 && !(out[i].flags & kPointContourStart) && out[i].x == out[i - 1].x && out[i].y == out[i - 1].y) {
            if (!clean.empty())
                clean.back().flags |= out[i].flags & kPointContourEnd;
            continue;
        }
        clean.push_back(out[i]);
    }
    std::vector<DPoint> result;
    {
        std::vector<DPoint> contour;
        auto flush = [&]() {
            // Fewer than three points enclose no area. This also removes the single points left by
            // moves that nothing was drawn from.
            if (contour.size() >= 3)
                result.insert(result.end(), contour.begin(), contour.end());
            contour.clear();
        };
        for (const DPoint& p : clean) {
            // A start mark ends the contour before it even if that one has no end mark.
            if ((p.flags & kPointContourStart) && !contour.empty())
                flush();
            contour.push_back(p);
            if (p.flags & kPointContourEnd)
                flush();
        }
        // Takes the last contour when it has no end mark.
        flush();
    }
    if (result.empty())
        return refuse(MetafileRefusal::NothingDrawn);
    // Gives each start an end before it and each end a start behind it. Going forward matters: a
    // start mark set on the next point by the second test is completed by the first test one turn
    // later.
    for (size_t i = 0; i < result.size(); ++i) {
        if (result[i].flags & kPointContourStart) {
            result[i].flags |= kPointOnCurve;
            if (i > 0) {
                result[i - 1].flags |= kPointContourEnd;
                result[i - 1].flags &= uint16_t(~kPointContourStart);
            }
        }
        if ((result[i].flags & kPointContourEnd) && i + 1 < result.size()) {
            result[i + 1].flags |= kPointContourStart;
            result[i + 1].flags &= uint16_t(~kPointContourEnd);
        }
    }
    // The outermost points have no neighbour to take a mark from, so theirs are set directly.
    result.front().flags |= kPointContourStart | kPointOnCurve;
    result.back().flags |= kPointContourEnd;

    // Filled apart from points, so a refusal halfway leaves the caller's contours untouched.
    std::vector<CGlyphPoint> converted;
    converted.reserve(result.size());
    // Width is what can run out of range: at f = 10 a drawing 4000 units wide reaches x = 40000,
    // above 32767.
    for (const DPoint& p : result) {
        // Never wrapped: a drawing too wide for the coordinate range is refused.
        if (!(p.x >= -32768.0 && p.x <= 32767.0 && p.y >= -32768.0 && p.y <= 32767.0))
            return refuse(MetafileRefusal::OutOfRange);
        // The casts lose nothing, as the values are whole numbers by now. The selection flag is
        // cleared on every imported point.
        converted.emplace_back(int16_t(p.x), int16_t(p.y), uint16_t(p.flags & ~kPointSelected));
    }
    points.insert(points.end(), converted.begin(), converted.end());
    return true;
}

bool ImportMetafileBytes(const QByteArray& bytes, int ascent, int descent, int advanceWidth, double tolerance,
                         std::vector<CGlyphPoint>& points, MetafileRefusal* why, const MetafileProgress& progress)
{
    const std::optional<std::vector<MetaRecord>> records = ReadMetafileRecords(bytes);
    // Set here because the conversion, which reports the other reasons for the given bytes, is
    // never reached.
    if (!records) {
        if (why)
            *why = MetafileRefusal::NotMetafile;
        return false;
    }
    return EmfToGlyphContours(*records, ascent, descent, advanceWidth, tolerance, points, why, progress);
}

bool ImportMetafileContours(const QString& path, int ascent, int descent, int advanceWidth, double tolerance,
                            std::vector<CGlyphPoint>& points, MetafileRefusal* why, const MetafileProgress& progress)
{
    QByteArray bytes;
    // A KvException from reading, which is limited to kMaxImportFileBytes, becomes an ordinary
    // refusal; exceptions of other types pass through to the caller.
    try {
        bytes = ReadWholeFile(path, kMaxImportFileBytes);
    } catch (const KvException&) {
        if (why)
            *why = MetafileRefusal::Unreadable;
        return false;
    }
    return ImportMetafileBytes(bytes, ascent, descent, advanceWidth, tolerance, points, why, progress);
}

QString MetafileRefusalMessage(MetafileRefusal refusal)
{
    // Refusals without a cause of their own leave the switch and get the general message.
    switch (refusal) {
    case MetafileRefusal::NotMetafile: return ImportReadFailedMessage(QStringLiteral("メタファイルではないか、壊れています。"));
    case MetafileRefusal::NothingDrawn: return ImportReadFailedMessage(QStringLiteral("取り込める図形がありません。"));
    case MetafileRefusal::OutOfRange: return ImportReadFailedMessage(kImportOutOfRangeCause);
    case MetafileRefusal::None:
    case MetafileRefusal::Unreadable:
    case MetafileRefusal::Cancelled: break;
    }
    return QString::fromUtf8(kImportReadFailedMessage);
}
