// The metafile reader on records made here: each record kind, the placement in the em
// box, the refusals (damaged records, units-per-inch 0, no height, out of range).

#include "interchange/metafileimport.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

void Put32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
void Put16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

// An enhanced metafile: the header, the records given, EOF.
class EmfBuilder {
public:
    EmfBuilder()
    {
        QByteArray header;
        Put32(header, kEmrHeader);
        Put32(header, 88);
        header.append(QByteArray(32, '\0'));   // bounds and frame
        Put32(header, 0x464D4520);
        header.append(QByteArray(88 - 44, '\0'));
        m_bytes = header;
    }
    void Record(uint32_t type, const QByteArray& body)
    {
        Put32(m_bytes, type);
        Put32(m_bytes, uint32_t(8 + body.size()));
        m_bytes += body;
    }
    void Point(uint32_t type, int32_t x, int32_t y)
    {
        QByteArray b;
        Put32(b, uint32_t(x));
        Put32(b, uint32_t(y));
        Record(type, b);
    }
    void Box(uint32_t type, int32_t l, int32_t t, int32_t r, int32_t bt)
    {
        QByteArray b;
        for (int32_t v : {l, t, r, bt})
            Put32(b, uint32_t(v));
        Record(type, b);
    }
    void Poly16(uint32_t type, std::initializer_list<int16_t> xy, int32_t claimed = -1)
    {
        QByteArray b(16, '\0');
        Put32(b, claimed >= 0 ? uint32_t(claimed) : uint32_t(xy.size() / 2));
        for (int16_t v : xy)
            Put16(b, uint16_t(v));
        Record(type, b);
    }
    void Poly32(uint32_t type, std::initializer_list<int32_t> xy)
    {
        QByteArray b(16, '\0');
        Put32(b, uint32_t(xy.size() / 2));
        for (int32_t v : xy)
            Put32(b, uint32_t(v));
        Record(type, b);
    }
    QByteArray Bytes()
    {
        QByteArray b = m_bytes;
        Put32(b, kEmrEof);
        Put32(b, 20);
        b.append(QByteArray(12, '\0'));
        return b;
    }

private:
    QByteArray m_bytes;
};

std::vector<CGlyphPoint> Import(const QByteArray& bytes, bool expect = true)
{
    std::vector<CGlyphPoint> points;
    EXPECT_EQ(ImportMetafileBytes(bytes, 800, 200, 1000, 0.8, points), expect);
    return points;
}

int Contours(const std::vector<CGlyphPoint>& pts)
{
    int n = 0;
    for (const CGlyphPoint& p : pts)
        n += (p.flags & kPointContourEnd) ? 1 : 0;
    return n;
}

} // namespace

TEST(MetafileImport, RectangleSpansTheEmBox)
{
    EmfBuilder emf;
    emf.Box(kEmrRectangle, 10, 20, 110, 70);
    const auto pts = Import(emf.Bytes());
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[0].y, 800);    // top of the drawing
    EXPECT_EQ(pts[2].x, 2000);   // width 100 at 1000 / 50
    EXPECT_EQ(pts[2].y, -200);
    EXPECT_EQ(pts[0].flags, 0x0101);
    EXPECT_EQ(pts[3].flags, 0x0201);
}

TEST(MetafileImport, ClosedPolylineAndRepeatedPath)
{
    EmfBuilder emf;
    emf.Poly16(kEmrPolyline16, {0, 0, 100, 0, 100, 100, 0, 0});
    // The same path filled and then outlined: kept once.
    emf.Poly16(kEmrPolygon16, {200, 0, 300, 0, 300, 100});
    emf.Poly16(kEmrPolygon16, {200, 0, 300, 0, 300, 100});
    const auto pts = Import(emf.Bytes());
    EXPECT_EQ(pts.size(), 6u);
    EXPECT_EQ(Contours(pts), 2);
}

TEST(MetafileImport, PathsWithCurvesLinesAndEllipse)
{
    EmfBuilder emf;
    emf.Record(kEmrBeginPath, {});
    emf.Point(kEmrMoveToEx, 0, 0);
    emf.Poly16(kEmrPolyBezierTo16, {0, -100, 100, -100, 100, 0});
    emf.Point(kEmrLineTo, 100, 50);
    emf.Point(kEmrLineTo, 0, 0);   // back to the start: closes
    emf.Record(kEmrEndPath, {});
    emf.Box(kEmrEllipse, 200, 0, 300, 100);
    const auto pts = Import(emf.Bytes());
    EXPECT_EQ(Contours(pts), 2);
    // The curve became quadratic points: some off-curve points in the first contour.
    int off = 0;
    for (const CGlyphPoint& p : pts)
        off += (p.flags & kPointOnCurve) ? 0 : 1;
    EXPECT_GT(off, 2);
    for (const CGlyphPoint& p : pts) {
        EXPECT_GE(p.y, -200);
        EXPECT_LE(p.y, 800);
    }
}

TEST(MetafileImport, StraightCubicAddsNoPoints)
{
    EmfBuilder emf;
    emf.Poly16(kEmrPolyBezier16, {0, 0, 30, 0, 60, 0, 90, 0});
    emf.Poly16(kEmrPolyline16, {90, 0, 90, 90, 0, 0});
    const auto pts = Import(emf.Bytes());
    EXPECT_EQ(pts.size(), 3u);
}

TEST(MetafileImport, ThirtyTwoBitRecordsReadLikeTheirTwins)
{
    EmfBuilder a, b;
    a.Poly16(kEmrPolygon16, {0, 0, 100, 0, 50, 80});
    b.Poly32(kEmrPolygon, {0, 0, 100, 0, 50, 80});
    EXPECT_EQ(Import(a.Bytes()), Import(b.Bytes()));
}

TEST(MetafileImport, PolyPolygonAndPolyPolyline)
{
    EmfBuilder emf;
    QByteArray body(16, '\0');
    Put32(body, 2);
    Put32(body, 7);
    Put32(body, 3);
    Put32(body, 4);
    for (int16_t v : {0, 0, 100, 0, 50, 80, 200, 0, 300, 0, 300, 100, 200, 100})
        Put16(body, uint16_t(v));
    emf.Record(kEmrPolyPolygon16, body);
    const auto pts = Import(emf.Bytes());
    EXPECT_EQ(Contours(pts), 2);
    EXPECT_EQ(pts.size(), 7u);

    // Counts that do not add up to the points: refused.
    EmfBuilder bad;
    QByteArray badBody(16, '\0');
    Put32(badBody, 2);
    Put32(badBody, 3);
    Put32(badBody, 3);
    Put32(badBody, 0x7FFFFFFF);
    bad.Record(kEmrPolyPolyline16, badBody);
    Import(bad.Bytes(), false);
}

TEST(MetafileImport, DamagedFilesAreRefused)
{
    std::vector<CGlyphPoint> keep{CGlyphPoint(int16_t(5), int16_t(5), uint16_t(0x0301))};
    auto refused = [&](const QByteArray& bytes) {
        std::vector<CGlyphPoint> points = keep;
        EXPECT_FALSE(ImportMetafileBytes(bytes, 800, 200, 1000, 0.8, points));
        EXPECT_EQ(points, keep);
    };
    EmfBuilder count;
    count.Poly16(kEmrPolygon16, {0, 0, 10, 0, 5, 5}, 1000000);   // more points than the record holds
    refused(count.Bytes());
    QByteArray truncated = EmfBuilder().Bytes();
    truncated.chop(4);
    refused(truncated);
    QByteArray badSize = EmfBuilder().Bytes();
    badSize[4 + 88] = 3;   // EOF record of size 3
    refused(badSize);
    refused(QByteArray("not a metafile at all"));
    refused(QByteArray());
    // A drawing of no height divides by nothing.
    EmfBuilder flat;
    flat.Poly16(kEmrPolygon16, {0, 5, 10, 5, 20, 5});
    refused(flat.Bytes());
    // Only header and EOF: nothing drawable.
    refused(EmfBuilder().Bytes());
    // A drawing so wide that its scaled points leave the 16-bit range.
    EmfBuilder wide;
    wide.Poly32(kEmrPolygon, {0, 0, 1000000, 0, 0, 10});
    refused(wide.Bytes());
}

namespace {

QByteArray WmfBody()
{
    QByteArray w;
    Put16(w, 1);
    Put16(w, 9);
    Put16(w, 0x0300);
    Put32(w, 0);
    Put16(w, 0);
    Put32(w, 0);
    Put16(w, 0);
    // META_POLYGON with three points
    Put32(w, 3 + 1 + 6);
    Put16(w, 0x0324);
    Put16(w, 3);
    for (int16_t v : {0, 0, 100, 0, 50, 80})
        Put16(w, uint16_t(v));
    // META_RECTANGLE bottom, right, top, left
    Put32(w, 7);
    Put16(w, 0x041B);
    for (int16_t v : {100, 300, 0, 200})
        Put16(w, uint16_t(v));
    Put32(w, 3);
    Put16(w, 0);
    return w;
}

QByteArray Placeable(uint16_t unitsPerInch)
{
    QByteArray p;
    Put32(p, 0x9AC6CDD7);
    Put16(p, 0);
    for (int16_t v : {0, 0, 1440, 1440})
        Put16(p, uint16_t(v));
    Put16(p, unitsPerInch);
    Put32(p, 0);
    Put16(p, 0);
    return p + WmfBody();
}

} // namespace

TEST(MetafileImport, WindowsAndPlaceableMetafiles)
{
    const auto plain = Import(WmfBody());
    EXPECT_EQ(Contours(plain), 2);
    EXPECT_EQ(Import(Placeable(1440)), plain);
    // Units per inch 0: not a metafile, rather than a division by zero.
    Import(Placeable(0), false);
    // A record claiming more words than the file holds.
    QByteArray damaged = WmfBody();
    damaged[18] = char(0xFF);
    Import(damaged, false);
}
