// The page painter on an image: glyph paths with implied on-curve starts, the grey
// box of a code without a glyph, and point markers where the cell's scale puts them.

#include "editview/printpainter.h"

#include "fakeprintfont.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(PrintPainter, ContoursStartingOffCurveBeginAtTheImpliedPoint)
{
    struct Case {
        const char* what;
        std::vector<CGlyphPoint> points;
        QPointF start;
        QRectF bounds;
    };
    const Case cases[] = {
        {"on-curve start",
         {CGlyphPoint(0, 0, 0x0101), CGlyphPoint(0, 100, 0x0001), CGlyphPoint(100, 100, 0x0201)},
         QPointF(0, 0), QRectF(0, 0, 100, 100)},
        {"off-curve start, on-curve last point",
         {CGlyphPoint(0, 100, 0x0100), CGlyphPoint(100, 100, 0x0001), CGlyphPoint(0, 0, 0x0201)},
         QPointF(0, 0), QRectF(0, 0, 100, 100)},
        {"all off-curve: the midpoint of the last and first points",
         {CGlyphPoint(0, 0, 0x0100), CGlyphPoint(0, 100, 0x0000), CGlyphPoint(100, 100, 0x0000),
          CGlyphPoint(100, 0, 0x0200)},
         QPointF(50, 0), QRectF(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPainterPath path = GlyphOutlinePath(c.points);
        ASSERT_GT(path.elementCount(), 1);
        EXPECT_EQ(QPointF(path.elementAt(0)), c.start);
        const QPointF last = path.elementAt(path.elementCount() - 1);
        EXPECT_EQ(last, c.start);   // closed back at its start, never at the origin
        EXPECT_TRUE(c.bounds.adjusted(-0.01, -0.01, 0.01, 0.01).contains(path.boundingRect()));
    }
    // Two contours stay apart: no line joins them.
    const std::vector<CGlyphPoint> two{CGlyphPoint(0, 0, 0x0101), CGlyphPoint(0, 10, 0x0001),
                                       CGlyphPoint(10, 10, 0x0201), CGlyphPoint(50, 50, 0x0101),
                                       CGlyphPoint(50, 60, 0x0001), CGlyphPoint(60, 60, 0x0201)};
    const QPainterPath path = GlyphOutlinePath(two);
    EXPECT_FALSE(path.contains(QPointF(30, 30)));
    EXPECT_EQ(path.toSubpathPolygons().size(), 2);
}

TEST(PrintPainter, CellsShowGlyphGreyBoxAndMarkersWhereTheScalePutsThem)
{
    FakePrintFont font;
    font.glyphs = {{0x41, 1}, {0x42, 2}};
    KvPrintSettings s;
    s.nPrintType = kPrintTypeMulti;
    s.nCodeKind = kPrintOrderUnicode;
    s.nPrintCharKind = kPrintCharsRange;
    s.strStaCode = QStringLiteral("41");
    s.strEndCode = QStringLiteral("41");
    const KvPrintPageFrame frame = ComputePrintPageFrame(s, {});
    const KvPrintLayout layout = BuildPrintLayout(s, font, frame);
    ASSERT_EQ(layout.PageCount(), 1);
    KvPrintPainter painter(s, font, layout, frame);

    constexpr double kScale = 0.05;   // pixels per 0.01 mm
    QImage image(int(21000 * kScale), int(29700 * kScale), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.scale(kScale, kScale);
        painter.PaintPage(p, 1);
    }
    // The fake glyph is a square from (100, 0) to (800, 700) in a 1000-unit em with
    // ascent 880: its on-curve corners get red markers.
    const KvPrintCell& cell = layout.cells[0];
    const int e = layout.style.cellSize;
    auto at = [&](int fx, int fy) {
        const double x = cell.x + double(e) * fx / 1000;
        const double y = -cell.y + 880.0 * e / 1000 - double(e) * fy / 1000;
        return QPoint(int(x * kScale), int(y * kScale));
    };
    for (const QPoint corner : {at(100, 0), at(100, 700), at(800, 700), at(800, 0)}) {
        bool red = false;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QColor c = image.pixelColor(corner + QPoint(dx, dy));
                red = red || (c.red() - c.green() > 60 && c.red() - c.blue() > 60);   // thin lines blend
            }
        EXPECT_TRUE(red) << corner.x() << "," << corner.y();
    }
    // The glyph is hollow: its middle stays white.
    EXPECT_EQ(image.pixelColor(at(450, 350)), QColor(Qt::white));

    // A cell without a glyph: the grey advance box.
    KvPrintCell empty = cell;
    empty.withOutline = false;
    empty.advance = 1000;
    QImage grey(image.size(), QImage::Format_RGB32);
    grey.fill(Qt::white);
    {
        QPainter p(&grey);
        p.scale(kScale, kScale);
        painter.DrawPrintCell(p, empty, {});
    }
    EXPECT_EQ(grey.pixelColor(at(450, 350)), QColor(0xE2, 0xE2, 0xE2));
}
