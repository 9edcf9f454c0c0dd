// The measuring geometry of the edit view: label texts, the span a guide is measured
// over, crossings of a line with outlines (lines, curves, open contours), the ordered
// entries with their distance labels, and the layout of the bounding-box dimensions.

#include "editview/guidemeasure.h"
#include "pointlists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using pointlists::Pt;
using pointlists::Square;

void ExpectPoints(const std::vector<CDBPoint>& got, const std::vector<CDBPoint>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << "entry " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << "entry " << i;
    }
}

std::vector<QString> Texts(const std::vector<KvMeasureLabel>& labels)
{
    std::vector<QString> out;
    for (const KvMeasureLabel& l : labels)
        out.push_back(l.text);
    return out;
}

} // namespace

TEST(GuideMeasure, LabelTextsAreWholeOnlyForWholeNumbers)
{
    struct Case {
        double value;
        const char* distance;
        const char* angle;
    };
    const Case cases[] = {
        {12.0, "12", "\u300012\u00B0"},
        {12.000000000001, "12", "\u300012\u00B0"},   // within 1e-11 of a whole number
        {12.26, "12.3", "\u300012.3\u00B0"},
        {0.5, "0.5", "\u30000.5\u00B0"},
        {-26.565051177, "-26.6", "\u3000-26.6\u00B0"},
        {90.0, "90", "\u300090\u00B0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatMeasureDistance(c.value), QString::fromUtf8(c.distance));
        EXPECT_EQ(FormatMeasureAngle(c.value), QString::fromUtf8(c.angle));
    }
    EXPECT_EQ(FormatMeasureStart(CDBPoint(12.5, -3.5)), QStringLiteral("(13,-4)"));
    EXPECT_DOUBLE_EQ(MeasureAngleDegrees(CDBPoint(10, 10), CDBPoint(10, 50)), 90.0);
}

TEST(GuideMeasure, GuidesAreMeasuredInsideTheAdvanceBox)
{
    const double aw = 1000, ascent = 880, descent = 120;
    struct Case {
        const char* what;
        KvGuideSpan span;
        CDBPoint p1, p2;
    };
    const Case cases[] = {
        {"level horizontal guide: the whole advance width", HorizontalGuideSpan(300, 0, aw, ascent, descent),
         {0, 300}, {1000, 300}},
        {"gently slanted guide inside the band", HorizontalGuideSpan(0, 10, aw, ascent, descent),
         {0, 0}, {1000, 1000 * std::tan(10 * M_PI / 180)}},
        {"steep guide leaving through the ascent line", HorizontalGuideSpan(500, 45, aw, ascent, descent),
         {0, 500}, {380, 880}},
        {"slanted guide wholly above the ascent", HorizontalGuideSpan(900, 5, aw, ascent, descent),
         {0, 900}, {1000, 900 + 1000 * std::tan(5 * M_PI / 180)}},
        // The middle two of the four coincide at the ascent corner: the outer two are taken.
        {"guide through the ascent corner", HorizontalGuideSpan(880, 45, aw, ascent, descent),
         {-1000, -120}, {1000, 1880}},
        {"vertical guide left of the box: ascent to descent", VerticalGuideSpan(-100, 0, aw, ascent, descent),
         {-100, 880}, {-100, -120}},
        {"slanted vertical guide cut at the advance box", VerticalGuideSpan(500, 45, aw, ascent, descent),
         {620, -120}, {0, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.span.p1.x, c.p1.x, 1e-9);
        EXPECT_NEAR(c.span.p1.y, c.p1.y, 1e-9);
        EXPECT_NEAR(c.span.p2.x, c.p2.x, 1e-9);
        EXPECT_NEAR(c.span.p2.y, c.p2.y, 1e-9);
    }
}

TEST(GuideMeasure, CrossingsFollowTheSegmentsOfEachContour)
{
    // Straight segments: both sides of a square, in segment order.
    ExpectPoints(CollectLineCrossings(-1000, 300, 2000, 300, Square(100, 100, 500, 500)), {{100, 300}, {500, 300}});

    // Curves: a round contour through (±200, 0). The on-curve point shared by two
    // curves is crossed once (a chord's end belongs to the next chord).
    const std::vector<CGlyphPoint> round = {Pt(0, -200, 0x0101), Pt(200, -200, 0), Pt(200, 0, 1),   Pt(200, 200, 0),
                                            Pt(0, 200, 1),       Pt(-200, 200, 0), Pt(-200, 0, 1), Pt(-200, -200, 0x0200)};
    ExpectPoints(CollectLineCrossings(-1000, 0, 1000, 0, round), {{200, 0}, {-200, 0}});
    // Where the line crosses a curve, the crossing lies on the curve (within a
    // chord): y = 100 meets the upper quarters, B(t) = (200(1 − t²), 200(2t − t²)).
    const std::vector<CDBPoint> upper = CollectLineCrossings(-1000, 100, 1000, 100, round);
    ASSERT_EQ(upper.size(), 2u);
    const double t = 1 - std::sqrt(0.5);
    EXPECT_NEAR(upper[0].x, 200 * (1 - t * t), 1.0);   // within a chord of the true curve
    EXPECT_NEAR(upper[1].x, -200 * (1 - t * t), 1.0);

    // An open contour has no closing segment: the line x = 100 meets its two
    // segments at their shared point, never the missing (200, 0) → (0, 0).
    const std::vector<CGlyphPoint> open = {Pt(0, 0, 0x0101), Pt(100, 100, 1), Pt(200, 0, 1)};
    ExpectPoints(CollectLineCrossings(100, -1000, 100, 1000, open), {{100, 100}, {100, 100}});

    // A line that misses the control triangle of every curve finds nothing.
    EXPECT_TRUE(CollectLineCrossings(-1000, 500, 1000, 500, round).empty());
    EXPECT_TRUE(CollectLineCrossings(-1000, 500, 1000, 500, {}).empty());
}

TEST(GuideMeasure, EntriesRunAlongTheLineWithTheirDistances)
{
    struct Case {
        const char* what;
        std::vector<CGlyphPoint> outline;
        CDBPoint p1, p2;
        bool extend;
        std::vector<CDBPoint> entries;
        std::vector<QString> labels;
    };
    const Case cases[] = {
        {"guide across a square: ends and both sides", Square(100, 100, 500, 500), {0, 300}, {1000, 300}, true,
         {{0, 300}, {100, 300}, {500, 300}, {1000, 300}}, {"100", "400", "500"}},
        {"outline sticking out left of the origin: the start is left out", Square(-50, 100, 500, 500), {0, 300},
         {1000, 300}, true, {{-50, 300}, {500, 300}, {1000, 300}}, {"550", "500"}},
        {"guide drawn right to left keeps its own direction", Square(100, 100, 500, 500), {1000, 300}, {0, 300},
         true, {{1000, 300}, {500, 300}, {100, 300}, {0, 300}}, {"500", "400", "100"}},
        {"guide missing the outline: its two ends and one label", Square(100, 100, 500, 500), {0, 800},
         {1000, 800}, true, {{0, 800}, {1000, 800}}, {"1000"}},
        {"vertical guide, rising", Square(100, 100, 500, 500), {300, -120}, {300, 880}, true,
         {{300, -120}, {300, 100}, {300, 500}, {300, 880}}, {"220", "400", "380"}},
        {"measured line (no extension): crossings between the ends only", Square(100, 100, 500, 500), {200, 300},
         {700, 300}, false, {{200, 300}, {500, 300}, {700, 300}}, {"300", "200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CDBPoint> entries = MeasurementPoints(c.p1, c.p2, c.outline, c.extend);
        ExpectPoints(entries, c.entries);
        EXPECT_EQ(Texts(MeasurementLabels(entries)), c.labels);
    }
}

TEST(GuideMeasure, EntriesCloserThanFiveHundredthsGetNoLabel)
{
    const std::vector<CDBPoint> entries = {{0, 0}, {0.04, 0}, {10.04, 0}, {10.14, 0}};
    const std::vector<KvMeasureLabel> labels = MeasurementLabels(entries);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].after, 1u);
    EXPECT_EQ(labels[0].text, QStringLiteral("10"));
    EXPECT_NEAR(labels[0].middle.x, 5.04, 1e-9);
    EXPECT_EQ(labels[1].after, 2u);
    EXPECT_EQ(labels[1].text, QStringLiteral("0.1"));
}

namespace {

// Every label text is 20 × 10 pixels.
QSize FixedExtent(const QString&)
{
    return {20, 10};
}

KvBoxDimensionInput GlyphInput()
{
    KvBoxDimensionInput in;
    in.minX = 120;
    in.minY = -50;
    in.maxX = 800;
    in.maxY = 700.5;   // the top of a curve
    in.advanceWidth = 1000;
    in.topReference = 880;
    in.bottomReference = -120;
    in.zoom = 0.5;
    in.visLeft = -400;
    in.visRight = 1600;
    in.visBottom = -300;
    in.visTop = 1100;
    return in;
}

} // namespace

TEST(GuideMeasure, BoundingBoxDimensionsOfAKnownGlyph)
{
    const std::vector<KvBoxDimension> dims = LayoutBoxDimensions(GlyphInput(), FixedExtent);
    ASSERT_EQ(dims.size(), 4u);
    struct Want {
        KvBoxDimension::Kind kind;
        const char* text;
        QPoint from, to, centre;
    };
    // Row: the middle of the visible range (400) inside the box; column: 600.
    const Want want[] = {
        {KvBoxDimension::LeftBearing, "120", {0, 200}, {60, 200}, {30, 200}},
        {KvBoxDimension::RightBearing, "200", {400, 200}, {500, 200}, {450, 200}},
        {KvBoxDimension::TopDistance, "179.5", {300, 350}, {300, 440}, {300, 395}},
        {KvBoxDimension::BottomDistance, "70", {300, -60}, {300, -25}, {300, -43}},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].text);
        EXPECT_EQ(dims[i].kind, want[i].kind);
        EXPECT_EQ(dims[i].text, QString::fromUtf8(want[i].text));
        EXPECT_FALSE(dims[i].negative);
        EXPECT_EQ(dims[i].from, want[i].from);
        EXPECT_EQ(dims[i].to, want[i].to);
        EXPECT_EQ(dims[i].labelCentre, want[i].centre);
        // The box: the text's extent plus 4 and 2 pixels of margin.
        EXPECT_EQ(dims[i].boxRight - dims[i].boxLeft, 20 + 2 * 4);
        EXPECT_EQ(dims[i].boxTop - dims[i].boxBottom, 10 + 2 * 2);
    }
    // Arrows start four pixels inside each end.
    EXPECT_EQ(dims[0].arrowStart[0], QPoint(4, 200));
    EXPECT_EQ(dims[0].arrowStart[1], QPoint(56, 200));
    EXPECT_EQ(dims[3].arrowStart[0], QPoint(300, -56));
    EXPECT_EQ(dims[3].arrowStart[1], QPoint(300, -29));
}

TEST(GuideMeasure, BoundingBoxDimensionsPastTheirReferencesAreRedAndOutside)
{
    KvBoxDimensionInput in = GlyphInput();
    in.minX = -30;    // left of the origin
    in.maxX = 1040;   // beyond the advance
    in.maxY = 900;    // above the top reference
    in.minY = -130;   // below the bottom reference
    const std::vector<KvBoxDimension> dims = LayoutBoxDimensions(in, FixedExtent);
    ASSERT_EQ(dims.size(), 4u);
    for (const KvBoxDimension& d : dims)
        EXPECT_TRUE(d.negative) << d.text.toStdString();
    EXPECT_EQ(dims[0].text, QStringLiteral("30"));
    EXPECT_EQ(dims[0].labelCentre.x(), -15 - 10 - 4 - 4);   // left of the glyph
    EXPECT_EQ(dims[1].text, QStringLiteral("40"));
    EXPECT_EQ(dims[1].labelCentre.x(), 520 + 10 + 4 + 4);   // right of the glyph
    EXPECT_EQ(dims[2].text, QStringLiteral("20"));
    EXPECT_EQ(dims[2].labelCentre.y(), 450 + 5 + 4 + 2);    // above the glyph
    EXPECT_EQ(dims[3].text, QStringLiteral("10"));
    EXPECT_EQ(dims[3].labelCentre.y(), -65 - 5 - 4 - 2);    // below the glyph
}

TEST(GuideMeasure, LabelsTooWideForTheirDimensionMoveOutside)
{
    KvBoxDimensionInput in = GlyphInput();
    in.minX = 20;     // 5 pixels of bearing for a 20-pixel label
    in.maxX = 990;
    const std::vector<KvBoxDimension> dims = LayoutBoxDimensions(in, FixedExtent);
    ASSERT_GE(dims.size(), 2u);
    EXPECT_EQ(dims[0].labelCentre.x(), -(10 + 4 + 4));        // left of the origin
    EXPECT_EQ(dims[1].labelCentre.x(), 500 + 10 + 4 + 4);     // right of the advance line
    EXPECT_FALSE(dims[0].negative);
}

TEST(GuideMeasure, DimensionsWhoseEdgeIsOffScreenAreLeftOut)
{
    KvBoxDimensionInput in = GlyphInput();
    in.visLeft = 200;     // the glyph's left edge (120) is off screen
    in.visTop = 600;      // and its top (700.5)
    const std::vector<KvBoxDimension> dims = LayoutBoxDimensions(in, FixedExtent);
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[0].kind, KvBoxDimension::RightBearing);
    EXPECT_EQ(dims[1].kind, KvBoxDimension::BottomDistance);
    // The row follows the middle of the visible range: (−300 + 600) / 2 font units.
    EXPECT_EQ(dims[0].from.y(), 75);
}

TEST(GuideMeasure, AGuidesStretchInTheViewKeepsSteepLinesExact)
{
    // cross = offset + slope · along, in the box along -400 … 400, cross -300 … 300.
    const struct {
        double offset, slope;
        bool inside;
        double from, to;
    } cases[] = {
        {100, 0, true, -400, 400},                      // level: the whole width
        {500, 0, false, 0, 0},                          // level, above the box
        {0, 1, true, -300, 300},                        // leaves by the cross bounds
        {500, 1e12, true, -800e-12, -200e-12},          // all but upright: just left of along = 0
        {500, -1e12, true, 200e-12, 800e-12},
        {0, std::nan(""), false, 0, 0},
        {0, std::numeric_limits<double>::infinity(), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.slope);
        double from = 0, to = 0;
        ASSERT_EQ(GuideStretchInBox(c.offset, c.slope, 400, -400, 300, -300, from, to), c.inside);
        if (!c.inside)
            continue;
        EXPECT_GE(from, -400);
        EXPECT_LE(to, 400);
        EXPECT_LE(from, to);
        EXPECT_NEAR(from, c.from, 1e-15);
        EXPECT_NEAR(to, c.to, 1e-15);
    }
}
