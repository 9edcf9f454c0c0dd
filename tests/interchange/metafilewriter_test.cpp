// The enhanced metafile written for other programs: the PolyDraw path of an outline,
// the refusals (no width or height, an em height that is not positive), and the
// metafile read back by the program's own metafile reader as the same shape.

#include "interchange/metafileimport.h"
#include "interchange/metafilewriter.h"

#include "outlinepath.h"
#include "pointlists.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using pointlists::E;
using pointlists::O;
using pointlists::Pt;
using pointlists::S;

double FilledArea(const std::vector<CGlyphPoint>& points)
{
    // Flattened winding-filled area of the outline, by the toolkit's path code.
    const QPainterPath path = OutlinePainterPath(points);
    // Pixels covered, one pixel a unit, with room around the outline.
    QImage image(1200, 1200, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.translate(200, 200);
    painter.fillPath(path, Qt::black);
    painter.end();
    double area = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            area += row[x] < 128 ? 1 : 0;
    }
    return area;
}

} // namespace

TEST(MetafileWriter, ThePolyDrawPathTracesEachQuadraticAsOneCubic)
{
    // A contour starting on-curve, a control point between two on-curve points, and
    // two control points in a row (their midpoint implied), closed by a control point.
    const std::vector<CGlyphPoint> points{Pt(0, 0, S | O), Pt(300, 0, O), Pt(300, 300, 0), Pt(0, 300, 0),
                                          Pt(-30, 150, E)};
    const std::vector<KvPolyDrawPoint> path = OutlinePolyDrawPath(points);
    const std::vector<KvPolyDrawPoint> expected{
        {0, 0, kPolyDrawMoveTo},
        {300, 0, kPolyDrawLineTo},
        // (300,0) → (300,300) → (150,300): controls (2Q + P0) / 3 and (E + 2Q) / 3.
        {300, 200, kPolyDrawBezierTo},
        {250, 300, kPolyDrawBezierTo},
        {150, 300, kPolyDrawBezierTo},
        // (150,300) → (0,300) → (-15,225)
        {50, 300, kPolyDrawBezierTo},
        {-5, 275, kPolyDrawBezierTo},
        {-15, 225, kPolyDrawBezierTo},
        // the closing control point curves back to the start
        {-25, 175, kPolyDrawBezierTo},
        {-20, 100, kPolyDrawBezierTo},
        {0, 0, kPolyDrawBezierTo | kPolyDrawCloseFigure},
    };
    EXPECT_EQ(path, expected);
}

TEST(MetafileWriter, RefusesAFlatOutlineAndAnEmWithoutHeight)
{
    const std::vector<CGlyphPoint> line{Pt(0, 100, S | O), Pt(200, 100, O), Pt(400, 100, E | O)};
    EXPECT_TRUE(WriteOutlineEmf(line, 880, 120).isEmpty());
    const std::vector<CGlyphPoint> square = pointlists::Square(0, 0, 100, 100);
    EXPECT_TRUE(WriteOutlineEmf(square, 0, 0).isEmpty());
    EXPECT_TRUE(WriteOutlineEmf(square, 100, -300).isEmpty());
    EXPECT_FALSE(WriteOutlineEmf(square, 880, 120).isEmpty());
    EXPECT_FALSE(WriteOutlineEmf(square, 880, 0).isEmpty()) << "a font without descent still has an em height";
}

TEST(MetafileWriter, TheMetafileReadsBackAsTheSameShape)
{
    // A ring of curves (an O) with its counter: the reader fits the picture's height
    // to the em, so the writer's em height gives back the outline's own size.
    const std::vector<CGlyphPoint> ring{
        Pt(0, 400, S | O), Pt(0, 800, 0), Pt(400, 800, O), Pt(800, 800, 0), Pt(800, 400, O), Pt(800, 0, 0),
        Pt(400, 0, O), Pt(0, 0, E),
        Pt(200, 400, S | O), Pt(200, 200, 0), Pt(400, 200, O), Pt(600, 200, 0), Pt(600, 400, O),
        Pt(600, 600, 0), Pt(400, 600, O), Pt(200, 600, E)};
    const QByteArray emf = WriteOutlineEmf(ring, 800, 0);
    ASSERT_FALSE(emf.isEmpty());
    const std::optional<std::vector<MetaRecord>> records = ReadMetafileRecords(emf);
    ASSERT_TRUE(records) << "the program's own reader takes the metafile";
    std::vector<CGlyphPoint> back;
    ASSERT_TRUE(ImportMetafileBytes(emf, 800, 0, 800, 0.8, back));
    const double want = FilledArea(ring), got = FilledArea(back);
    EXPECT_NEAR(got, want, want * 0.02);
}

TEST(MetafileWriter, WhatTheReaderTookGoesBackOrNoPictureIsOffered)
{
    // Outlines the reader gave (from pictures the fuzzer made): far out to the right,
    // where sums of three coordinates no longer fit 16 bits, the picture keeps its
    // shape; one much wider than high, which the reader would fit to the em beyond the
    // coordinate range, is not offered at all.
    const std::vector<CGlyphPoint> farOut{Pt(24951, 126, S | O), Pt(24954, 141, 0), Pt(25005, 175, 0),
                                          Pt(25049, 184, O), Pt(25093, 175, 0), Pt(25143, 141, 0),
                                          Pt(25146, 126, O), Pt(25143, 111, 0), Pt(25093, 77, 0),
                                          Pt(25049, 67, O), Pt(25005, 76, 0), Pt(24954, 111, E)};
    const std::vector<CGlyphPoint> flat{Pt(5, 793, S | O), Pt(4469, 795, 0), Pt(8933, 795, O), Pt(13397, 795, 0),
                                        Pt(17860, 793, O), Pt(13397, 791, 0), Pt(8933, 791, O), Pt(4469, 791, E)};
    for (const auto& [what, outline, offered] :
         {std::tuple{"far out", farOut, true}, std::tuple{"wide and flat", flat, false}}) {
        SCOPED_TRACE(what);
        for (const KvPolyDrawPoint& p : OutlinePolyDrawPath(outline)) {
            EXPECT_GE(p.x, 24951 * int(offered));   // no control point wrapped to the other side
        }
        const QByteArray emf = WriteOutlineEmf(outline, 800, 200);
        EXPECT_EQ(!emf.isEmpty(), offered);
        if (emf.isEmpty())
            continue;
        std::vector<CGlyphPoint> back;
        ASSERT_TRUE(ImportMetafileBytes(emf, 800, 200, 1000, 0.8, back));
        // Read back fitted to the em: the same shape at the reader's scale (the box of
        // the on-curve points, which here is the picture's).
        const pointlists::OnCurveBox box = pointlists::BoxOfOnCurvePoints(back);
        EXPECT_EQ(box.maxY - box.minY, 1000);
        EXPECT_NEAR(double(box.maxX - box.minX) / (box.maxY - box.minY), (25146.0 - 24951.0) / (184 - 67), 0.05);
    }
}
