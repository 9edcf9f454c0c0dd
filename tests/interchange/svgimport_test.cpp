// The SVG reader: number scanning, shapes, transforms, every path command and arc
// flag, placement and joining, and the refusals (no canvas, points out of range).

#include "interchange/svgimport.h"

#include "geometry/cubictoquad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// An expected point. In the flags, 1 marks a point on the curve and 0 a control point, 0x0100 the
// start of a contour and 0x0200 its end. So 0x0101 is an on-curve start, 0x0201 an on-curve end,
// and a last point without 0x0200 belongs to a figure left open.
struct SvgPoint {
    double x, y;
    uint16_t flags;
};

// Wraps the body in a root element and hands back the reader with its figures. They are still in
// canvas units with y pointing down; the placement into the em box is tested through
// ReadSvgOutline. A failed parse is recorded, but the object is returned all the same.
CSVG ParseSvg(const QString& body, const QString& svgAttributes = QStringLiteral("viewBox=\"0 0 1000 1000\""),
              double tolerance = 0.8)
{
    const QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" %1>%2</svg>").arg(svgAttributes, body);
    CSVG svg;
    EXPECT_TRUE(svg.Parse(text.toUtf8(), tolerance));
    return svg;
}

// A path element gives one figure even if its data yields no points, so an empty result is tested
// by the points and not by the number of figures. If the figure is missing, the expectation fails
// and an empty list keeps the caller from indexing past the end.
std::vector<CDBGlyphPoint> PathPoints(const QString& d)
{
    CSVG svg = ParseSvg(QStringLiteral("<path d=\"%1\"/>").arg(d));
    EXPECT_EQ(svg.m_arrFigures.size(), 1u) << d.toStdString();
    return svg.m_arrFigures.empty() ? std::vector<CDBGlyphPoint>{} : svg.m_arrFigures[0].points;
}

void ExpectPoints(const std::vector<CDBGlyphPoint>& got, const std::vector<SvgPoint>& want, const std::string& what)
{
    // The assertion leaves only this helper, so a caller with a table goes on to its next row. It
    // also keeps the loop from indexing a list that is too short.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << what << " point " << i;
        EXPECT_EQ(got[i].flags, want[i].flags) << what << " point " << i;
    }
}

} // namespace

TEST(SvgNumbers, TokenScanner)
{
    // The end is the index just behind the token, where the next scan begins. A sign that does not
    // follow an exponent letter ends the number, as in "10-5", and so does a second dot, as in
    // "-1.5.5". Text without a number gives an empty token and leaves the index where it was,
    // while "--1" uses up one sign and gives "-".
    struct Case {
        const char* text;
        const char* token;
        size_t end;
    } cases[] = {
        {"10-5", "10", 2},      {"-1.5.5", "-1.5", 4},  {"1e-3,", "1e-3", 4}, {".5.5", ".5", 2},
        {"+.5e+2x", "+.5e+2", 6}, {"abc", "", 0},       {"1.e5", "1.e5", 4},  {"--1", "-", 1},
    };
    for (const Case& c : cases) {
        std::string token;
        EXPECT_EQ(CSVG::ReadNumberToken(c.text, 0, token), c.end) << c.text;
        EXPECT_EQ(token, c.token) << c.text;
    }
    EXPECT_DOUBLE_EQ(CSVG::LeadingNumber("1e-3"), 0.001);
    EXPECT_DOUBLE_EQ(CSVG::LeadingNumber("+.5e+2"), 50.0);
    EXPECT_DOUBLE_EQ(CSVG::LeadingNumber("12px"), 12.0);
    EXPECT_DOUBLE_EQ(CSVG::LeadingNumber("x"), 0.0);
    // A value too large for a double becomes infinite instead of being cut to a limit, so later
    // range checks can still recognise it.
    EXPECT_TRUE(std::isinf(CSVG::LeadingNumber("1e999")));
    EXPECT_EQ(CSVG::SkipSpaces(" \t\r\nx", 0), 4u);
}

TEST(SvgCanvas, ViewBoxWidthHeightAndUnits)
{
    // Lengths are counted at 90 units to the inch. A millimetre is 90 / 25.4, about 3.5433071, and
    // the factor used is 3.543307, so 10mm gives 35.43307 within the narrow tolerance.
    CSVG a = ParseSvg(QString(), QStringLiteral("width=\"10mm\" height=\"10mm\""));
    EXPECT_NEAR(a.m_dCanvasWidth, 35.43307, 1e-9);
    EXPECT_NEAR(a.m_dCanvasHeight, 35.43307, 1e-9);
    // A plain width loses its fraction, 100.7 becoming 100, and a percent sign leaves the number
    // as it is: 50% gives 50.
    CSVG b = ParseSvg(QString(), QStringLiteral("width=\"100.7\" height=\"50%\""));
    EXPECT_EQ(b.m_dCanvasWidth, 100.0);
    EXPECT_EQ(b.m_dCanvasHeight, 50.0);
    // A viewBox separated by commas alone gives a canvas of zero, and the width attribute does not
    // step in for it.
    CSVG c = ParseSvg(QString(), QStringLiteral("viewBox=\"0,0,100,100\" width=\"5\""));
    EXPECT_EQ(c.m_dCanvasWidth, 0.0);
    EXPECT_EQ(c.m_dCanvasHeight, 0.0);
    CSVG d = ParseSvg(QString(), QStringLiteral("viewBox=\"5 6 7 8\""));
    EXPECT_EQ(d.m_ptOrigin.x, 5.0);
    EXPECT_EQ(d.m_ptOrigin.y, 6.0);
    EXPECT_EQ(d.m_dCanvasHeight, 8.0);
    QString unit;
    // The unit comes back in lower case, so "PT" and "pt" find the same factor. A unit without a
    // factor of its own counts as 1.
    EXPECT_EQ(CSVG::SplitUnit(QStringLiteral("12.5PT"), unit), QStringLiteral("12.5"));
    EXPECT_EQ(unit, QStringLiteral("pt"));
    EXPECT_EQ(CSVG::GetUnitFactor(QStringLiteral("in")), 90.0);
    EXPECT_EQ(CSVG::GetUnitFactor(QStringLiteral("em")), 1.0);
}

TEST(SvgShapes, RectanglesCirclesLinesPolygons)
{
    // Nine elements give four figures. The negative corner radius, the zero width, the zero circle
    // radius, the ellipse without ry and the polyline with an odd coordinate leave no figure, so
    // the indexes below refer to the shapes that remain.
    CSVG svg = ParseSvg(QStringLiteral("<rect x=\"1\" y=\"2\" width=\"10\" height=\"20\"/>"
                                       "<rect width=\"20\" height=\"10\" rx=\"50\"/>"
                                       "<rect width=\"10\" height=\"10\" rx=\"-1\"/>"
                                       "<rect width=\"0\" height=\"10\"/>"
                                       "<circle r=\"0\"/><circle cx=\"5\" r=\"10\"/>"
                                       "<ellipse rx=\"3\"/>"
                                       "<polygon points=\"0,0 10,0 10,10\"/>"
                                       "<polyline points=\"0,0 10\"/>"));
    ASSERT_EQ(svg.m_arrFigures.size(), 4u);
    // The contour starts at the corner with the larger y, (1, 2 + 20), and its last point carries
    // the end flag without repeating the first.
    ExpectPoints(svg.m_arrFigures[0].points, {{1, 22, 0x0101}, {1, 2, 1}, {11, 2, 1}, {11, 22, 0x0201}}, "rect");
    const auto& rounded = svg.m_arrFigures[1].points;
    // The radius of 50 is cut per axis to half the side: 10 of the width 20 and 5 of the height
    // 10. The last point is a control point, so the contour closes into its first point and does
    // not repeat it.
    ASSERT_EQ(rounded.size(), 16u);
    EXPECT_NEAR(rounded[0].y, 10 - 5, 1e-9);   // ry takes rx, cut to h/2
    EXPECT_NEAR(rounded[4].x, 10, 1e-9);       // rx cut to w/2
    EXPECT_EQ(rounded[15].flags, 0x0200);
    const auto& circle = svg.m_arrFigures[2].points;
    // Twelve points are four on the curve and two controls for each quarter.
    ASSERT_EQ(circle.size(), 12u);
    int onCurve = 0;
    for (const auto& p : circle)
        onCurve += p.flags & 1;
    EXPECT_EQ(onCurve, 4);
    ExpectPoints(svg.m_arrFigures[3].points, {{0, 0, 0x0101}, {10, 0, 1}, {10, 10, 0x0201}}, "polygon");
}

TEST(SvgShapes, WalkSkipsAndMatchesNames)
{
    // Element names match in any case, so RECT inside defs is read. The contents of clipPath and
    // pattern and of a group with display none are passed over, and use and text add no figure.
    CSVG svg = ParseSvg(QStringLiteral("<defs><RECT width=\"1\" height=\"1\"/></defs>"
                                       "<clipPath><rect width=\"1\" height=\"1\"/></clipPath>"
                                       "<pattern><rect width=\"1\" height=\"1\"/></pattern>"
                                       "<g display=\"none\"><rect width=\"1\" height=\"1\"/></g>"
                                       "<use href=\"#x\"/><text>a</text>"));
    EXPECT_EQ(svg.m_arrFigures.size(), 1u);   // the one inside defs
    CSVG viewbox = ParseSvg(QString(), QStringLiteral("viewbox=\"0 0 10 10\""));
    EXPECT_EQ(viewbox.m_dCanvasHeight, 0.0);  // attribute names keep their case
}

TEST(SvgShapes, ElementsAfterPassedOverOnesAreRead)
{
    // The file is read as a stream: children passed over end with their own element,
    // also when it holds one of the same name, and what follows is read as before.
    struct Case {
        // Each body holds exactly one figure that may be read, standing after something to be
        // passed over. If the skipping ended too early, more figures would appear; if it ended too
        // late, the last rectangle would be missing.
        const char* body;
        // The third row expects 100 + 7 = 107, because a group's transform goes on working for the
        // siblings after the group.
        double x;   // the first point of the one figure read
    } cases[] = {
        {"<g display='none'><pattern><rect width='1' height='1'/></pattern><rect width='1' height='1'/></g>"
         "<rect x='7' width='1' height='1'/>", 7},
        {"<marker><marker><rect width='1' height='1'/></marker><rect width='1' height='1'/></marker>"
         "<rect x='7' width='1' height='1'/>", 7},
        {"<g transform='translate(100)'><clipPath><rect width='1' height='1'/></clipPath></g>"
         "<rect x='7' width='1' height='1'/>", 107},
        // Names as written: an undeclared prefix loads, and a prefixed shape is not one.
        {"<svg:rect width='1' height='1'/><rect x='7' width='1' height='1'/>", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CSVG svg = ParseSvg(QString::fromLatin1(c.body));
        ASSERT_EQ(svg.m_arrFigures.size(), 1u);
        EXPECT_EQ(svg.m_arrFigures[0].points[0].x, c.x);
    }
    // A nested canvas sets the canvas again; a fault after the drawing refuses it all.
    CSVG nested = ParseSvg(QStringLiteral("<svg viewBox='5 5 20 20'><rect x='6' width='1' height='1'/></svg>"));
    EXPECT_EQ(nested.m_dCanvasHeight, 20.0);
    ASSERT_EQ(nested.m_arrFigures.size(), 1u);
    EXPECT_EQ(nested.m_arrFigures[0].points[0].x, 1.0);
    CSVG broken;
    // A second root element is an error that comes to light after the rectangle has been read; the
    // figures collected until then are dropped along with it.
    EXPECT_FALSE(broken.Parse("<svg viewBox='0 0 10 10'><rect width='1' height='1'/></svg><svg/>", 0.8));
    EXPECT_TRUE(broken.NotLoaded());
    EXPECT_TRUE(broken.m_arrFigures.empty());
}

TEST(SvgTransforms, KeywordsAndMatrix)
{
    // A list works from right to left, as nested coordinate systems do. For "translate(10,20)
    // rotate(90)" the point (1,0) is first turned to (0,1) and then moved to (10,21). With
    // "scale(2,3) translate(1 1)" it moves to (2,1) and is then scaled to (4,3). A turn by 180
    // about (1,1) takes it to (2 - 1, 2 - 0) = (1,2).
    struct Case {
        const char* transform;
        double x, y;   // where (1, 0) goes
    } cases[] = {
        {"translate(10,20) rotate(90)", 10, 21},
        {"translate(5)", 6, 0},
        {"scale(2)", 2, 0},
        {"rotate(90 10)", 1, 0},                  // two numbers: not applied
        {"rotate(180 1 1)", 1, 2},
        {"matrix(1,0,0,1,10,20)", 11, 20},
        {"matrix(1 ,0,0,1,10,20)", 1, 0},         // a blank before a comma: not applied
        {"skewY(45)", 1, 1},
        {"scale(2,3) translate(1 1)", 4, 3},
        {"translate(1e2)", 2, 2},                 // no exponent: "e" ends the 1 and 2 is a second number
    };
    for (const Case& c : cases) {
        CSVGFigure f;
        // The point (1,0) lies off the origin, so turns, scales and skews leave a visible trace in
        // it as well as moves.
        f.points.emplace_back(1.0, 0.0, uint16_t(1));
        CSVG::ApplyTransform(QString::fromLatin1(c.transform), f);
        EXPECT_NEAR(f.points[0].x, c.x, 1e-9) << c.transform;
        EXPECT_NEAR(f.points[0].y, c.y, 1e-9) << c.transform;
    }
}

TEST(SvgTransforms, GroupTransformStaysForFollowingSiblings)
{
    // The second line stands outside the group and is still moved by 100. The next group, which
    // has no transform of its own, ends that effect, so the third line starts at 0 again.
    CSVG svg = ParseSvg(QStringLiteral("<g transform=\"translate(100)\"><line x2=\"1\"/></g><line x2=\"1\"/>"
                                       "<g><line x2=\"1\"/></g>"));
    ASSERT_EQ(svg.m_arrFigures.size(), 3u);
    EXPECT_EQ(svg.m_arrFigures[0].points[0].x, 100.0);
    EXPECT_EQ(svg.m_arrFigures[1].points[0].x, 100.0);
    EXPECT_EQ(svg.m_arrFigures[2].points[0].x, 0.0);
}

TEST(SvgPath, CommandsTable)
{
    // Further number pairs after M are read as lines. A line back to the start right before Z adds
    // no second copy of the start point. A contour without Z stays open, but a following M ends
    // the one before it, which is why (10,10) carries the end flag in the row with two contours.
    // Drawing without an M begins at (0,0), and drawing after Z begins a new contour at the start
    // of the closed one.
    struct Case {
        const char* d;
        // In the Q row the on-curve point (5,10) is missing, since it is the middle of the
        // controls (0,10) and (10,10) and so is implied. T mirrors the last control, (0,10) about
        // (5,10) giving (10,10), and draws a straight line if there was no curve before it. An arc
        // with a zero radius becomes a line, and one that ends where it starts adds nothing. The
        // numbers after an unknown letter are passed over, and incomplete data leaves no points.
        std::vector<SvgPoint> points;
    } cases[] = {
        {"M 10 10 L 20 10 L 20 20 Z", {{10, 10, 0x0101}, {20, 10, 1}, {20, 20, 0x0201}}},
        {"M 10 10 L 20 10 L 20 20 L 10 10 Z", {{10, 10, 0x0101}, {20, 10, 1}, {20, 20, 0x0201}}},
        {"M 0 0 10 0 10 10", {{0, 0, 0x0101}, {10, 0, 1}, {10, 10, 1}}},
        {"m 5 5 l 10 0 l 0 10 z", {{5, 5, 0x0101}, {15, 5, 1}, {15, 15, 0x0201}}},
        {"M 0 0 L 10 0 L 10 10 M 20 20 L 30 20 L 30 30 Z",
         {{0, 0, 0x0101}, {10, 0, 1}, {10, 10, 0x0201}, {20, 20, 0x0101}, {30, 20, 1}, {30, 30, 0x0201}}},
        {"M 1 2 H 5 V 7 h 1 v 1", {{1, 2, 0x0101}, {5, 2, 1}, {5, 7, 1}, {6, 7, 1}, {6, 8, 1}}},
        {"L 10 10 L 10 0 Z", {{0, 0, 0x0101}, {10, 10, 1}, {10, 0, 0x0201}}},
        {"M 0 0 Q 0 10 5 10 10 10 10 0", {{0, 0, 0x0101}, {0, 10, 0}, {10, 10, 0}, {10, 0, 1}}},
        {"M 0 0 q 0 10 5 10 t 5 -10", {{0, 0, 0x0101}, {0, 10, 0}, {5, 10, 1}, {10, 10, 0}, {10, 0, 1}}},
        {"M 0 0 L 5 0 T 10 10", {{0, 0, 0x0101}, {5, 0, 1}, {10, 10, 1}}},
        {"M 0 0 A 0 10 0 0 1 20 0", {{0, 0, 0x0101}, {20, 0, 1}}},
        {"M 0 0 L 5 5 A 10 10 0 0 1 5 5", {{0, 0, 0x0101}, {5, 5, 1}}},
        {"10 20", {}},
        {"M 10", {}},
        {"M 0 0 L 1 1 X 5 5 L 2 2", {{0, 0, 0x0101}, {1, 1, 1}, {2, 2, 1}}},
        {"M0,0L10,0,10,10z", {{0, 0, 0x0101}, {10, 0, 1}, {10, 10, 0x0201}}},
        {"M 0 0 L 10 0 L 10 10 Z L 0 10", {{0, 0, 0x0101}, {10, 0, 1}, {10, 10, 0x0201}, {0, 0, 0x0101}, {0, 10, 1}}},
    };
    // The path text itself is passed as the label, so a failure names its row.
    for (const Case& c : cases)
        ExpectPoints(PathPoints(QString::fromLatin1(c.d)), c.points, c.d);
}

TEST(SvgPath, HalfCircleArcIsCutAtTheAxis)
{
    // From theta1 = pi sweeping pi, cut at (10, -10): two pieces of two controls each.
    const auto pts = PathPoints(QStringLiteral("M 0 0 A 10 10 0 0 1 20 0"));
    ASSERT_EQ(pts.size(), 7u);
    // Each quarter is drawn by two quadratic curves of 45 degrees, whose controls lie on the
    // tangents at a distance of r * tan(22.5°) = 4.142 from the quarter's ends. The on-curve point
    // between two such controls is implied, so the whole list is 1 + 2 * (2 + 1) = 7 points.
    const double k = 0.414213562373 * 10;
    ExpectPoints(pts, {{0, 0, 0x0101}, {0, -k, 0}, {10 - k, -10, 0}, {10, -10, 1}, {10 + k, -10, 0}, {20, -k, 0},
                       {20, 0, 1}},
                 "half circle");
}

TEST(SvgPath, EveryArcFlagEndsOnTheEllipse)
{
    // Four arcs from (0,0) to (10,0) on radius 10: the flags choose the centre above
    // or below and the short or long way round.
    struct Case {
        int large, sweep;
        // Both possible centres lie on the line through the chord's middle (5,0), at a distance of
        // sqrt(10² - 5²) = 8.660. Equal flags choose the one with negative y, different flags the
        // one with positive y.
        double centreY;   // y of the circle's centre
        bool longWay;
    } cases[] = {{0, 0, -8.660254037844, false}, {0, 1, 8.660254037844, false},
                 {1, 0, 8.660254037844, true}, {1, 1, -8.660254037844, true}};
    for (const Case& c : cases) {
        const auto pts = PathPoints(QStringLiteral("M 0 0 A 10 10 0 %1 %2 10 0").arg(c.large).arg(c.sweep));
        ASSERT_GE(pts.size(), 4u);
        EXPECT_NEAR(pts.back().x, 10.0, 1e-9);
        EXPECT_NEAR(pts.back().y, 0.0, 1e-9);
        for (const auto& p : pts) {
            // Control points lie off the circle, so the distance to the centre is checked for
            // on-curve points alone.
            if (p.flags & 1) {
                EXPECT_NEAR(std::hypot(p.x - 5.0, p.y - c.centreY), 10.0, 1e-6)
                    << c.large << c.sweep << " at " << p.x << "," << p.y;
            }
        }
        // The long way round reaches 8.66 + 10 = 18.66 from the chord and the short way 10 - 8.66
        // = 1.34, so a limit of 12 tells them apart clearly.
        double extreme = 0;
        for (const auto& p : pts)
            extreme = std::max(extreme, std::fabs(p.y));
        EXPECT_EQ(extreme > 12.0, c.longWay) << c.large << c.sweep;
    }
    // A radius too small is scaled up to reach; a rotated ellipse stays on itself.
    const auto small = PathPoints(QStringLiteral("M 0 0 a 1 1 0 0 1 20 0"));
    EXPECT_NEAR(small.back().x, 20.0, 1e-9);
    const auto rotated = PathPoints(QStringLiteral("M 0 0 A 20 10 30 1 0 10 10"));
    EXPECT_NEAR(rotated.back().x, 10.0, 1e-9);
    EXPECT_NEAR(rotated.back().y, 10.0, 1e-9);
}

TEST(SvgPath, CompactArcFlagsReadAsWritten)
{
    const auto spaced = PathPoints(QStringLiteral("M 0 0 a 10 10 0 1 0 20 0 A 5 5 0 0 1 30 0"));
    // Each flag is a single digit that needs no separator behind it: "1020 0" is large 1, sweep 0,
    // then the end point 20 0, and "0130 0" is 0, 1, then 30 0. An ordinary number scan would take
    // 1020 as one value.
    const auto compact = PathPoints(QStringLiteral("M0 0a10 10 0 1020 0A5 5 0 0130 0"));
    ASSERT_EQ(spaced.size(), compact.size());
    for (size_t i = 0; i < spaced.size(); ++i) {
        EXPECT_NEAR(spaced[i].x, compact[i].x, 1e-9);
        EXPECT_NEAR(spaced[i].y, compact[i].y, 1e-9);
    }
    // A flag written as another number still sets the flag when it is not 0.
    const auto numeric = PathPoints(QStringLiteral("M 0 0 a 10 10 0 1 5 20 0"));
    const auto one = PathPoints(QStringLiteral("M 0 0 a 10 10 0 1 1 20 0"));
    ASSERT_EQ(numeric.size(), one.size());
    EXPECT_NEAR(numeric[2].y, one[2].y, 1e-9);
}

TEST(SvgPath, CubicsAndSmoothCubics)
{
    // S gives no first control; it is the last control mirrored at the join, (100,100) about
    // (100,0), which is (100,-100).
    const auto pts = PathPoints(QStringLiteral("M 0 0 C 0 100 100 100 100 0 S 200 -100 200 0"));
    ASSERT_GE(pts.size(), 5u);
    EXPECT_EQ(pts.front().flags, 0x0101);
    EXPECT_EQ(pts.back().x, 200.0);
    EXPECT_EQ(pts.back().flags, 1);
    // The reflected control makes the join smooth: the points around (100, 0) lie on
    // one line through it.
    size_t mid = 0;
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i].x == 100.0 && pts[i].y == 0.0 && (pts[i].flags & 1))
            mid = i;
    ASSERT_GT(mid, 0u);
    const auto& a = pts[mid - 1];
    const auto& b = pts[mid + 1];
    // The cross product of the two directions from the join is zero when both neighbours and the
    // join lie on one line, that is, when the tangent does not break there.
    EXPECT_NEAR((a.y - 0.0) * (b.x - 100.0) - (b.y - 0.0) * (a.x - 100.0), 0.0, 1e-6);
}

TEST(SvgPath, SmallCanvasConvertsAtThousandUnits)
{
    // The same curve on a 100-unit and on a 1000-unit canvas gives the same shape.
    CSVG small = ParseSvg(QStringLiteral("<path d=\"M 0 0 C 0 50 100 50 100 0\"/>"),
                          QStringLiteral("viewBox=\"0 0 100 100\""));
    CSVG large = ParseSvg(QStringLiteral("<path d=\"M 0 0 C 0 500 1000 500 1000 0\"/>"));
    const auto& s = small.m_arrFigures.at(0).points;
    const auto& l = large.m_arrFigures.at(0).points;
    ASSERT_EQ(s.size(), l.size());
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(s[i].x * 10, l[i].x, 1e-6);
}

TEST(SvgPath, LongCubicIsSubdividedNotWrapped)
{
    // Far beyond the converter's coordinate window: halved and moved into range, the
    // quadratic points still follow the curve.
    CSVG svg = ParseSvg(QStringLiteral("<path d=\"M 0 0 C 0 200000 200000 200000 200000 0\"/>"),
                        QStringLiteral("viewBox=\"0 0 400000 400000\""));
    const auto& pts = svg.m_arrFigures.at(0).points;
    ASSERT_GT(pts.size(), 4u);
    for (const auto& p : pts) {
        EXPECT_GE(p.x, -1.0);
        EXPECT_LE(p.x, 200001.0);
        EXPECT_GE(p.y, -1.0);
        EXPECT_LE(p.y, 200001.0);
    }
    // The top of the curve (t = 0.5) is at y = 150000; some point must come close.
    double top = 0;
    for (const auto& p : pts)
        if (p.flags & 1)
            top = std::max(top, p.y);
    EXPECT_NEAR(top, 150000.0, 2.0);
}

TEST(SvgPlacement, CanvasFillsTheEmBox)
{
    const QByteArray bytes = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                             "<polygon points='0,0 100,0 100,100'/></svg>";
    SvgOutline outline;
    // The em box is 880 + 120 = 1000 high and the canvas 100, so the scale is 10. y turns into 880
    // - 10 * y: the top edge lands at 880 and the bottom at -120. The advance is the canvas width
    // times the scale, 100 * 10 = 1000.
    ASSERT_EQ(ReadSvgOutline(bytes, 880, 120, 0.8, outline), SvgReadResult::Ok);
    ASSERT_EQ(outline.points.size(), 3u);
    EXPECT_EQ(outline.points[0].x, 0);
    EXPECT_EQ(outline.points[0].y, 880);
    EXPECT_EQ(outline.points[2].x, 1000);
    EXPECT_EQ(outline.points[2].y, -120);
    // Imported points arrive selected, in addition to their curve and contour flags.
    EXPECT_EQ(outline.points[2].flags, 0x0201 | kPointSelected);
    EXPECT_EQ(outline.advanceWidth, 1000);
}

TEST(SvgPlacement, OpenFiguresAreJoinedOrDropped)
{
    // With 800 + 200 units of em over a canvas of 1000 the scale is 1, so the drawing's distances
    // hold unchanged in the result.
    auto read = [](const char* body) {
        const QByteArray bytes = QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'>") +
                                 body + "</svg>";
        SvgOutline outline;
        EXPECT_EQ(ReadSvgOutline(bytes, 800, 200, 0.8, outline), SvgReadResult::Ok);
        return outline.points;
    };
    // Three separate lines, each an open figure, whose ends meet at the corners of a triangle.
    const auto triangle = read("<line x1='0' y1='0' x2='10' y2='0'/><line x1='10' y1='0' x2='10' y2='10'/>"
                               "<line x1='10' y1='10' x2='0' y2='0'/>");
    // One closed contour (its repeated corner goes with the import's clean-up).
    ASSERT_GE(triangle.size(), 3u);
    EXPECT_TRUE(triangle.front().flags & kPointContourStart);
    EXPECT_TRUE(triangle.back().flags & kPointContourEnd);
    for (size_t i = 1; i + 1 < triangle.size(); ++i)
        EXPECT_FALSE(triangle[i].flags & (kPointContourStart | kPointContourEnd));
    // A figure that finds no partner is kept and closed if it has at least three points; with two
    // points it would enclose no area, and it is dropped.
    EXPECT_TRUE(read("<line x1='0' y1='0' x2='10' y2='0'/>").empty());
    EXPECT_EQ(read("<polyline points='0,0 10,0 10,10'/>").size(), 3u);
    EXPECT_TRUE(read("<polyline points='0,0 10,0'/>").empty());
    // Reversed pieces: first meets first, last meets last.
    const auto reversed = read("<line x1='10' y1='0' x2='0' y2='0'/><line x1='10' y1='0' x2='10' y2='10'/>"
                               "<line x1='0' y1='0' x2='10' y2='10'/>");
    ASSERT_GE(reversed.size(), 3u);
    int ends = 0;
    for (const CGlyphPoint& p : reversed)
        ends += (p.flags & kPointContourEnd) ? 1 : 0;
    // A single contour end means that all three lines went into one contour.
    EXPECT_EQ(ends, 1);
}

TEST(SvgPlacement, RefusalsInsteadOfDivisionAndWrap)
{
    SvgOutline outline;
    // A recognisable point put in beforehand, so that a refusal which cleared or partly filled the
    // outline would show at the end.
    outline.points.push_back(CGlyphPoint(int16_t(1), int16_t(2), uint16_t(3)));
    // A root without viewBox or size has no canvas to scale from. A zero or negative height counts
    // the same, because the scale is the em height divided by it.
    EXPECT_EQ(ReadSvgOutline("<svg><rect width='1' height='1'/></svg>", 800, 200, 0.8, outline),
              SvgReadResult::NoCanvas);
    EXPECT_EQ(ReadSvgOutline("<svg viewBox='0 0 0 0'/>", 800, 200, 0.8, outline), SvgReadResult::NoCanvas);
    EXPECT_EQ(ReadSvgOutline("<svg viewBox='0 0 10 -10'/>", 800, 200, 0.8, outline), SvgReadResult::NoCanvas);
    // The scale is 1000 / 10 = 100, so the width of 1000 would become 100000, more than the 16-bit
    // coordinates of a glyph point can hold.
    EXPECT_EQ(ReadSvgOutline("<svg viewBox='0 0 10 10'><rect width='1000' height='1'/></svg>", 800, 200, 0.8,
                             outline),
              SvgReadResult::OutOfRange);
    EXPECT_EQ(ReadSvgOutline("<svg viewBox='0 0 10 10'><rect width='1e300' height='1e300'/></svg>", 800, 200, 0.8,
                             outline),
              SvgReadResult::OutOfRange);
    // The number 1e400 is read as infinity, and it has to be refused as out of range before a
    // conversion to an integer.
    EXPECT_EQ(ReadSvgOutline("<svg viewBox='0 0 10 10'><path d='M 0 0 L 1e400 5 Z'/></svg>", 800, 200, 0.8,
                             outline),
              SvgReadResult::OutOfRange);
    // A document that breaks off inside a tag and an empty one are told apart from a drawing
    // without a canvas: they give NotLoaded.
    EXPECT_EQ(ReadSvgOutline("<svg viewBox='0 0 10 10'><rect", 800, 200, 0.8, outline), SvgReadResult::NotLoaded);
    EXPECT_EQ(ReadSvgOutline("", 800, 200, 0.8, outline), SvgReadResult::NotLoaded);
    // Every refusal left the outline as it was.
    ASSERT_EQ(outline.points.size(), 1u);
    EXPECT_EQ(outline.points[0].x, 1);
}

TEST(SvgLoading, NoExternalEntitiesAndBoundedExpansion)
{
    // An external entity is not fetched, and a billion-laughs document is refused
    // instead of expanded.
    const QByteArray external = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
                                "<svg viewBox='0 0 10 10'><text>&x;</text></svg>";
    SvgOutline outline;
    const SvgReadResult r = ReadSvgOutline(external, 800, 200, 0.8, outline);
    // Either outcome is accepted, as the parser may pass over the reference or refuse the
    // document; what counts is that no outline comes out of it.
    EXPECT_TRUE(r == SvgReadResult::Ok || r == SvgReadResult::NotLoaded);
    EXPECT_TRUE(outline.points.empty());
    // Each entity holds the one before it ten times, starting from ten letters. The nine steps
    // from b to j would thus make 10 * 10^9 characters out of a text of a few hundred bytes.
    QByteArray laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'>";
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += QByteArray("<!ENTITY ") + c + " '" + QByteArray("&") + char(c - 1) + ";" + QByteArray("&") +
                  char(c - 1) + ";" + QByteArray("&") + char(c - 1) + ";" + QByteArray("&") + char(c - 1) + ";" +
                  QByteArray("&") + char(c - 1) + ";" + QByteArray("&") + char(c - 1) + ";" + QByteArray("&") +
                  char(c - 1) + ";" + QByteArray("&") + char(c - 1) + ";" + QByteArray("&") + char(c - 1) + ";" +
                  QByteArray("&") + char(c - 1) + ";'>";
    laughs += "]><svg viewBox='0 0 10 10'><rect width='&j;' height='1'/></svg>";
    EXPECT_NE(ReadSvgOutline(laughs, 800, 200, 0.8, outline), SvgReadResult::OutOfRange);
}

TEST(SvgLoading, NestingIsBoundedAndADeeperFileIsRefused)
{
    // A rectangle inside `groups` nested groups: at the bound it is read, one level
    // deeper the file is refused, and tens of thousands of levels are refused
    // without walking them.
    auto nested = [](int groups) {
        // Builds valid, balanced text for any number of groups, so that the depth alone decides
        // between reading and refusing.
        QByteArray text = "<svg viewBox='0 0 10 10'>";
        for (int i = 0; i < groups; ++i)
            text += "<g>";
        text += "<rect x='1' y='1' width='2' height='2'/>";
        for (int i = 0; i < groups; ++i)
            text += "</g>";
        return text + "</svg>";
    };
    const struct {
        int groups;
        SvgReadResult result;
    } cases[] = {
        {kMaxSvgNesting - 1, SvgReadResult::Ok},
        {kMaxSvgNesting, SvgReadResult::TooDeep},
        {100000, SvgReadResult::TooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groups);
        SvgOutline outline;
        EXPECT_EQ(ReadSvgOutline(nested(c.groups), 800, 200, 0.8, outline), c.result);
        // The rectangle gives four points if it is read; a refused file leaves the outline empty
        // instead of holding what came before the bound.
        EXPECT_EQ(outline.points.size(), c.result == SvgReadResult::Ok ? 4u : 0u);
    }
    // The reader alone holds the same bound.
    for (int groups : {kMaxSvgNesting - 1, kMaxSvgNesting}) {
        CSVG svg;
        // The same two depths given straight to the reader, so the bound does not depend on the
        // checks around it. After a refusal no figure may be left in the reader.
        EXPECT_EQ(svg.Parse(nested(groups), 0.8), groups < kMaxSvgNesting);
        EXPECT_EQ(svg.m_arrFigures.size(), groups < kMaxSvgNesting ? 1u : 0u);
    }
}

namespace {

// The joining of open figures written as its rule reads, pass after pass over the
// whole list, to check the reader's indexed joining against.
std::vector<std::vector<CDBGlyphPoint>> JoinAsWritten(std::vector<std::vector<CDBGlyphPoint>> open)
{
    // Closeness is judged on each axis separately with a strict limit of 0.1, so ends 0.05 apart
    // meet.
    auto meet = [](const CDBGlyphPoint& a, const CDBGlyphPoint& b) {
        return std::fabs(a.x - b.x) < 0.1 && std::fabs(a.y - b.y) < 0.1;
    };
    const uint16_t start = kPointContourStart;
    std::vector<std::vector<CDBGlyphPoint>> closed;
    // Each pass does at most one join or closing and then starts again from the first figure. The
    // order of the steps is part of the rule, because it decides the order and direction of the
    // contours in the result.
    for (bool pass = true; pass;) {
        pass = false;
        for (size_t fi = 0; fi < open.size() && !pass; ++fi) {
            // A copy, since its flags are changed below and open[fi] is overwritten by the joined
            // figure later.
            std::vector<CDBGlyphPoint> f = open[fi];
            // Closing is tried before joining, so a figure whose own ends meet is not joined to
            // another one that passes through the same point.
            if (meet(f.front(), f.back())) {
                f.back().flags |= kPointContourEnd;
                closed.push_back(f);
                open.erase(open.begin() + std::ptrdiff_t(fi));
                // Closing the first figure starts another pass. Closing a later one ends the
                // joining altogether, and the figures still open go to the rule for the rest at
                // the label.
                pass = fi == 0;
                if (!pass)
                    goto done;
                break;
            }
            // Starting behind fi is enough, as pairs with an earlier figure were tried when that
            // one was f.
            for (size_t gi = fi + 1; gi < open.size(); ++gi) {
                const std::vector<CDBGlyphPoint> g = open[gi];
                std::vector<CDBGlyphPoint> joined;
                if (meet(f.front(), g.front())) {
                    // The point where the two meet must appear once. g is turned round without its
                    // first point and f follows: (0,0)(0,10) as g and (0,0)(10,0) as f give
                    // (0,10)(0,0)(10,0). The start flag moves to the new first point, and g's own
                    // goes with the point left out.
                    joined.assign(g.rbegin(), g.rend() - 1);
                    joined.front().flags |= start;
                    f.front().flags &= uint16_t(~start);
                    joined.insert(joined.end(), f.begin(), f.end());
                } else if (meet(f.front(), g.back())) {
                    // g keeps its direction and its start flag and gives up its last point, which
                    // f's first one replaces. That point now lies inside the contour, so it loses
                    // its start flag.
                    joined.assign(g.begin(), g.end() - 1);
                    f.front().flags &= uint16_t(~start);
                    joined.insert(joined.end(), f.begin(), f.end());
                } else if (meet(f.back(), g.front())) {
                    joined = f;
                    // g's first point is the shared one and is skipped, and its start flag
                    // disappears with it.
                    joined.insert(joined.end(), g.begin() + 1, g.end());
                } else if (meet(f.back(), g.back())) {
                    joined = f;
                    // Walks g backwards from its last but one point, as the last is already the
                    // end of f. The first point of g comes in at the end and still carries a start
                    // flag, which has to be cleared.
                    for (size_t i = g.size() - 1; i-- > 0;) {
                        joined.push_back(g[i]);
                        joined.back().flags &= uint16_t(~start);
                    }
                } else {
                    continue;
                }
                // The joined figure takes the place of f, and g disappears from the list; putting
                // it at the end instead would change the order of later joins.
                open[fi] = joined;
                open.erase(open.begin() + std::ptrdiff_t(gi));
                pass = true;
                break;
            }
        }
    }
done:
    // What could not be closed by joining is closed by its end flag if it has three points or
    // more, and left out otherwise.
    for (std::vector<CDBGlyphPoint>& f : open)
        if (f.size() >= 3) {
            f.back().flags |= kPointContourEnd;
            closed.push_back(f);
        }
    return closed;
}

} // namespace

TEST(SvgPlacement, JoiningMatchesTheRuleOnScrambledPieces)
{
    // Lines and short polylines between the corners of a small grid, so that most ends
    // meet others (also the same end more than twice, and pieces closing on themselves),
    // some ends only within the join distance; the reader's result must be the rule's.
    uint32_t seed = 7;
    auto next = [&](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 300; ++round) {
        QByteArray body;
        std::vector<std::vector<CDBGlyphPoint>> pieces;
        // Between 2 and 15 pieces on a grid of 16 corners, which makes shared ends frequent.
        const int count = 2 + int(next(14));
        for (int i = 0; i < count; ++i) {
            const int points = next(4) == 0 ? 3 : 2;
            std::vector<CDBGlyphPoint> piece;
            QByteArray list;
            for (int p = 0; p < points; ++p) {
                // One x in five is moved by 0.05, less than the join distance of 0.1, so ends have
                // to meet without being equal.
                const double x = 100 + 10 * double(next(4)) + (next(5) == 0 ? 0.05 : 0.0);
                const double y = 100 + 10 * double(next(4));
                // The scale is 1 and the ascent 800, so 800 - y gives the font coordinates
                // directly. The rule then works on the same values as the reader, with the first
                // point flagged as a contour start.
                piece.emplace_back(x, 800 - y, uint16_t(p == 0 ? 0x0101 : 0x0001));
                list += QByteArray::number(x) + ',' + QByteArray::number(y) + ' ';
            }
            body += "<polyline points='" + list + "'/>";
            pieces.push_back(piece);
        }
        SvgOutline outline;
        ASSERT_EQ(ReadSvgOutline("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'>" + body + "</svg>",
                                 800, 200, 0.8, outline),
                  SvgReadResult::Ok);
        std::vector<CGlyphPoint> want;
        // Rounding comes after the joining, as in the reader's result; rounding first would remove
        // the 0.05 offsets and with them the case under test. The selected flag is added because
        // imported points carry it.
        for (const auto& contour : JoinAsWritten(pieces))
            for (const CDBGlyphPoint& p : contour)
                want.emplace_back(int16_t(std::lround(p.x)), int16_t(std::lround(p.y)), uint16_t(p.flags | kPointSelected));
        ASSERT_EQ(outline.points.size(), want.size()) << body.toStdString();
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(outline.points[i].x, want[i].x) << body.toStdString() << " point " << i;
            EXPECT_EQ(outline.points[i].y, want[i].y) << body.toStdString() << " point " << i;
            EXPECT_EQ(outline.points[i].flags, want[i].flags) << body.toStdString() << " point " << i;
        }
    }
}

TEST(SvgLoading, ProgressIsToldAndCancellingStopsTheRead)
{
    // Four hundred curves running back and forth across the canvas make one path long enough for
    // progress to be told while it is being read.
    QByteArray d = "M 0 500";
    for (int i = 0; i < 400; ++i)
        d += i % 2 == 0 ? " C 250 100 750 900 1000 500" : " C 750 100 250 900 0 500";
    const QByteArray bytes = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'><rect width='5' height='5'/>"
                             "<path d='" + d + " Z'/></svg>";
    std::vector<int> told;
    SvgOutline outline;
    ASSERT_EQ(ReadSvgOutline(bytes, 800, 200, 0.8, outline,
                             [&](int percent) {
                                 told.push_back(percent);
                                 return true;
                             }),
              SvgReadResult::Ok);
    // The drawing has just two shapes, so a count per element would not get beyond five calls.
    ASSERT_GT(told.size(), 5u);   // also from within the long path
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.front(), 0);
    EXPECT_LE(told.back(), 100);
    SvgOutline plain;
    ASSERT_EQ(ReadSvgOutline(bytes, 800, 200, 0.8, plain), SvgReadResult::Ok);
    EXPECT_EQ(plain.points.size(), outline.points.size());

    // Stopped at every point the progress is told: the outline is left as it was.
    for (size_t stop = 0; stop < told.size(); stop += std::max<size_t>(1, told.size() / 12)) {
        SvgOutline cancelled;
        cancelled.points.emplace_back(int16_t(1), int16_t(2), uint16_t(3));
        size_t calls = 0;
        // The callback agrees to the first stop calls and then returns false, so stop 0 cancels at
        // the first call.
        EXPECT_EQ(ReadSvgOutline(bytes, 800, 200, 0.8, cancelled, [&](int) { return calls++ < stop; }),
                  SvgReadResult::Cancelled)
            << stop;
        // The point put in before is still the only one, so curves that were already read did not
        // reach the outline.
        ASSERT_EQ(cancelled.points.size(), 1u);
        EXPECT_EQ(cancelled.points[0].x, 1);
    }
}

namespace {

struct Xy {
    double x, y;
};

double SegmentDistance(Xy a, Xy b, Xy p)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // The nearest place on the line is held between the two ends. A segment of length zero would
    // divide by zero, so its start is taken instead.
    const double u = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

// The largest distance from a point of `from` to the closed polyline `to`.
double FarthestFrom(const std::vector<Xy>& from, const std::vector<Xy>& to)
{
    // This looks one way only: a part of `to` that `from` leaves out does not show. The caller
    // therefore measures in both directions.
    double worst = 0.0;
    for (const Xy& p : from) {
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < to.size(); ++i)
            best = std::min(best, SegmentDistance(to[i], to[(i + 1) % to.size()], p));
        worst = std::max(worst, best);
    }
    return worst;
}

double Area(const std::vector<Xy>& polygon)
{
    // The sum of cross products gives twice the area, with a sign that depends on the direction of
    // the contour, which is why the caller compares absolute values.
    double twice = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Xy a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

// One TrueType contour (on-curve points, off-curve controls, implied midpoints) as a
// fine polyline.
std::vector<Xy> FlattenContour(const std::vector<CGlyphPoint>& contour)
{
    const size_t n = contour.size();
    // Indexes wrap round, so the loop below can run past the last point and close the contour
    // without a special case. The contour must not be empty.
    auto at = [&](size_t i) { return Xy{double(contour[i % n].x), double(contour[i % n].y)}; };
    auto on = [&](size_t i) { return (contour[i % n].flags & kPointOnCurve) != 0; };
    // The walk has to begin at a point that lies on the curve, since a contour may start with a
    // control point.
    size_t first = 0;
    while (first < n && !on(first))
        ++first;
    std::vector<Xy> out;
    Xy from = at(first);
    for (size_t k = 1; k <= n; ++k) {
        const size_t i = first + k;
        // A line from the previous on-curve point: its start is written here and its end by the
        // next segment, so no point appears twice.
        if (on(i)) {
            out.push_back(from);
            from = at(i);
            continue;
        }
        const Xy c = at(i);
        // Two controls in a row have an on-curve point halfway between them that is not stored,
        // for example (10,20) between (0,20) and (20,20).
        const Xy to = on(i + 1) ? at(i + 1) : Xy{(c.x + at(i + 1).x) / 2, (c.y + at(i + 1).y) / 2};
        // The step t = 1 is left out because the following segment begins with that point.
        for (int s = 0; s < 32; ++s) {
            const double t = s / 32.0, u = 1 - t;
            out.push_back({u * u * from.x + 2 * u * t * c.x + t * t * to.x, u * u * from.y + 2 * u * t * c.y + t * t * to.y});
        }
        from = to;
        // The on-curve point just used as the curve's end is skipped; otherwise it would be taken
        // for a line of length zero.
        if (on(i + 1))
            ++k;
    }
    return out;
}

} // namespace

TEST(SvgPath, CubicsAcrossTheDrawingKeepTheirShape)
{
    // Closed outlines of cubics that each span the drawing, in a font whose em is twice
    // the canvas: the imported contour and the true curves stay within the tolerance
    // (plus the rounding to whole units) of each other, and so does the area.
    struct Case {
        const char* d;
        // The same outline as in the path text, with four x and y pairs for each curve: start, two
        // controls and end.
        std::vector<std::array<double, 8>> cubics;   // the outline, in canvas units
        // The lines follow the curves in the outline, as the exact polyline takes all cubics first
        // and then all lines.
        std::vector<std::array<double, 4>> lines;
    };
    const Case cases[] = {
        {"M 100 500 C 100 100 900 100 900 500 C 900 900 100 900 100 500 Z",
         {{100, 500, 100, 100, 900, 100, 900, 500}, {900, 500, 900, 900, 100, 900, 100, 500}},
         {}},
        {"M 0 500 C 250 0 750 1000 1000 500 L 1000 1000 L 0 1000 Z",
         {{0, 500, 250, 0, 750, 1000, 1000, 500}},
         {{1000, 500, 1000, 1000}, {1000, 1000, 0, 1000}, {0, 1000, 0, 500}}},
        {"M 0 300 C 400 -200 600 1200 1000 300 C 800 900 200 900 0 300 Z",
         {{0, 300, 400, -200, 600, 1200, 1000, 300}, {1000, 300, 800, 900, 200, 900, 0, 300}},
         {}},
    };
    // The em box is 1600 + 400 = 2000 units over a canvas of 1000, hence the scale of 2. The
    // tolerance is applied to distances in font units, after the scaling.
    const double scale = 2.0, tolerance = 0.8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        SvgOutline outline;
        ASSERT_EQ(ReadSvgOutline(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'><path d='")
                                     + c.d + "'/></svg>",
                                 1600, 400, tolerance, outline),
                  SvgReadResult::Ok);
        ASSERT_FALSE(outline.points.empty());
        EXPECT_TRUE(outline.points.back().flags & kPointContourEnd);
        const std::vector<Xy> imported = FlattenContour(outline.points);
        // The true outline in font units, the cubics in fine steps.
        std::vector<Xy> exact;
        // The placement of the import written out: scaled by 2 and flipped about the ascent, so y
        // 500 becomes 1600 - 1000 = 600.
        auto place = [&](double x, double y) { return Xy{x * scale, 1600 - y * scale}; };
        for (const auto& q : c.cubics)
            for (int s = 0; s < 2000; ++s) {
                // t stops short of 1, since the next curve or line begins with that end point.
                const double t = s / 2000.0, u = 1 - t;
                const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                exact.push_back(place(b0 * q[0] + b1 * q[2] + b2 * q[4] + b3 * q[6],
                                      b0 * q[1] + b1 * q[3] + b2 * q[5] + b3 * q[7]));
            }
        for (const auto& l : c.lines)
            exact.push_back(place(l[0], l[1]));
        const double allowed = tolerance + 1.0;   // whole units: each point moves by up to √2 / 2
        // Measured both ways, because a contour that lacks a whole curve would still lie close to
        // the true outline when looked at from its own points alone.
        EXPECT_LE(FarthestFrom(imported, exact), allowed);
        EXPECT_LE(FarthestFrom(exact, imported), allowed);
        // The areas may differ by 0.2 percent, which catches an outline whose points are close but
        // connected in the wrong order.
        EXPECT_NEAR(std::fabs(Area(imported)), std::fabs(Area(exact)), std::fabs(Area(exact)) * 2e-3);
    }
}
