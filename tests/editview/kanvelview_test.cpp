// The edit view on a real font, offscreen: the mapping of a glyph's points at several
// zooms and scroll positions, the undo protocol through the view, the rendering of a
// glyph into the back buffer against FreeType's rendering of the same glyph at the
// same scale, point markers where the mapping puts them, the title and code bar, and
// failures in event handlers reported instead of escaping.

#include "editview/kanvelview.h"

#include "document/kanveldoc.h"
#include "editview/outlinepath.h"
#include "fakehost.h"
#include "freetypeface.h"
#include "ipafonts.h"
#include "platform/exceptions.h"
#include "platform/settingsstore.h"
#include "recordinghost.h"
#include "testenv.h"
#include "require.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <cmath>

namespace {

using editviewtest::RecordingHost;
using ipafonts::kIpaexGothic;

class EditViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }

    // A view on editing state 0 (U+3042 after opening), shown at a fixed size.
    std::unique_ptr<CKanvelView> MakeView(QSize size = {800, 700})
    {
        auto view = std::make_unique<CKanvelView>(m_doc, 0);
        view->SetHost(&m_host);
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    FakeHost m_fakeHost;
    CKanvelDoc m_doc;
    RecordingHost m_host;
};

TEST_F(EditViewTest, OpensFittedWithTheGlyphInTheMiddle)
{
    auto view = MakeView();
    const KvViewMapping& m = view->Mapping();
    EXPECT_GE(view->Zoom(), m.MinZoom());
    EXPECT_LE(view->Zoom(), m.MaxZoom());
    // The advance box is centred in the drawing area.
    const int aw = m_doc.GetAdvanceWidth(view->CurrentChar().m_nGlyphIndex);
    const QPoint left = m.FontToDevice(0, 0), right = m.FontToDevice(aw, 0);
    const QSize area = m.DrawingAreaSize();
    const int rulers = view->bDispScale ? view->m_nRulerWidth : 0;
    EXPECT_NEAR((left.x() + right.x()) / 2.0, rulers + area.width() / 2.0, 2.0);
    // The scroll bars show the mapping's position.
    EXPECT_EQ(view->horizontalScrollBar()->value(), m.ScrollX());
    EXPECT_EQ(view->verticalScrollBar()->value(), m.ScrollY());
    // What the window shows (through its paint handler) is the picture buffer.
    const QImage shown = view->grab().toImage();
    shown.save(testenv::BinaryDir() + QStringLiteral("/editview_window.png"));
    const QPoint glyphOrigin = m.FontToDevice(0, 0) + view->viewport()->pos();
    EXPECT_NE(shown.pixel(glyphOrigin + QPoint(0, -5)), shown.pixel(glyphOrigin + QPoint(5, -5)))
        << "the advance box's left edge is drawn";
}

TEST_F(EditViewTest, AContourStartingOffCurveIsNotJoinedToThePreviousOne)
{
    auto view = MakeView();
    view->bDispPointMark = 0;
    view->bDispScale = 0;
    view->bDispFill = 1;
    CCharData& c = view->CurrentChar();
    auto pt = [](int x, int y, int flags) { return CGlyphPoint(int32_t(x), int32_t(y), int32_t(flags)); };
    // A square, then a diamond whose first point is a control point.
    c.m_arrPoints = {pt(0, 0, 0x0101),       pt(0, 400, 1),      pt(400, 400, 1), pt(400, 0, 0x0201),
                     pt(1000, 600, 0x0100), pt(1400, 600, 1),   pt(1400, 200, 0), pt(1000, 200, 0x0201)};
    view->ZoomAtPoint(0.3, true, 0, 0);
    view->RenderPicture();
    const QImage& picture = view->PictureBuffer();
    // The middle of the line the previous contour's end would be joined by: white.
    const QPoint from = view->Mapping().FontToDevice(400, 0), to = view->Mapping().FontToDevice(1000, 600);
    const QPoint middle = (from + to) / 2;
    EXPECT_EQ(picture.pixel(middle) & 0xFFFFFF, 0xFFFFFFu);
    // The curved shape is drawn and filled.
    EXPECT_EQ(picture.pixel(view->Mapping().FontToDevice(1200, 400)) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(picture.pixel(view->Mapping().FontToDevice(200, 200)) & 0xFFFFFF, 0x000000u);
}

TEST_F(EditViewTest, GlyphPointsMapToTheScreenAndBack)
{
    auto view = MakeView();
    const auto& points = view->CurrentChar().m_arrPoints;
    ASSERT_FALSE(points.empty());
    for (double zoom : {0.5, 1.0, 2.5}) {
        view->ZoomAtPoint(zoom, true, 0, 0);
        for (QPoint scroll : {QPoint(view->Mapping().ScrollX(), view->Mapping().ScrollY()), QPoint(5000, 4000)}) {
            view->SetScrollPosition(scroll.x(), scroll.y());
            const KvViewMapping& m = view->Mapping();
            const QPoint origin = m.ViewportOrigin();
            for (const CGlyphPoint& p : points) {
                const QPoint d = m.FontToDevice(p.x, p.y);
                ASSERT_EQ(d.x(), origin.x() + int(std::lround(p.x * view->Zoom())));
                ASSERT_EQ(d.y(), origin.y() - int(std::lround(p.y * view->Zoom())));
                if (view->Zoom() >= 1.0) {
                    ASSERT_EQ(m.DeviceToFont(d), QPoint(p.x, p.y));
                } else {
                    const QPoint back = m.DeviceToFont(d);
                    ASSERT_LE(std::abs(back.x() - p.x), 1);
                    ASSERT_LE(std::abs(back.y() - p.y), 1);
                }
            }
        }
    }
    // The scroll bar moves the mapping.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 37);
    EXPECT_EQ(view->Mapping().ScrollX(), view->horizontalScrollBar()->value());
}

TEST_F(EditViewTest, UndoSnapshotsGoIntoTheDocumentsEditingState)
{
    auto view = MakeView();
    CViewData& state = m_doc.m_arrViewData[0];
    ASSERT_EQ(state.m_arrUndo.size(), 1u);   // the character as loaded
    CCharData& c = view->CurrentChar();
    c.m_arrPoints[0].flags |= kPointSelected;
    view->Selection().MoveSelectedPoints(10, 0);
    c.m_bModified = 1;
    view->PushUndoSnapshot(c);
    EXPECT_EQ(state.m_arrUndo.size(), 2u);
    EXPECT_EQ(state.m_nUndoPos, 1);
    EXPECT_EQ(state.m_arrUndo[1].m_arrPoints[0].x, state.m_arrUndo[0].m_arrPoints[0].x + 10);
    view->ClearPointSelection();
    EXPECT_FALSE(view->HasSelectedPoints());
}

// FreeType's rendering of the glyph at the view's scale and position: 8-bit coverage
// of every device pixel of the picture.
std::vector<uint8_t> FreeTypeCoverage(const QString& path, uint16_t glyph, double zoom, QPoint origin, QSize size,
                                      int shiftX)
{
    std::vector<uint8_t> pixels(size_t(size.width()) * size_t(size.height()), 0);
    FreeTypeFace ft(path, 0);
    FT_Outline* outline = ft.LoadOutline(glyph);
    if (!outline) {
        ADD_FAILURE() << "FreeType cannot load the glyph";
        return pixels;
    }
    // Font units → 26.6 pixels, y up from the bitmap's bottom edge.
    for (int i = 0; i < outline->n_points; ++i) {
        const double x = origin.x() + (outline->points[i].x + shiftX) * zoom;
        const double y = size.height() - origin.y() + outline->points[i].y * zoom;
        outline->points[i].x = FT_Pos(std::lround(x * 64));
        outline->points[i].y = FT_Pos(std::lround(y * 64));
    }
    EXPECT_TRUE(ft.Render(outline, size, pixels));
    return pixels;
}

TEST_F(EditViewTest, RenderedGlyphAgreesWithFreeType)
{
    auto view = MakeView({900, 900});
    view->bDispFill = 1;
    view->bDispPointMark = 0;
    view->bDispScale = 0;
    view->ZoomAtPoint(0.4, true, 0, 0);   // the em about 410 pixels
    view->RenderPicture();
    const QImage& picture = view->PictureBuffer();
    picture.save(testenv::BinaryDir() + QStringLiteral("/editview_glyph.png"));

    const CCharData& c = view->CurrentChar();
    const BinaryReader file = m_doc.m_fontFile.Reader();
    std::vector<CGlyphPoint> raw;
    m_doc.ReadGlyphOfIndex(raw, c.m_nGlyphIndex, file);
    // The document stands the glyph at its side bearing; FreeType reads it as stored.
    const int shiftX = c.m_arrPoints.empty() || raw.empty() ? 0 : c.m_arrPoints[0].x - raw[0].x;
    const QSize size = picture.size();
    const std::vector<uint8_t> coverage = FreeTypeCoverage(kIpaexGothic, c.m_nGlyphIndex, view->Zoom(),
                                                           view->Mapping().ViewportOrigin(), size, shiftX);
    auto covered = [&](int x, int y) { return coverage[size_t(y) * size_t(size.width()) + size_t(x)] >= 128; };
    auto touched = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < size.width() && py < size.height()
                    && coverage[size_t(py) * size_t(size.width()) + size_t(px)] > 0)
                    return true;
            }
        return false;
    };
    // The glyph's pixels: the black fill and the grey edge the view strokes around it.
    auto ink = [&](int x, int y) {
        const QRgb p = picture.pixel(x, y) & 0xFFFFFF;
        return p == 0x000000 || p == 0x808080;
    };
    QRect box;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (covered(x, y) || ink(x, y))
                box |= QRect(x, y, 1, 1);
    ASSERT_GT(box.width(), 100);
    int64_t agree = 0, total = 0, filledFreeType = 0, outside = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            ++total;
            const bool mine = ink(x, y), theirs = covered(x, y);
            agree += mine == theirs;
            filledFreeType += theirs;
            if (mine && !touched(x, y))
                ++outside;
        }
    }
    EXPECT_GT(filledFreeType, 5000);
    EXPECT_GE(double(agree) / double(total), 0.99) << agree << " of " << total;
    EXPECT_EQ(outside, 0);
}

TEST_F(EditViewTest, PointMarkersSitWhereTheMappingPutsThePoints)
{
    auto view = MakeView();
    view->bDispFill = 0;
    view->bDispPointMark = 1;
    view->bDrawContourStartMark = 0;
    view->ZoomAtPoint(0.35, true, 0, 0);
    view->RenderPicture();
    const QImage& picture = view->PictureBuffer();
    picture.save(testenv::BinaryDir() + QStringLiteral("/editview_markers.png"));
    const auto& points = view->CurrentChar().m_arrPoints;
    // The points in the drawing area, away from the rulers and the window's edges.
    const QRect inside = QRect(QPoint(view->m_nRulerWidth, view->m_nRulerHeight), picture.size()).adjusted(8, 8, -8, -8);
    int onMark = 0, shown = 0;
    for (const CGlyphPoint& p : points) {
        const QPoint d = view->Mapping().FontToDevice(p.x, p.y);
        if (!inside.contains(d))
            continue;
        ++shown;
        // The marker is a square of half size 3: its left and top edges pass through
        // (d.x - 3, d.y) and (d.x, d.y - 3) (right and bottom edges are left out).
        const QRgb expected = p.IsOnCurve() ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        const bool left = (picture.pixel(d.x() - 3, d.y()) & 0xFFFFFF) == (expected & 0xFFFFFF);
        const bool top = (picture.pixel(d.x(), d.y() - 3) & 0xFFFFFF) == (expected & 0xFFFFFF);
        onMark += left || top;
    }
    // Neighbouring markers may cover one another's edges; nearly all must show.
    ASSERT_GT(shown, 20);
    EXPECT_GE(onMark, shown * 95 / 100) << onMark << " of " << shown;
}

TEST_F(EditViewTest, TheTemplateCharacterIsDrawnBehindTheOutline)
{
    auto view = MakeView();
    view->bDispTemplateFont = 1;
    view->bDispScale = 0;
    view->RenderPicture();
    view->PictureBuffer().save(testenv::BinaryDir() + QStringLiteral("/editview_template.png"));
    KV_REQUIRE(!m_doc.TemplateFont().lfFaceName.isEmpty()) << "no template face installed";
    int cyan = 0;
    const QImage& picture = view->PictureBuffer();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            cyan += (picture.pixel(x, y) & 0xFFFFFF) == 0x00FFFF;
    EXPECT_GT(cyan, 1000);
}

TEST_F(EditViewTest, FreshPointsInvalidateTheirMarkersAndNumbers)
{
    auto view = MakeView();
    view->ZoomAtPoint(1.0, true, 0, 0);
    const CGlyphPoint p(int32_t(100), int32_t(200), 1);
    const QPoint d = view->Mapping().FontToDevice(100, 200);
    const QRect r = view->PointsInvalidRect({p});
    EXPECT_EQ(r, QRect(QPoint(d.x() - 4, d.y() - 4), QPoint(d.x() + 3, d.y() + 3)));
    view->bDispPointText = 1;
    const QRect withNumber = view->PointsInvalidRect({p});
    EXPECT_GT(withNumber.right(), r.right());
    EXPECT_GT(withNumber.bottom(), r.bottom());
    EXPECT_TRUE(view->PointsInvalidRect({}).isEmpty());
}

TEST_F(EditViewTest, TheOverlayIsShownUntilTheNextRepaint)
{
    auto view = MakeView();
    view->RenderPicture();
    view->CopyPictureToOverlay();
    view->OverlayBuffer().fill(Qt::green);
    view->BlitOverlayToWindow();
    view->viewport()->repaint();
    // The ordinary repaint shows the picture, not the overlay.
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_NE(shown.pixel(100, 100) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(EditViewTest, TheSelectionShowsItsBoxHandlesAndRotateIcons)
{
    auto view = MakeView();
    view->bDispScale = 0;
    CViewData& state = m_doc.m_arrViewData[0];
    for (CGlyphPoint& p : state.m_charData.m_arrPoints)
        p.flags |= kPointSelected;
    ASSERT_TRUE(view->Selection().UpdateSelectionBox(true));
    state.m_charData.m_nToolMode = kToolRotateSkew;
    view->RenderPicture();
    const QImage& picture = view->PictureBuffer();
    picture.save(testenv::BinaryDir() + QStringLiteral("/editview_selection.png"));
    const KvViewMapping& m = view->Mapping();
    // The box's corner handles lie the handle offset outside the box.
    const QPoint topLeft = m.FontToDevice(state.m_nSelLeft, state.m_nSelTop);
    const QPoint handle = topLeft + QPoint(-view->m_nHandleOffX, -view->m_nHandleOffY);
    EXPECT_EQ(picture.pixel(handle + QPoint(-view->m_nHandleHalfX, 0)) & 0xFFFFFF, 0x808080u);
    // The rotate icon sits diagonally outside the top-left corner.
    int iconPixels = 0;
    for (int y = topLeft.y() - view->m_nHandleIconH; y < topLeft.y(); ++y)
        for (int x = topLeft.x() - view->m_nHandleIconW; x < topLeft.x(); ++x) {
            const QColor c = QColor::fromRgb(picture.pixel(x, y));
            iconPixels += c.blue() > 150 && c.red() < 120;
        }
    EXPECT_GT(iconPixels, 20);
    // The bold selected outline replaces the thin one.
    state.m_charData.m_nToolMode = kToolSelect;
}

TEST_F(EditViewTest, TitleAndCodeBarShowTheCharacter)
{
    auto view = MakeView();
    EXPECT_EQ(m_host.m_texts.title, QStringLiteral("あ (U+3042)"));
    EXPECT_EQ(m_host.m_texts.character, QStringLiteral("あ"));
    EXPECT_EQ(m_host.m_texts.shiftJis, QStringLiteral("82A0"));
    EXPECT_EQ(m_host.m_texts.jis, QStringLiteral("2422"));
    EXPECT_EQ(m_host.m_texts.unicode, QStringLiteral("3042"));
    view->CurrentChar().m_bVertical = 1;
    view->UpdateTitleAndCodeBar();
    EXPECT_EQ(m_host.m_texts.title, QStringLiteral("あ (U+3042) - 縦"));
}

TEST_F(EditViewTest, AGridSizeOfZeroDrawsTheDefaultGrid)
{
    m_doc.m_prefs.nGridSize = 0;
    m_doc.m_prefs.bAdjustGrid = 0;
    auto view = MakeView();
    view->bDispGridLine = 1;
    view->bDispScale = 0;
    view->ZoomAtPoint(4.0, true, 0, 0);
    view->RenderPicture();   // must end: a zero step would never reach the edge
    const QImage& picture = view->PictureBuffer();
    // Grid lines every 4 units (16 pixels) in the light grey of the grid.
    int greyColumns = 0;
    const int y = 5;
    for (int x = 0; x < picture.width(); ++x)
        greyColumns += (picture.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
    EXPECT_NEAR(greyColumns, picture.width() / 16, 3);
}

TEST_F(EditViewTest, AStoredZoomMaximumOfZeroKeepsTheDefault)
{
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("VIEWMAG_MAXBASE"), 0));
    auto view = MakeView();
    EXPECT_EQ(view->VIEWMAG_MAXBASE, 0);
    view->ZoomAtPoint(1000.0, true, 0, 0);
    EXPECT_DOUBLE_EQ(view->Zoom(), 80.0 * 256 / 2048);
    RegDeleteValue(QStringLiteral("Settings"), QStringLiteral("VIEWMAG_MAXBASE"));
}

TEST_F(EditViewTest, AFailureInAHandlerIsReportedNotThrownIntoTheEventLoop)
{
    auto view = MakeView();
    EXPECT_THROW(view->SetViewDataIndex(99), InvalidArgumentException);
    view->viewport()->repaint();   // paint reaches the state at index 99
    ASSERT_FALSE(m_host.m_errors.isEmpty());
    EXPECT_TRUE(m_host.m_errors.front().contains(QStringLiteral("99")));
    QTest::keyClick(view.get(), Qt::Key_B);   // keys keep working
    view->SetViewDataIndex(0);
}

TEST_F(EditViewTest, HeldKeysInvertTheirLayersUnlessCtrlIsDown)
{
    auto view = MakeView();
    view->bDispFill = 0;
    QTest::keyPress(view.get(), Qt::Key_Space);
    view->RenderPicture();
    EXPECT_TRUE(view->IsFillShown());
    QTest::keyPress(view.get(), Qt::Key_Control);
    view->RenderPicture();
    EXPECT_FALSE(view->IsFillShown());
    QTest::keyRelease(view.get(), Qt::Key_Control);
    QTest::keyRelease(view.get(), Qt::Key_Space);
    view->RenderPicture();
    EXPECT_FALSE(view->IsFillShown());
}

TEST_F(EditViewTest, ThePointerPositionIsShownInFontUnits)
{
    auto view = MakeView();
    view->ZoomAtPoint(1.0, true, 0, 0);
    const QPoint device = view->Mapping().FontToDevice(300, -100);
    QMouseEvent move(QEvent::MouseMove, QPointF(device), view->viewport()->mapToGlobal(QPointF(device)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(m_host.m_status, QStringLiteral("X=300 Y=-100"));
    EXPECT_EQ(view->CursorId(), 387);
}

TEST_F(EditViewTest, ToolModesSetTheirCursors)
{
    auto view = MakeView();
    struct Case {
        int32_t mode;
        int cursor;
    };
    for (const Case& c : {Case{kToolSelect, 387}, Case{kToolPencil, 263}, Case{kToolZoom, 268}, Case{kToolKnife, 357},
                          Case{kToolRotateSkew, 387}, Case{kToolOnCurvePoint, 264}}) {
        view->CurrentChar().m_nToolMode = c.mode;
        EXPECT_TRUE(view->SetToolCursor());
        EXPECT_EQ(view->CursorId(), c.cursor);
    }
    view->CurrentChar().m_nToolMode = 23;
    EXPECT_FALSE(view->SetToolCursor());
    view->CurrentChar().m_nToolMode = kToolSelect;
}

} // namespace
