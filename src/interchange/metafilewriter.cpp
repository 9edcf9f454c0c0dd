#include "interchange/metafilewriter.h"

#include "interchange/metafileimport.h"

#include <QString>

#include <algorithm>
#include <climits>

namespace {

// Record types written.
enum : uint32_t {
    kEmfHeader = 1,
    kEmfPolyBezierTo = 5,
    kEmfPolylineTo = 6,
    kEmfSetWindowExtEx = 9,
    kEmfSetViewportExtEx = 11,
    kEmfEof = 14,
    kEmfSetMapMode = 17,
    kEmfSetPolyFillMode = 19,
    kEmfMoveToEx = 27,
    kEmfSelectObject = 37,
    kEmfBeginPath = 59,
    kEmfEndPath = 60,
    kEmfCloseFigure = 61,
    kEmfStrokeAndFillPath = 63,
};
constexpr uint32_t kEmfSignature = 0x464D4520;   // " EMF"
constexpr uint32_t kMapAnisotropic = 8;
constexpr uint32_t kFillWinding = 2;
constexpr uint32_t kStockBlackBrush = 0x80000004;
constexpr uint32_t kStockBlackPen = 0x80000007;
constexpr int32_t kExtent = 32767;
// The em height in hundredths of a millimetre: 4 inches.
constexpr int64_t kEmFrame = 10160;
// The curve tolerance of the read-back check (what it reads is thrown away; only
// whether the reader takes the picture counts).
constexpr double kReadBackTolerance = 1.0;

void Put32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void Put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void Set32(QByteArray& out, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A third of a control-point sum, truncated toward zero. The sums are kept whole: in
// 16 bits, as GDI keeps them, they wrap for points beyond about ±10922 units and the
// picture would draw another shape (one the reader then finds far too wide).
int32_t ThirdOf(int32_t sum)
{
    return sum / 3;
}

struct EmfRecords {
    QByteArray bytes;
    uint32_t count = 0;

    void Add(uint32_t type, const std::vector<uint32_t>& fields)
    {
        Put32(bytes, type);
        Put32(bytes, uint32_t(8 + 4 * fields.size()));
        for (uint32_t f : fields)
            Put32(bytes, f);
        ++count;
    }
};

} // namespace

std::vector<KvPolyDrawPoint> OutlinePolyDrawPath(const std::vector<CGlyphPoint>& points)
{
    std::vector<KvPolyDrawPoint> path;
    path.reserve(points.size() * 2);
    size_t contourStart = 0;
    int32_t curX = 0, curY = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const CGlyphPoint& q = points[i];
        if (q.IsContourStart())
            contourStart = i;
        if (q.IsOnCurve()) {
            uint8_t type = kPolyDrawLineTo;
            if (q.IsContourEnd())
                type = kPolyDrawLineTo | kPolyDrawCloseFigure;
            else if (q.IsContourStart())
                type = kPolyDrawMoveTo;
            path.push_back({q.x, q.y, type});
            curX = q.x;
            curY = q.y;
            continue;
        }
        const CGlyphPoint* e = nullptr;
        if (q.IsContourEnd())
            e = &points[contourStart];
        else if (i + 1 < points.size())
            e = &points[i + 1];
        else
            break;
        int32_t ex = e->x, ey = e->y;
        if (!e->IsOnCurve()) {
            ex = (q.x + e->x) / 2;
            ey = (q.y + e->y) / 2;
        }
        const uint8_t last = q.IsContourEnd() ? uint8_t(kPolyDrawBezierTo | kPolyDrawCloseFigure) : kPolyDrawBezierTo;
        path.push_back({ThirdOf(2 * q.x + curX), ThirdOf(2 * q.y + curY), kPolyDrawBezierTo});
        path.push_back({ThirdOf(ex + 2 * q.x), ThirdOf(ey + 2 * q.y), kPolyDrawBezierTo});
        path.push_back({ex, ey, last});
        curX = ex;
        curY = ey;
    }
    return path;
}

QByteArray WriteOutlineEmf(const std::vector<CGlyphPoint>& points, int32_t ascent, int32_t descent)
{
    const std::vector<KvPolyDrawPoint> path = OutlinePolyDrawPath(points);
    const int64_t em = int64_t(ascent) + descent;
    if (path.empty() || em <= 0)
        return {};
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const KvPolyDrawPoint& p : path) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (minX == maxX || minY == maxY)
        return {};

    // The drawing records: a path bracket with one figure per contour. A PolyDraw
    // run of one type is one record of that kind.
    EmfRecords rec;
    rec.Add(kEmfSetMapMode, {kMapAnisotropic});
    rec.Add(kEmfSetWindowExtEx, {uint32_t(kExtent), uint32_t(kExtent)});
    rec.Add(kEmfSetViewportExtEx, {uint32_t(kExtent), uint32_t(-kExtent)});
    rec.Add(kEmfSelectObject, {kStockBlackBrush});
    rec.Add(kEmfSelectObject, {kStockBlackPen});
    rec.Add(kEmfSetPolyFillMode, {kFillWinding});
    rec.Add(kEmfBeginPath, {});
    // Device bounds: y turned down by the viewport.
    const std::vector<uint32_t> bounds{uint32_t(minX), uint32_t(-maxY), uint32_t(maxX), uint32_t(-minY)};
    for (size_t i = 0; i < path.size();) {
        const uint8_t kind = path[i].type & ~kPolyDrawCloseFigure;
        if (kind == kPolyDrawMoveTo) {
            rec.Add(kEmfMoveToEx, {uint32_t(path[i].x), uint32_t(path[i].y)});
            ++i;
            continue;
        }
        // A run of lines or curves up to (and including) a point that closes.
        size_t j = i;
        while (j < path.size() && (path[j].type & ~kPolyDrawCloseFigure) == kind) {
            ++j;
            if (path[j - 1].type & kPolyDrawCloseFigure)
                break;
        }
        std::vector<uint32_t> fields = bounds;
        fields.push_back(uint32_t(j - i));
        for (size_t k = i; k < j; ++k) {
            fields.push_back(uint32_t(path[k].x));
            fields.push_back(uint32_t(path[k].y));
        }
        rec.Add(kind == kPolyDrawBezierTo ? kEmfPolyBezierTo : kEmfPolylineTo, fields);
        if (path[j - 1].type & kPolyDrawCloseFigure)
            rec.Add(kEmfCloseFigure, {});
        i = j;
    }
    rec.Add(kEmfEndPath, {});
    rec.Add(kEmfStrokeAndFillPath, bounds);
    rec.Add(kEmfEof, {0, 16, 20});

    // The header, with the description "AppName\0Image Description\0\0".
    const QString description = QStringLiteral("AppName") + QChar(0) + QStringLiteral("Image Description")
                                + QChar(0) + QChar(0);
    constexpr uint32_t kHeaderBytes = 108;
    QByteArray descriptionBytes;
    for (QChar c : description)
        Put16(descriptionBytes, c.unicode());
    while (descriptionBytes.size() % 4)
        descriptionBytes.append('\0');
    const uint32_t headerSize = kHeaderBytes + uint32_t(descriptionBytes.size());
    const auto frame = [em](int64_t v) { return uint32_t(int32_t(v * kEmFrame / em)); };
    // A reference device of one pixel per font unit whose em is 101.6 mm high.
    const uint32_t devicePixels = uint32_t(em);
    const uint32_t deviceMicrometres = uint32_t(kEmFrame * 10);
    QByteArray out;
    Put32(out, kEmfHeader);
    Put32(out, headerSize);
    for (uint32_t b : bounds)
        Put32(out, b);
    Put32(out, frame(minX));
    Put32(out, frame(-int64_t(maxY)));
    Put32(out, frame(maxX));
    Put32(out, frame(-int64_t(minY)));
    Put32(out, kEmfSignature);
    Put32(out, 0x10000);
    Put32(out, 0);   // total bytes, set below
    Put32(out, rec.count + 1);
    Put16(out, 1);   // handles: the table's reserved entry only (stock objects)
    Put16(out, 0);
    Put32(out, uint32_t(description.size()));
    Put32(out, kHeaderBytes);
    Put32(out, 0);   // palette entries
    Put32(out, devicePixels);
    Put32(out, devicePixels);
    Put32(out, std::max<uint32_t>(1, deviceMicrometres / 1000));
    Put32(out, std::max<uint32_t>(1, deviceMicrometres / 1000));
    Put32(out, 0);   // no pixel format
    Put32(out, 0);
    Put32(out, 0);   // not OpenGL
    Put32(out, deviceMicrometres);
    Put32(out, deviceMicrometres);
    out.append(descriptionBytes);
    out.append(rec.bytes);
    Set32(out, 48, uint32_t(out.size()));

    // A picture this program's own paste would refuse is not offered: the reader fits
    // the drawing's height to the em, so an outline much wider than high (or one whose
    // height comes from control points alone) reads back beyond the coordinate range.
    std::vector<CGlyphPoint> readBack;
    if (!ImportMetafileBytes(out, ascent, descent, 0, kReadBackTolerance, readBack))
        return {};
    return out;
}
