// The backdrop layers, rulers, bounding-box dimensions and guide lines as the edit
// view paints them on a real font, offscreen: pixels of the picture buffer at the
// places the layouts compute.

#include "editview/backdroplayout.h"
#include "editview/guidemeasure.h"
#include "editview/kanvelview.h"
#include "editview/rulerlayout.h"
#include "editview/selecttool.h"

#include "document/contourops.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/binaryreader.h"
#include "pointlists.h"
#include "testenv.h"
#include "require.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ipafonts::kIpaexGothic;
using pointlists::Pt;

// A picture pixel as 0x00BBGGRR, the way the drawing code names colours.
uint32_t RefAt(const QImage& image, QPoint device)
{
    const QRgb p = image.pixel(device);
    return uint32_t(qRed(p)) | uint32_t(qGreen(p)) << 8 | uint32_t(qBlue(p)) << 16;
}

// How many pixels of a colour the rectangle holds.
int CountColour(const QImage& image, uint32_t ref, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    area &= image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += RefAt(image, {x, y}) == ref;
    return n;
}

class BackdropViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }

    // A view on editing state 0 (U+3042) with the outline, metric frame and rulers on,
    // at a zoom.
    std::unique_ptr<CKanvelView> MakeView(double zoom, QSize size = {800, 700})
    {
        auto view = std::make_unique<CKanvelView>(m_doc, 0);
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->bDispPointMark = 0;
        view->bDispGridLine = 0;
        view->bDispTemplateFont = 0;
        view->bDispGlyphBoundingBox = 0;
        view->ZoomAtPoint(zoom, true, 0, 0);
        return view;
    }

    // Scrolls the view so that a font point lies in the middle of its picture.
    void CentreOn(CKanvelView& view, int x, int y)
    {
        const QPoint at = view.Mapping().FontToDevice(x, y);
        const QSize size = view.viewport()->size();
        view.SetScrollPosition(view.Mapping().ScrollX() + at.x() - size.width() / 2,
                               view.Mapping().ScrollY() + at.y() - size.height() / 2);
    }

    const QImage& Render(CKanvelView& view)
    {
        view.RenderPicture();
        return view.PictureBuffer();
    }

    FakeHost m_fakeHost;
    CKanvelDoc m_doc;
};

} // namespace

TEST_F(BackdropViewTest, AGridStepOfZeroIsDrawnAtTheDefaultStep)
{
    auto view = MakeView(2.0);
    view->bDispGridLine = 1;
    view->CurrentChar().m_arrPoints.clear();
    CentreOn(*view, 404, 502);
    const KvViewMapping& m = view->Mapping();
    for (const int32_t stored : {0, -3}) {
        SCOPED_TRACE(stored);
        m_doc.m_prefs.nGridSize = stored;
        m_doc.m_prefs.bAdjustGrid = 0;
        const QImage& picture = Render(*view);   // ends: an unusable step does not loop
        // Every 4 units (8 pixels) a light-grey line, nothing between.
        for (const int x : {400, 404, 408})
            EXPECT_EQ(RefAt(picture, m.FontToDevice(x, 502)), 0xC0C0C0u) << x;
        for (const int x : {402, 406})
            EXPECT_EQ(RefAt(picture, m.FontToDevice(x, 502)), 0xFFFFFFu) << x;
    }
    // With adjusting on and 8 pixels at least, zoom 1 takes every second line.
    view->ZoomAtPoint(1.0, true, 0, 0);
    CentreOn(*view, 404, 502);
    m_doc.m_prefs.nGridSize = 0;
    m_doc.m_prefs.bAdjustGrid = 1;
    m_doc.m_prefs.nViewGridSizeMin = 8;
    const QImage& picture = Render(*view);
    EXPECT_EQ(RefAt(picture, m.FontToDevice(400, 502)), 0xC0C0C0u);
    EXPECT_EQ(RefAt(picture, m.FontToDevice(404, 502)), 0xFFFFFFu);
    EXPECT_EQ(RefAt(picture, m.FontToDevice(408, 502)), 0xC0C0C0u);
}


namespace {

// Whether the tick of the horizontal ruler at device column x runs from row `offset`
// to the strip's inner edge, with the face (not the tick) just above it.
void ExpectHorizontalTick(const QImage& picture, int x, int offset, int rulerHeight)
{
    for (int y = offset; y < rulerHeight; ++y)
        EXPECT_EQ(RefAt(picture, {x, y}), 0u) << "x " << x << " y " << y;
    EXPECT_NE(RefAt(picture, {x, offset - 1}), 0u) << "x " << x << " above the tick";
}

void ExpectVerticalTick(const QImage& picture, int y, int offset, int rulerWidth)
{
    for (int x = offset; x < rulerWidth; ++x)
        EXPECT_EQ(RefAt(picture, {x, y}), 0u) << "x " << x << " y " << y;
    EXPECT_NE(RefAt(picture, {offset - 1, y}), 0u) << "y " << y << " left of the tick";
}

// Dark pixels of a label to the right of (or above) a tick.
int DarkPixels(const QImage& picture, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(picture.pixel(x, y)) < 100;
    return n;
}

} // namespace

TEST_F(BackdropViewTest, RulerTicksAndLabelsInEachZoomRegime)
{
    // IPAex has 2048 units per em: its zoom range is 0.06 … 10, so regime E (below
    // 0.05) cannot be reached here (the layout test covers it).
    for (const double zoom : {5.0, 1.0, 0.3, 0.1}) {
        SCOPED_TRACE(zoom);
        auto view = MakeView(zoom);
        ASSERT_EQ(view->Zoom(), zoom);
        const QImage& picture = Render(*view);
        const QPoint origin = view->Mapping().ViewportOrigin();
        const int rw = view->m_nRulerWidth, rh = view->m_nRulerHeight;
        const KvRulerRegime regime = RulerRegimeFor(zoom);

        // Horizontal ruler: a labelled tick well inside the strip and the tick before it.
        const std::vector<KvRulerTick> across = RulerTicks(zoom, -origin.x(), picture.width() - origin.x());
        size_t i = 1;
        while (i < across.size() && !(across[i].label && origin.x() + across[i].position > rw + 60))
            ++i;
        ASSERT_LT(i, across.size());
        const KvRulerTick& major = across[i];
        const KvRulerTick& before = across[i - 1];
        EXPECT_EQ(major.value % (regime.major ? regime.major : 100), 0);
        EXPECT_EQ(major.value - before.value, regime.step);
        ExpectHorizontalTick(picture, origin.x() + major.position, major.offset, rh);
        ExpectHorizontalTick(picture, origin.x() + before.position, before.offset, rh);
        EXPECT_LT(major.offset, before.offset);   // the labelled tick is the longest
        // Its label to the right of it, near the top of the strip.
        const int x = origin.x() + major.position;
        EXPECT_GT(DarkPixels(picture, QRect(x + 2, 0, 24, major.offset)), 3);

        // Vertical ruler: ticks at the same values, counted upward.
        const std::vector<KvRulerTick> down = RulerTicks(zoom, origin.y() - picture.height(), origin.y());
        size_t k = 1;
        while (k < down.size() && !(down[k].label && origin.y() - down[k].position > rh + 60
                                    && origin.y() - down[k].position < picture.height() - 60))
            ++k;
        ASSERT_LT(k, down.size());
        ExpectVerticalTick(picture, origin.y() - down[k].position, down[k].offset, rw);
        ExpectVerticalTick(picture, origin.y() - down[k - 1].position, down[k - 1].offset, rw);
        // The label runs up the ruler from just above the tick (left of the shorter
        // ticks around it).
        const int y = origin.y() - down[k].position;
        EXPECT_GT(DarkPixels(picture, QRect(1, y - 28, 12, 26)), 3);
    }
}

TEST_F(BackdropViewTest, MetricMarkersSitOnTheRulersAndStayOutOfTheCorner)
{
    auto view = MakeView(0.3);
    CCharData& chr = view->CurrentChar();
    chr.m_bWidthLock = 0;
    const QImage& picture = Render(*view);
    const int aw = m_doc.GetAdvanceWidth(chr.m_nGlyphIndex);
    const QPoint at = view->Mapping().FontToDevice(aw, 0);
    // The pentagon points down at the advance width: its fill is the lighter face.
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    const uint32_t marker = RulerMarkerColour(KvRgb(face.red(), face.green(), face.blue()));
    EXPECT_EQ(RefAt(picture, {at.x(), 4}), marker);
    EXPECT_EQ(RefAt(picture, {at.x() - 2, 2}), marker);
    // Scrolled so that the advance line sits at the rulers' corner: nothing spills in.
    view->SetScrollPosition(view->Mapping().ScrollX() + at.x() - 5, view->Mapping().ScrollY());
    const QImage& scrolled = Render(*view);
    for (int x = 0; x < view->m_nRulerWidth - 1; ++x)
        EXPECT_NE(RefAt(scrolled, {x, 4}), marker) << x;
}

TEST_F(BackdropViewTest, DimensionLabelsOfAKnownGlyph)
{
    // The glyph of U+3042 as fontTools bounds it (curves included).
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("from fontTools.ttLib import TTFont\n"
                                 "from fontTools.pens.boundsPen import BoundsPen\n"
                                 "f = TTFont('%1'); gs = f.getGlyphSet(); n = f.getBestCmap()[0x3042]\n"
                                 "p = BoundsPen(gs); gs[n].draw(p); print(*p.bounds, f['hmtx'][n][0])")
                      .arg(kIpaexGothic)});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList fields = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char(' '));
    ASSERT_EQ(fields.size(), 5) << python.readAllStandardError().toStdString();
    const double xMin = fields[0].toDouble(), yMin = fields[1].toDouble();
    const double xMax = fields[2].toDouble(), yMax = fields[3].toDouble(), advance = fields[4].toDouble();

    auto view = MakeView(0.3);
    const CCharData& chr = view->CurrentChar();
    CDBPoint lo, hi;
    ASSERT_TRUE(CalcOutlineBounds(chr.m_arrPoints, lo, hi));
    EXPECT_NEAR(lo.x, xMin, 0.01);
    EXPECT_NEAR(lo.y, yMin, 0.01);
    EXPECT_NEAR(hi.x, xMax, 0.01);
    EXPECT_NEAR(hi.y, yMax, 0.01);
    EXPECT_EQ(m_doc.GetAdvanceWidth(chr.m_nGlyphIndex), advance);

    // The labels as the view lays them out for the visible range.
    KvBoxDimensionInput in;
    in.minX = lo.x;
    in.minY = lo.y;
    in.maxX = hi.x;
    in.maxY = hi.y;
    in.advanceWidth = advance;
    in.topReference = m_doc.m_nAscent;
    in.bottomReference = -m_doc.m_nDescent;
    in.zoom = view->Zoom();
    // The visible range: the picture without the rulers, in whole font units.
    const KvViewMapping& m = view->Mapping();
    const QSize size = view->viewport()->size();
    const QPoint lt = m.DeviceToLogical({view->m_nRulerWidth, view->m_nRulerHeight});
    const QPoint rb = m.DeviceToLogical({size.width(), size.height()});
    in.visLeft = int(lt.x() / in.zoom);
    in.visTop = int(lt.y() / in.zoom);
    in.visRight = int(rb.x() / in.zoom);
    in.visBottom = int(rb.y() / in.zoom);
    const QFontMetrics metrics(view->MeasureLabelFont());
    const std::vector<KvBoxDimension> dims = LayoutBoxDimensions(
        in, [&](const QString& t) { return QSize(metrics.horizontalAdvance(t), metrics.height()); });
    ASSERT_EQ(dims.size(), 4u);
    EXPECT_EQ(dims[0].text, FormatMeasureDistance(xMin));
    EXPECT_EQ(dims[1].text, FormatMeasureDistance(advance - xMax));
    EXPECT_EQ(dims[2].text, FormatMeasureDistance(m_doc.m_nAscent - yMax));
    EXPECT_EQ(dims[3].text, FormatMeasureDistance(yMin + m_doc.m_nDescent));
    for (const KvBoxDimension& d : dims)
        EXPECT_FALSE(d.negative) << d.text.toStdString();

    // Drawn: four grey label boxes where the layout puts them.
    view->bDispGlyphBoundingBox = 1;
    const QImage& picture = Render(*view);
    for (const KvBoxDimension& d : dims) {
        const QPoint corner = m.LogicalToDevice({d.boxLeft + 1, d.boxTop - 1});
        EXPECT_EQ(RefAt(picture, corner), 0x969696u) << d.text.toStdString();
    }
}

TEST_F(BackdropViewTest, OutlinePastItsReferencesGetsRedLabels)
{
    auto view = MakeView(0.3);
    view->bDispGlyphBoundingBox = 1;
    const int aw = m_doc.GetAdvanceWidth(view->CurrentChar().m_nGlyphIndex);
    // A square reaching left of the origin and past the advance width.
    view->CurrentChar().m_arrPoints = {Pt(-200, 100, 0x0101), Pt(-200, 600, 1), Pt(aw + 150, 600, 1),
                                       Pt(aw + 150, 100, 0x0201)};
    const QImage& picture = Render(*view);
    const QPoint origin = view->Mapping().FontToDevice(0, 0);
    const QPoint advance = view->Mapping().FontToDevice(aw, 0);
    const int red = CountColour(picture, 0x3C3CFF, QRect(0, 0, origin.x(), picture.height()));
    const int redRight = CountColour(picture, 0x3C3CFF, QRect(advance.x(), 0, picture.width(), picture.height()));
    EXPECT_GT(red, 30);        // the left bearing's label, left of the glyph
    EXPECT_GT(redRight, 30);   // the right bearing's, right of it
    // The top and bottom distances stay grey.
    EXPECT_GT(CountColour(picture, 0x969696), 60);
}

TEST_F(BackdropViewTest, GuideLinesAndTheirDimensions)
{
    auto view = MakeView(0.3);
    view->CurrentChar().m_arrPoints = {Pt(400, 200, 0x0101), Pt(400, 1000, 1), Pt(1400, 1000, 1),
                                       Pt(1400, 200, 0x0201)};
    CGuideLine measured(600, 0.0);
    measured.m_bShowDimensions = 1;
    CGuideLine locked(1200, 0.0);
    locked.m_bLocked = 1;
    view->m_arrHorzGuides = {measured, locked};
    CGuideLine slanted(900, 20.0);
    view->m_arrVertGuides = {slanted};
    const QImage& picture = Render(*view);
    const KvViewMapping& m = view->Mapping();

    // The locked guide is solid in its locked colour, the others dotted in their
    // normal colour.
    const int lockedY = m.FontToDevice(0, 1200).y();
    const int fromX = m.FontToDevice(1500, 0).x();
    for (int x = fromX; x < fromX + 10; ++x)
        EXPECT_EQ(RefAt(picture, {x, lockedY}), locked.m_clrLocked) << x;
    const int measuredY = m.FontToDevice(0, 600).y();
    const int normal = CountColour(picture, measured.m_clrNormal, QRect(fromX, measuredY, 20, 1));
    EXPECT_GE(normal, 6);
    EXPECT_LE(normal, 14);
    // The slanted vertical guide crosses y = 0 at its offset and leans left going up
    // (x = offset − y·tan 20°).
    const QPoint lean = m.FontToDevice(int(std::lround(900 - 300 * std::tan(20 * M_PI / 180))), 300);
    EXPECT_GE(CountColour(picture, slanted.m_clrNormal, QRect(lean - QPoint(3, 3), QSize(7, 7))), 2);

    // Dimensions of the measured guide: azure dots at the two sides of the square and
    // at its ends, grey labels 400, 1000 and the rest of the advance between them.
    for (const int x : {0, 400, 1400}) {
        const QPoint dot = m.FontToDevice(x, 600);
        EXPECT_EQ(RefAt(picture, dot + QPoint(0, 1)), 0xFF8000u) << x;
    }
    EXPECT_GT(CountColour(picture, 0x787878), 3 * 40);
}

TEST_F(BackdropViewTest, SteepAndNonsenseGuideAnglesDrawOnlyWhatCrossesTheView)
{
    // A guide file may hold any angle. A horizontal guide a hair short of upright
    // runs down the column of x = 0 over the whole picture; below the descent line
    // only the frame's dotted line shares that column, so its pixels show. Angles without a usable slope
    // draw nothing wrong and stop nothing.
    auto view = MakeView(0.3);
    view->CurrentChar().m_arrPoints.clear();
    CGuideLine steep(500, 89.9999999);
    steep.m_bLocked = 1;
    steep.m_clrLocked = 0x00C0FF;
    view->m_arrHorzGuides = {steep, CGuideLine(0, 1e300), CGuideLine(0, std::nan(""))};
    view->m_arrVertGuides = {CGuideLine(300, 1e300), CGuideLine(300, std::nan(""))};
    const QImage& picture = Render(*view);
    const KvViewMapping& m = view->Mapping();
    const int column = m.FontToDevice(0, 0).x();
    const int from = m.FontToDevice(0, -m_doc.m_nDescent).y() + 3;
    ASSERT_GE(picture.height() - from, 30) << "the picture must show some way below the descent line";
    // The frame's dotted line down x = 0 takes every other pixel; the guide the rest.
    int guide = 0;
    for (int y = from; y < picture.height(); ++y) {
        const uint32_t ref = RefAt(picture, {column, y});
        EXPECT_TRUE(ref == steep.m_clrLocked || ref == 0x0000FF) << y;
        guide += ref == steep.m_clrLocked;
    }
    EXPECT_GE(guide, (picture.height() - from) / 2 - 1);
}

TEST_F(BackdropViewTest, GuidesFarFromTheViewChangeNoPixel)
{
    // A guide file of many guides: some across the glyph (horizontal and vertical, at
    // the angles guides take, locked or not, several on the same pixels, many showing
    // their dimensions), the rest thousands of units off at the same angles, mixed in
    // among them. Whatever the zoom and scroll, the picture is the one the near
    // guides alone give, pixel for pixel.
    auto view = MakeView(1.0);
    view->CurrentChar().m_arrPoints = {Pt(400, 200, 0x0101), Pt(400, 1000, 1), Pt(1400, 1000, 1),
                                       Pt(1400, 200, 0x0201), Pt(600, 400, 0x0101), Pt(1000, 800, 1),
                                       Pt(1200, 400, 0x0201)};
    const double angles[] = {0.0, 12.5, 0.0, -30.0, 45.0, 0.0};
    std::vector<CGuideLine> nearHorz, nearVert, allHorz, allVert;
    for (int i = 0; i < 600; ++i) {
        const bool nearGuide = i % 3 == 0;
        // Near: -400 … 2400 with repeats; far: 20,000 … 32,000 units either way.
        const int offset = nearGuide ? -400 + (i * 53) % 2800 : (i % 2 ? 1 : -1) * (20000 + (i * 211) % 12000);
        CGuideLine guide(int16_t(offset), angles[i % 6]);
        guide.m_bShowDimensions = i % 4 != 1 ? 1 : 0;
        guide.m_bLocked = i % 7 == 0 ? 1 : 0;
        const bool horizontal = (i / 3) % 2 == 0;
        (horizontal ? allHorz : allVert).push_back(guide);
        if (nearGuide)
            (horizontal ? nearHorz : nearVert).push_back(guide);
    }
    for (const double zoom : {0.25, 1.0, 4.0}) {
        view->ZoomAtPoint(zoom, true, 0, 0);
        for (const QPoint centre : {QPoint(900, 600), QPoint(-300, 2000), QPoint(2200, -300)}) {
            CentreOn(*view, centre.x(), centre.y());
            view->m_arrHorzGuides.clear();
            view->m_arrVertGuides.clear();
            const QImage none = Render(*view).copy();
            view->m_arrHorzGuides = nearHorz;
            view->m_arrVertGuides = nearVert;
            const QImage nearOnly = Render(*view).copy();
            EXPECT_FALSE(nearOnly == none) << "the near guides must show at zoom " << zoom;
            view->m_arrHorzGuides = allHorz;
            view->m_arrVertGuides = allVert;
            const QImage& all = Render(*view);
            EXPECT_TRUE(all == nearOnly) << "zoom " << zoom << " centred on " << centre.x() << ", " << centre.y();
        }
    }
}

TEST_F(BackdropViewTest, AGuideIsMeasuredOnlyWhenItsMeasurementCanReachThePicture)
{
    // A measurement draws on its guide between the ends of its span and the crossings
    // with the outline, and its labels a box around them. A guide whose line crosses
    // the picture elsewhere, or that passes a little below it, puts nothing there and
    // is passed over unmeasured: the picture is the one the guide gives without its
    // dimensions. One that reaches the picture, by its span or by crossings with the
    // outline past the advance width, is measured and shows.
    auto view = MakeView(2.0);
    CCharData& chr = view->CurrentChar();
    m_doc.SetAdvanceWidth(chr.m_nGlyphIndex, 1600);
    ASSERT_GE(m_doc.m_nAscent, 1000) << "the slanted span must end at the advance width";
    const std::vector<CGlyphPoint> square = pointlists::Square(400, 200, 1400, 1000);
    std::vector<CGlyphPoint> withFarSquare = square;
    for (const CGlyphPoint& p : pointlists::Square(2300, 1200, 2500, 1500))
        withFarSquare.push_back(p);
    // Rises 30 degrees from the origin: its span ends at (1600, 924), and past that it
    // crosses the far square.
    const CGuideLine slanted(0, 30.0);
    const KvViewMapping& m = view->Mapping();
    struct Case {
        const char* what;
        std::vector<CGlyphPoint> outline;
        CGuideLine guide;
        QPoint centre;   // font units
        bool reaches;
    };
    const double rise = std::tan(30.0 * M_PI / 180.0);
    const Case cases[] = {
        {"across the picture past its span's end, clear of the outline", square, slanted,
         QPoint(1860, int(std::lround(1860 * rise))), false},
        {"its span's end in the picture", square, slanted, QPoint(1600, 924), true},
        {"across the outline past the advance width", withFarSquare, slanted, QPoint(2400, 1386), true},
        {"flat, a little below the picture", square, CGuideLine(0, 0.0), QPoint(900, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chr.m_arrPoints = c.outline;
        CentreOn(*view, c.centre.x(), c.centre.y());
        CGuideLine guide = c.guide;
        if (guide.m_dAngle == 0.0) {
            // 60 units (120 pixels) below the picture's bottom edge.
            const int bottom = m.DeviceToFont(QPoint(0, view->viewport()->height())).y();
            guide.m_nOffset = int16_t(bottom - 60);
        } else {
            // The slanted guide's line does cross the picture.
            const QPoint left = m.FontToDevice(c.centre.x() - 50, int(std::lround((c.centre.x() - 50) * rise)));
            ASSERT_TRUE(view->viewport()->rect().contains(left));
        }
        guide.m_bShowDimensions = 0;
        view->m_arrHorzGuides = {guide};
        const QImage without = Render(*view).copy();
        view->m_arrHorzGuides.front().m_bShowDimensions = 1;
        const QImage& with = Render(*view);
        EXPECT_EQ(view->GuideSpansMeasured(), c.reaches ? 1 : 0);
        EXPECT_EQ(with == without, !c.reaches);
    }
    view->m_arrHorzGuides.clear();
}

TEST_F(BackdropViewTest, ADraggedGuideInvertsItsRulerAndIsDrawnDotted)
{
    auto view = MakeView(0.3);
    const QImage before = Render(*view).copy();
    KvHandleDragState& drag = static_cast<KvSelectTool*>(view->Tool(kToolSelect))->DragState();
    drag.horzGuideDrag = true;
    drag.draggedHorzGuide = CGuideLine(700, 0.0);
    drag.draggedHorzGuide.m_bLocked = 1;
    const QImage& picture = Render(*view);
    // The horizontal strip, right of the corner, is inverted; the vertical one is not.
    const QPoint inStrip(view->m_nRulerWidth + 7, 3);
    EXPECT_EQ(picture.pixel(inStrip) & 0xFFFFFF, ~before.pixel(inStrip) & 0xFFFFFF);
    const QPoint inVertical(3, view->m_nRulerHeight + 40);
    EXPECT_EQ(picture.pixel(inVertical), before.pixel(inVertical));
    // Inverting again restores the strip.
    QImage copy = picture.copy();
    {
        KvCanvas canvas(copy);
        canvas.SetViewportOrigin(view->Mapping().ViewportOrigin());
        view->InvertHorizontalRuler(canvas);
    }
    EXPECT_EQ(copy.pixel(inStrip), before.pixel(inStrip));
    // Locked or not, the dragged guide is dotted in its normal colour.
    const int y = view->Mapping().FontToDevice(0, 700).y();
    const int dots = CountColour(picture, drag.draggedHorzGuide.m_clrNormal, QRect(300, y, 20, 1));
    EXPECT_GE(dots, 6);
    EXPECT_LE(dots, 14);
}

TEST_F(BackdropViewTest, TemplateAndPlaceholderCharacters)
{
    m_doc.TemplateFont().lfFaceName = QStringLiteral("IPAexGothic");
    auto view = MakeView(0.3);
    view->bDispTemplateFont = 1;
    view->CurrentChar().m_arrPoints.clear();
    const int upm = m_doc.m_head.unitsPerEm;
    const KvViewMapping& m = view->Mapping();
    const QRect em(m.FontToDevice(0, upm), m.FontToDevice(upm, 0));
    EXPECT_GT(CountColour(Render(*view), 0xFFFF00, em.normalized()), 200);

    // An empty glyph with the select tool shows the light-grey placeholder instead,
    // unless the template character is on.
    // (Counted where the glyph is drawn, outside the rulers: their anti-aliased labels
    // may hold a pixel of the placeholder's grey.)
    const QRect drawing = em.normalized() & QRect(view->m_nRulerWidth, view->m_nRulerHeight, 10000, 10000);
    m_doc.m_prefs.bDispTmplFontWhenNoPoint = 1;
    EXPECT_GT(CountColour(Render(*view), 0xFFFF00), 200);
    EXPECT_EQ(CountColour(Render(*view), 0xE2E2E2, drawing), 0);
    view->bDispTemplateFont = 0;
    EXPECT_GT(CountColour(Render(*view), 0xE2E2E2, drawing), 200);
    view->CurrentChar().m_arrPoints = {Pt(0, 0, 0x0101), Pt(0, 10, 1), Pt(10, 10, 0x0201)};
    EXPECT_EQ(CountColour(Render(*view), 0xE2E2E2, drawing), 0);
}

namespace {

// The centre of the pixels of a colour, in font units of the view.
QPointF ColourCentre(const CKanvelView& view, const QImage& picture, uint32_t ref)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (RefAt(picture, {x, y}) == ref) {
                const QPoint l = view.Mapping().DeviceToLogical({x, y});
                sx += l.x() / view.Zoom();
                sy += l.y() / view.Zoom();
                ++n;
            }
    return n ? QPointF(sx / n, sy / n) : QPointF(-1e9, -1e9);
}

} // namespace

TEST_F(BackdropViewTest, TheVerticalFormOfATemplateCharacterHangsFromTheTopLine)
{
    // A template face with vertical forms.
    m_doc.TemplateFont().lfFaceName = QStringLiteral("IPAexGothic");
    auto view = MakeView(0.3);
    view->bDispTemplateFont = 1;
    CCharData& chr = view->CurrentChar();
    chr.m_arrPoints.clear();
    chr.m_nCode = 0x3001;   // 、 : low at the left upright, high at the right in its vertical form
    chr.m_nCodeType = 3;
    chr.m_nVariationSelector = 0;
    const int upm = m_doc.m_head.unitsPerEm;
    chr.m_nVertTop = int16_t(upm - 200);
    chr.m_bVertical = 0;
    const QPointF upright = ColourCentre(*view, Render(*view), 0xFFFF00);
    EXPECT_LT(upright.x(), upm / 2.0);
    EXPECT_LT(upright.y(), upm / 4.0);
    chr.m_bVertical = 1;
    const QPointF vertical = ColourCentre(*view, Render(*view), 0xFFFF00);
    // Its em box runs from x = 0 to the em and from the top line down.
    EXPECT_GT(vertical.x(), upm / 2.0);
    EXPECT_LT(vertical.x(), upm);
    EXPECT_GT(vertical.y(), chr.m_nVertTop - upm / 2.0);
    EXPECT_LT(vertical.y(), chr.m_nVertTop);
}

TEST_F(BackdropViewTest, TheBackgroundFillsTheAdvanceBoxAndAOneBitPictureKeepsItsLines)
{
    auto view = MakeView(0.1);
    view->CurrentChar().m_arrPoints.clear();
    view->m_bShowBackground = 1;
    const int aw = m_doc.GetAdvanceWidth(view->CurrentChar().m_nGlyphIndex);
    const int mid = (m_doc.m_nAscent - m_doc.m_nDescent) / 2;
    const KvViewMapping& m = view->Mapping();

    QImage colour(40, 40, QImage::Format_RGB32);
    colour.fill(QColor(0, 200, 0));
    view->m_background = colour;
    const QImage& picture = Render(*view);
    EXPECT_EQ(RefAt(picture, m.FontToDevice(aw / 2, mid)), 0x00C800u);
    EXPECT_EQ(RefAt(picture, m.FontToDevice(aw + 100, mid)), 0xFFFFFFu);   // not beyond the box

    // A 1000-pixel one-bit picture with a one-pixel line, shrunk to about 200 pixels:
    // the line is still there.
    QImage mono(1000, 1000, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    for (int y = 0; y < 1000; ++y)
        mono.setPixel(501, y, 1);
    view->m_background = mono;
    const QImage& lined = Render(*view);
    const QPoint left = m.FontToDevice(0, mid), right = m.FontToDevice(aw, mid);
    EXPECT_GE(CountColour(lined, 0x000000, QRect(left.x() + 2, left.y(), right.x() - left.x() - 4, 1)), 1);
}

// Not a check: a picture for the eye. Under an X server (xvfb-run), with
// KANVEL_BACKDROP_SCREENSHOT naming a PNG file, shows 永 of IPA Gothic with the grid,
// the template character, the rulers, the bounding-box dimensions and two guide lines
// with their dimensions, and saves the screen there.
TEST(BackdropScreenshot, IpaCharacterWithEveryBackdropLayer)
{
    const QString target = qEnvironmentVariable("KANVEL_BACKDROP_SCREENSHOT");
    const QString font = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    if (target.isEmpty() || QGuiApplication::platformName() != QStringLiteral("xcb") || !QFile::exists(font))
        GTEST_SKIP() << "set KANVEL_BACKDROP_SCREENSHOT and run under an X server";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(font));
    QFile file(font);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const BinaryReader reader(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    CCharData& chr = doc.m_arrViewData[0].m_charData;
    chr.m_nCode = 0x6C38;
    chr.m_nCodeType = 3;
    chr.m_nGlyphIndex = doc.FindGlyphIndex(0x6C38, 0, 3, false);
    doc.ReadGlyph(chr.m_arrPoints, 0x6C38, 0, 3, false, reader);
    chr.m_bWidthLock = 0;   // shows the advance line and its marker

    CKanvelView view(doc, 0);
    view.bDispGridLine = 1;
    view.bDispTemplateFont = 1;
    view.bDispGlyphBoundingBox = 1;
    CGuideLine across(1100, 0.0);
    across.m_bShowDimensions = 1;
    CGuideLine slanted(1000, 12.0);
    slanted.m_bShowDimensions = 1;
    slanted.m_bLocked = 1;
    view.m_arrHorzGuides = {across};
    view.m_arrVertGuides = {slanted};
    view.resize(1000, 860);
    view.move(0, 0);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(500);
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), target});
    ASSERT_TRUE(import.waitForFinished(30000));
    EXPECT_EQ(import.exitCode(), 0);
}
