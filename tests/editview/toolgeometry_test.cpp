// Tool geometry: the eight-direction snap, the edit range, the zoom history, the
// pointer readout, outlines of installed fonts through FreeType, contour inclusion and
// the contour-line drag.

#include "editview/toolgeometry.h"

#include "document/kanveldoc.h"
#include "fakehost.h"
#include "framework/canvas.h"
#include "ipafonts.h"
#include "platform/installedfonts.h"
#include "pointlists.h"
#include "require.h"

#include <QImage>

#include <QFile>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;
using pointlists::Square;

// A PostScript-flavoured (CFF) face of a package scripts/setup.sh installs.
constexpr const char* kCubicFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

TEST(SnapToEightDirections, SectorsOfTheCursorAroundTheAnchor)
{
    struct Case {
        QPoint cursor;
        QPoint expected;
    };
    const Case cases[] = {
        {{10, 3}, {10, 0}},    {{10, 8}, {10, 10}},   {{-3, -10}, {0, -10}}, {{0, 7}, {0, 7}},
        {{7, 0}, {7, 0}},      {{-10, 3}, {-10, 0}},  {{-8, 10}, {-10, 10}}, {{-10, -9}, {-10, -10}},
        {{9, -10}, {10, -10}}, {{2, 10}, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursor.x() << "," << c.cursor.y());
        EXPECT_EQ(SnapToEightDirections(0, 0, c.cursor.x(), c.cursor.y()), c.expected);
    }
    // Far apart inside the edit range: the differences are not cut to 16 bits.
    EXPECT_EQ(SnapToEightDirections(-20000, 0, 20000, 100), QPoint(20000, 0));
    EXPECT_EQ(SnapToEightDirections(-20000, -20000, 20000, 19000), QPoint(20000, 20000));
}

TEST(EditRange, BothEndsAreInside)
{
    EXPECT_TRUE(IsWithinEditRange(20000, -20000));
    EXPECT_FALSE(IsWithinEditRange(20001, 0));
    EXPECT_FALSE(IsCoordinateInEditRange(-20001));
    EXPECT_EQ(ClampToEditRange(99999), 20000);
}

TEST(ZoomHistory, DropsTheZoomsItHasPassed)
{
    std::vector<double> history{1.0, 1.92, 2.5};
    TrimZoomHistory(history, 2.0);
    EXPECT_EQ(history, std::vector<double>{1.0});
    history = {1.0, 1.9};
    TrimZoomHistory(history, 2.0);
    EXPECT_EQ(history, (std::vector<double>{1.0, 1.9}));
    history.clear();
    TrimZoomHistory(history, 2.0);
    EXPECT_TRUE(history.empty());
}

TEST(CursorReadout, FormatsBothPanes)
{
    const auto [x, y] = FormatCursorPosition(-12, 880);
    EXPECT_EQ(x, QStringLiteral("X=-12"));
    EXPECT_EQ(y, QStringLiteral("Y=880"));
}

TEST(LoadOutlineFromFont, MatchesTheGlyphTheDocumentReads)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
    const auto face = KvFontFace::Open({kIpaexGothic, 0});
    ASSERT_TRUE(face);
    const BinaryReader file = doc.m_fontFile.Reader();
    for (uint32_t code : {0x3042u, 0x6F22u, 0x0041u, 0x5B57u}) {
        SCOPED_TRACE(code);
        std::vector<CGlyphPoint> mine;
        ASSERT_TRUE(LoadOutlineFromFont(*face, code, 0, mine));
        std::vector<CGlyphPoint> document;
        doc.ReadGlyph(document, code, 0, kCodeTypeUnicode, false, file);
        // The document stands a glyph at its side bearing; these glyphs start there.
        EXPECT_EQ(mine, document);
    }
    std::vector<CGlyphPoint> none;
    EXPECT_FALSE(LoadOutlineFromFont(*face, 0x10FFFD, 0, none));   // no glyph
    EXPECT_TRUE(none.empty());
    std::vector<CGlyphPoint> space;
    EXPECT_TRUE(LoadOutlineFromFont(*face, 0x20, 0, space));       // a glyph without contours
    EXPECT_TRUE(space.empty());
}

TEST(LoadOutlineFromFont, ACubicFontIsRefused)
{
    const auto face = KvFontFace::Open({QString::fromLatin1(kCubicFont), 0});
    KV_REQUIRE(face) << "fonts-noto-cjk is not installed";
    std::vector<CGlyphPoint> out;
    EXPECT_FALSE(LoadOutlineFromFont(*face, 'O', 0, out));
    EXPECT_TRUE(out.empty());
}

TEST(ContourInclusion, InnerSquareLiesInsideTheOuter)
{
    std::vector<CGlyphPoint> pts = Square(0, 0, 100, 100);
    const auto inner = Square(20, 20, 60, 60);
    pts.insert(pts.end(), inner.begin(), inner.end());
    EXPECT_TRUE(IsContourInsideContour(pts, 0, 3, 4, 7));
    EXPECT_FALSE(IsContourInsideContour(pts, 4, 7, 0, 3));
    EXPECT_FALSE(IsContourInsideContour(pts, 0, 3, 4, 99));   // indices outside the outline
}

TEST(DragContourLine, AStraightLineBendsOnlyBeyondOneUnit)
{
    std::vector<CGlyphPoint> glyph = Square(0, 0, 100, 100);
    std::vector<CGlyphPoint> ref = glyph;
    EXPECT_FALSE(DragContourLine(glyph, ref, 0, 0, 0.5, {0, 50}, {1, 51}));
    EXPECT_EQ(glyph.size(), 4u);
    EXPECT_TRUE(DragContourLine(glyph, ref, 0, 0, 0.5, {0, 50}, {-2, 50}));
    ASSERT_EQ(glyph.size(), 5u);
    EXPECT_FALSE(glyph[1].IsOnCurve());
    // The curve passes through the pointer at t = 0.5: control = 2M - (P0 + P2) / 2.
    EXPECT_EQ(glyph[1].x, -4);
    EXPECT_EQ(glyph[1].y, 50);
    // The reference holds the new curve as it began: its control point at the pointer.
    ASSERT_EQ(ref.size(), 5u);
    EXPECT_EQ(ref[1].x, -2);
    EXPECT_EQ(ref[1].y, 50);
}

TEST(DragContourLine, TheClosingLineMovesTheEndFlag)
{
    std::vector<CGlyphPoint> glyph = Square(0, 0, 100, 100);
    std::vector<CGlyphPoint> ref = glyph;
    ASSERT_TRUE(DragContourLine(glyph, ref, 3, 0, 0.5, {50, 0}, {50, -10}));
    ASSERT_EQ(glyph.size(), 5u);
    EXPECT_FALSE(glyph[3].IsContourEnd());
    EXPECT_TRUE(glyph[4].IsContourEnd());
    EXPECT_FALSE(glyph[4].IsOnCurve());
}

TEST(DragContourLine, AGrabAtACurveEndChangesNothingAndTheResultStaysInRange)
{
    // A curve 0 → control (50, 100) → (100, 0).
    const std::vector<CGlyphPoint> curve = {CGlyphPoint(int32_t(0), int32_t(0), int32_t(0x0101)),
                                            CGlyphPoint(int32_t(50), int32_t(100), 0),
                                            CGlyphPoint(int32_t(100), int32_t(0), int32_t(0x0201))};
    for (double t : {0.0, 1.0, 1e-9}) {
        SCOPED_TRACE(t);
        std::vector<CGlyphPoint> glyph = curve, ref = curve;
        EXPECT_FALSE(DragContourLine(glyph, ref, 0, 0, t, {0, 0}, {300, 300}));
        EXPECT_EQ(glyph, curve);
    }
    // Close to an end the solve would throw the control point far out: it stops at
    // the edit range instead of wrapping around 16 bits.
    std::vector<CGlyphPoint> glyph = curve, ref = curve;
    ASSERT_TRUE(DragContourLine(glyph, ref, 0, 0, 0.002, {0, 0}, {20000, 20000}));
    EXPECT_EQ(glyph[1].x, 20000);
    EXPECT_EQ(glyph[1].y, 20000);
}

TEST(GlyphInCell, TheEmFillsTheCellUpright)
{
    // A square from (0, 0) to (500, 500) of a 1000-unit em (ascent 800, descent 200),
    // into a 100-pixel cell at (10, 10) of a y-down picture.
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        KvCanvas canvas(image);
        canvas.SetYUp(false);
        DrawGlyphOutlineInCell(canvas, Square(0, 0, 500, 500), 800, 200, 10, 10, 100, true, true, nullptr);
    }
    // x: 10 .. 60; y: the baseline at 10 + 80, the top at 90 - 50.
    EXPECT_EQ(image.pixel(30, 70) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(70, 70) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(30, 95) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(30, 35) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace
