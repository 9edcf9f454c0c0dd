// The image import window in the real main frame: opening a picture through its
// template, drawing with the mouse, zooming, tracing with cancel, and finishing the
// outline into the active glyph.

#include "shell/outlinewindows.h"
#include "shellfixture.h"

#include "bitmap/bmpdialogs.h"
#include "bitmap/bmptoolpanel.h"
#include "bitmap/fontbitmapdoc.h"
#include "bitmap/fontbitmapview.h"
#include "bitmap/monoraster.h"
#include "framework/commandids.h"
#include "platform/bytefile.h"
#include "platform/settingsstore.h"
#include "bmpfiles.h"
#include "require.h"
#include "shell/childframebmp.h"
#include "testenv.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QElapsedTimer>
#include <QFontComboBox>
#include <QPlainTextEdit>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

namespace bmpframetest {

// A white picture with a black rectangle, saved as a 24-bit BMP file.
QString WritePictureFile(const QString& dir, int width, int height, QRect black)
{
    return bmpfiles::WriteBmpFile(dir, QStringLiteral("picture.bmp"), width, height, black);
}

struct ImageShell : shelltest::Shell {
    ImageShell()
    {
        images = app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            131, QStringLiteral("\n\n\n\n.BMP\nKanvel.BmpDocument\nKanvel BmpDocument"),
            [] { return std::make_unique<CFontBitmapDoc>(); }));
        InstallBitmapFrameFactory(*images, frame->MdiClient());
    }
    // A white picture of that size with a black rectangle opened in its window; null
    // when it did not open.
    CChildFrameBmp* OpenPicture(int width, int height, QRect black)
    {
        const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), width, height, black);
        return frame->OpenImageDocument(path) ? ActiveImage() : nullptr;
    }
    CChildFrameBmp* OpenWhitePicture(int width, int height)
    {
        return OpenPicture(width, height, QRect(QPoint(0, 0), QPoint(0, 0)));
    }
    CChildFrameBmp* ActiveImage() const
    {
        QMdiSubWindow* sub = frame->MdiClient()->activeSubWindow();
        return sub ? qobject_cast<CChildFrameBmp*>(sub->widget()) : nullptr;
    }
    KvDocTemplate* images;
};

void Click(QWidget* on, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(on, button, Qt::NoModifier, at);
    QTest::mouseRelease(on, button, Qt::NoModifier, at);
}

void DragOver(QWidget* on, const std::vector<QPoint>& path)
{
    QTest::mousePress(on, Qt::LeftButton, Qt::NoModifier, path.front());
    for (size_t i = 1; i < path.size(); ++i)
        QTest::mouseMove(on, path[i]);
    QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, path.back());
}

}   // namespace bmpframetest

using namespace bmpframetest;

TEST(ChildFrameBmp, OpeningAPictureShowsItWithItsBarsAndTools)
{
    ImageShell shell;
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 120, 80, {10, 10, 20, 30});
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    const CDib& image = bmp->BitmapDocument().Pictures().image;
    EXPECT_EQ(image.Width(), 120);
    EXPECT_EQ(image.AbsHeight(), 80);
    EXPECT_EQ(image.BitCount(), 1);
    EXPECT_TRUE(image.IsZeroDark());
    EXPECT_TRUE(image.IsBlack(15, 20, true));
    EXPECT_EQ(bmp->ZoomBox()->count(), 7);
    EXPECT_EQ(bmp->ZoomBox()->currentText(), QStringLiteral("等倍"));
    for (const char* text : {"OK", "キャンセル", "輪郭ﾄﾚｰｽ", "ﾋﾞｯﾄﾏｯﾌﾟ編集", "ｵﾌﾟｼｮﾝ..."}) {
        bool found = false;
        for (int id : {kvbmpcmd::kImportFinish, kvbmpcmd::kImportCancel, kvbmpcmd::kTrace, kvbmpcmd::kBitmapEdit,
                       kvbmpcmd::kTraceOptions})
            found |= bmp->ImportButton(id)->text() == QString::fromUtf8(text);
        EXPECT_TRUE(found) << text;
    }
    int tools = 0;
    for (int id = kvbmpcmd::kRectSelect; id <= kvbmpcmd::kText; ++id)
        tools += bmp->PaintToolBar()->findChild<QToolButton*>(QString::number(id)) != nullptr;
    EXPECT_EQ(tools, 13);
    // Nothing traced yet: OK and ﾋﾞｯﾄﾏｯﾌﾟ編集 wait for a trace.
    EXPECT_FALSE(bmp->ImportButton(kvbmpcmd::kImportFinish)->isEnabled());
    EXPECT_TRUE(bmp->ImportButton(kvbmpcmd::kTrace)->isEnabled());

    // キャンセル closes the window and its document.
    QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kImportCancel), Qt::LeftButton);
    shell.Settle();
    EXPECT_EQ(shell.ActiveImage(), nullptr);
    EXPECT_TRUE(shell.images->Documents().empty());
}

// The picture's window is one of the child windows: it opens as a tab while the
// windows are tabs, maximising it makes them tabs, and closing it leaves the tabs
// when one window remains.
TEST(ChildFrameBmp, TakesPartInTheTabsOfTheChildWindows)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    ImageShell shell;
    KvFontDocument* font = shell.OpenIpag();
    ASSERT_NE(font, nullptr);
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmptabs")), 120, 80, {10, 10, 20, 30});

    // Maximising the picture beside the outline window makes the windows tabs.
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    EXPECT_FALSE(shell.frame->m_bTabbedMDI);
    bmp->SubWindow()->showMaximized();
    shell.Settle();
    EXPECT_TRUE(shell.frame->m_bTabbedMDI);
    EXPECT_EQ(shell.frame->MdiClient()->viewMode(), QMdiArea::TabbedView);
    // Closing it leaves one window: the tabs end.
    bmp->SubWindow()->close();
    shell.Settle();
    ASSERT_EQ(shell.FrameCount(), 1);
    EXPECT_FALSE(shell.frame->m_bTabbedMDI);

    // While the windows are tabs, a picture opens as one more tab.
    shell.frame->MdiClient()->subWindowList().front()->showMaximized();
    shell.Settle();
    ASSERT_TRUE(OpenCharInEditor(*font, true, KvCharRequest{0x6F22, 0, kCodeTypeUnicode, false}));
    ASSERT_TRUE(shell.frame->m_bTabbedMDI);
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    ASSERT_NE(shell.ActiveImage(), nullptr);
    EXPECT_TRUE(shell.ActiveImage()->SubWindow()->isMaximized());
    EXPECT_EQ(shell.FrameCount(), 3);
    // The picture goes first, as the program's end closes the main window first: the
    // fixture closing every document in one go would activate outline frames whose
    // documents are already gone.
    shell.ActiveImage()->SubWindow()->close();
    shell.Settle();
}

TEST(ChildFrameBmp, ToolAndFontButtonsFollowTheButtonSizeKind)
{
    ImageShell shell;
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 60, 40, {0, 0, 0, 0});
    const struct {
        int kind;
        int image;
    } cases[] = {{0, 16}, {1, 24}, {2, 32}, {3, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        shell.frame->m_nButtonSizeKind = c.kind;
        ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
        CChildFrameBmp* bmp = shell.ActiveImage();
        ASSERT_NE(bmp, nullptr);
        const QSize button(c.image + 8, c.image + 6);
        QToolButton* pen = bmp->PaintToolBar()->findChild<QToolButton*>(QString::number(kvbmpcmd::kPen));
        QToolButton* zoom = bmp->PaintToolBar()->findChild<QToolButton*>(QString::number(kvbmpcmd::kZoom));
        QToolButton* bold = bmp->FontToolBar()->findChild<QToolButton*>(QString::number(kvbmpcmd::kTextBold));
        ASSERT_TRUE(pen && zoom && bold);
        EXPECT_EQ(pen->size(), button);
        EXPECT_EQ(zoom->size(), button);
        EXPECT_EQ(bold->size(), button);
        EXPECT_EQ(bmp->PaintToolBar()->iconSize(), QSize(c.image, c.image));
        // Two buttons a row, the options panel under the last row.
        EXPECT_EQ(zoom->y() - pen->y(), 4 * button.height());
        EXPECT_GE(bmp->Panel()->y(), zoom->geometry().bottom());
        QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kImportCancel), Qt::LeftButton);
        shell.Settle();
    }
}

TEST(ChildFrameBmp, MouseGesturesDrawAndTheStatusBarShowsThePixel)
{
    ImageShell shell;
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 100, 60, {0, 0, 0, 0});
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    CFontBitmapView* view = bmp->View();
    CFontBitmapDoc& doc = bmp->BitmapDocument();
    const CDib& image = doc.Pictures().image;
    const int undoBefore = doc.Pictures().undo.Count();

    // The pen (the first tool) with line width 1, dragged along row 30.
    bmp->Route(kvbmpcmd::kPen);
    doc.Editor().SetLineWidth(1);
    DragOver(view->viewport(), {view->ImagePixelToDevice({20, 30}), view->ImagePixelToDevice({40, 30})});
    for (int x = 20; x <= 40; ++x)
        EXPECT_TRUE(image.IsBlack(x, 30, image.IsZeroDark())) << x;
    EXPECT_TRUE(image.IsWhite(20, 31, image.IsZeroDark()));
    EXPECT_EQ(doc.Pictures().undo.Count(), undoBefore + 1);

    // The right button draws white.
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, view->ImagePixelToDevice({30, 30}));
    QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, view->ImagePixelToDevice({30, 30}));
    EXPECT_TRUE(image.IsWhite(30, 30, image.IsZeroDark()));

    // Undo through the document's command.
    bmp->Route(kvcmd::kEditUndo);
    EXPECT_TRUE(image.IsBlack(30, 30, image.IsZeroDark()));

    // The pointer's pixel, row counted from the bottom.
    QString x, y;
    view->onPointerPixel = [&](const QString& a, const QString& b) {
        x = a;
        y = b;
    };
    QTest::mouseMove(view->viewport(), view->ImagePixelToDevice({7, 5}));
    EXPECT_EQ(x, QStringLiteral("X=7"));
    EXPECT_EQ(y, QStringLiteral("Y=5"));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::CrossCursor);   // the pen's
    QTest::mouseMove(view->viewport(), QPoint(2, 2));   // the margin
    EXPECT_TRUE(x.isEmpty() && y.isEmpty());
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    // Over a floating selection the selection tools show the move shape.
    bmp->Route(kvbmpcmd::kRectSelect);
    DragOver(view->viewport(), {view->ImagePixelToDevice({10, 10}), view->ImagePixelToDevice({50, 40})});
    ASSERT_TRUE(doc.Editor().IsFloating());
    QTest::mouseMove(view->viewport(), view->ImagePixelToDevice({30, 30}));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(view->viewport(), view->ImagePixelToDevice({80, 30}));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::CrossCursor);
}

TEST(ChildFrameBmp, ZoomToolWrapsAndTheBoxAndPanelFollow)
{
    ImageShell shell;
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 200, 150, {0, 0, 0, 0});
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    CFontBitmapView* view = bmp->View();
    bmp->Route(kvbmpcmd::kZoom);
    const std::vector<int> expected = {200, 300, 400, 25, 33};
    for (int zoom : expected) {
        Click(view->viewport(), view->ImagePixelToDevice({100, 75}));
        EXPECT_EQ(view->Zoom(), zoom);
        EXPECT_EQ(bmp->ZoomBox()->currentIndex(), KvBitmapZoom::ComboIndex(zoom));
        EXPECT_GE(view->ScrollPosition().x(), 0);
        EXPECT_GE(view->ScrollPosition().y(), 0);
    }
    // The right button goes back, 25 % wrapping to 400 %.
    Click(view->viewport(), view->ImagePixelToDevice({100, 75}), Qt::RightButton);
    EXPECT_EQ(view->Zoom(), 25);
    Click(view->viewport(), view->ImagePixelToDevice({100, 75}), Qt::RightButton);
    EXPECT_EQ(view->Zoom(), 400);
    // The zoom box keeps the canvas point at the client centre.
    const QSize client = view->viewport()->size();
    const QPoint before = view->ScrollPosition();
    const int centreX = (client.width() / 2 + before.x()) * 100 / 400;
    bmp->ZoomBox()->setCurrentIndex(2);   // 2 倍
    EXPECT_EQ(view->Zoom(), 200);
    const int total = 200 * 2 + 2 * CFontBitmapView::kMargin;
    EXPECT_EQ(view->ScrollPosition().x(), KvBitmapZoom::ScrollKeepingCentre(centreX, 200, client.width(), total));
    // The panel's zoom choice.
    QTest::mouseClick(bmp->Panel(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    EXPECT_EQ(view->Zoom(), 200);
    QTest::mouseClick(bmp->Panel(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 50));
    EXPECT_EQ(view->Zoom(), 400);
    EXPECT_EQ(bmp->ZoomBox()->currentIndex(), 0);
}

TEST(ChildFrameBmp, PanelBandsChooseByStrictLessThan)
{
    struct Case {
        KvBmpTool tool;
        int y;
        int value;
    };
    const Case cases[] = {
        {KvBmpTool::Eraser, 15, 4},  {KvBmpTool::Eraser, 16, 6},     {KvBmpTool::Eraser, 60, 10},
        {KvBmpTool::Pen, 14, 1},     {KvBmpTool::Line, 51, 10},      {KvBmpTool::Curve, 27, 5},
        {KvBmpTool::Polygon, 21, 0}, {KvBmpTool::Rectangle, 22, 1},  {KvBmpTool::Ellipse, 44, 2},
        {KvBmpTool::Zoom, 16, 200},  {KvBmpTool::Fill, 10, -1},      {KvBmpTool::Text, 10, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelValueAt(int(c.tool), 5, c.y, 60, nullptr), c.value) << int(c.tool) << " y " << c.y;
    int kind = -1;
    const int x0 = (60 - 41) / 2;
    EXPECT_EQ(PanelValueAt(int(KvBmpTool::Brush), x0 + 15, 40, 60, &kind), 10);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(PanelValueAt(int(KvBmpTool::Brush), x0 + 16, 5, 60, &kind), 4);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(PanelValueAt(int(KvBmpTool::Brush), x0 + 28, 17, 60, &kind), 2);
    EXPECT_EQ(kind, 1);
}

// Every cell of the brush panel chooses its own kind and size, and the highlight
// follows it.
TEST(ChildFrameBmp, BrushPanelChoosesEveryKindAndSize)
{
    ImageShell shell;
    CChildFrameBmp* bmp = shell.OpenWhitePicture(60, 60);
    ASSERT_NE(bmp, nullptr);
    bmp->Route(kvbmpcmd::kBrush);
    const KvBitmapEditModel& editor = bmp->BitmapDocument().Editor();
    CImpBmpToolBarSubitem* panel = bmp->Panel();
    const int x0 = (panel->width() - 41) / 2;
    const int columns[3] = {x0 + 3, x0 + 16, x0 + 29};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QPoint cell(columns[column] + 5, 2 + 16 * row + 7);
            QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, cell);
            EXPECT_EQ(int(editor.BrushKind()), row) << "row " << row << " column " << column;
            EXPECT_EQ(editor.BrushSize(), BrushSizes(KvBrushKind(row))[size_t(column)])
                << "row " << row << " column " << column;
            // The highlight sits on the cell clicked.
            const QImage shown = panel->grab().toImage();
            EXPECT_EQ(shown.pixelColor(columns[column] + 1, 2 + 16 * row + 1), QColor(0xA8, 0xA8, 0xA8))
                << "row " << row << " column " << column;
        }
    }
}

TEST(ChildFrameBmp, TracingIsCancelledQuicklyAndLeavesNothing)
{
    ImageShell shell;
    // Many small specks: a long trace.
    const QString dir = testenv::MakeTempDir(QStringLiteral("bmpframe"));
    CDib dib(1200, 1200, 24);
    std::memset(dib.Bits(), 0xFF, dib.ImageSize());
    for (int row = 1; row < 1199; row += 4)
        for (int x = 1; x < 1199; x += 4)
            for (int d = 0; d < 2; ++d)
                std::memset(dib.Bits() + size_t(row + d) * dib.Stride() + size_t(x) * 3, 0, 6);
    MemoryFile file;
    ASSERT_TRUE(dib.WriteBmp(file));
    const QString path = dir + QStringLiteral("/specks.bmp");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.Detach());
    out.close();
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    CFontBitmapDoc& doc = bmp->BitmapDocument();

    int pumps = 0;
    bool cancelled = false;
    doc.onTracePump = [&] {
        if (++pumps == 3) {
            EXPECT_TRUE(shell.frame->m_bTracing);
            EXPECT_TRUE(bmp->ImportButton(kvbmpcmd::kImportCancel)->isEnabled());
            EXPECT_FALSE(bmp->ImportButton(kvbmpcmd::kTrace)->isEnabled());
            cancelled = true;
            QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kImportCancel), Qt::LeftButton);
        }
    };
    bmp->Route(kvbmpcmd::kTrace);
    ASSERT_TRUE(cancelled);
    // The trace ends at its next look at the events after the click, however
    // loaded the machine: no further pump ran.
    EXPECT_EQ(pumps, 3);
    EXPECT_FALSE(doc.IsTracing());
    EXPECT_FALSE(doc.HasTraceResult());
    EXPECT_TRUE(doc.TracedPoints().empty());
    EXPECT_TRUE(doc.Tracer().RawContours().empty());
    EXPECT_FALSE(shell.frame->m_bTracing);
    EXPECT_NE(shell.ActiveImage(), nullptr);   // the window stays
    EXPECT_TRUE(bmp->ImportButton(kvbmpcmd::kTrace)->isEnabled());
}

TEST(ChildFrameBmp, TraceAndOkPutTheOutlineIntoTheActiveGlyph)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    ImageShell shell;
    KvFontDocument* font = shell.OpenIpag();
    ASSERT_NE(font, nullptr);
    CChildFrame* outline = shell.Active();
    ASSERT_NE(outline, nullptr);
    CCharData& glyph = outline->GetActiveOutlineView()->CurrentChar();
    const size_t pointsBefore = glyph.m_arrPoints.size();

    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 101, 101, QRect(QPoint(20, 10), QPoint(60, 80)));
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kTrace), Qt::LeftButton);
    CFontBitmapDoc& doc = bmp->BitmapDocument();
    ASSERT_TRUE(doc.HasTraceResult());
    EXPECT_EQ(doc.TracedPoints().size(), 4u);   // a rectangle keeps its four corners
    EXPECT_TRUE(bmp->ImportButton(kvbmpcmd::kImportFinish)->isEnabled());
    EXPECT_FALSE(bmp->ImportButton(kvbmpcmd::kTrace)->isEnabled());
    // The tools wait while a trace result is shown.
    KvCmdUI pen(kvbmpcmd::kPen);
    ASSERT_TRUE(bmp->View()->OnUpdate(pen));
    EXPECT_FALSE(pen.IsEnabled());

    // Back to editing and traced again, then finished.
    QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kBitmapEdit), Qt::LeftButton);
    EXPECT_FALSE(doc.HasTraceResult());
    QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kTrace), Qt::LeftButton);
    ASSERT_TRUE(doc.HasTraceResult());
    QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kImportFinish), Qt::LeftButton);
    shell.Settle();
    EXPECT_TRUE(shell.images->Documents().empty());
    ASSERT_EQ(shell.Active(), outline);
    CCharData& after = outline->GetActiveOutlineView()->CurrentChar();
    ASSERT_EQ(after.m_arrPoints.size(), pointsBefore + 4);
    // Height 101 fitted to ascent + descent: the rectangle's top at row 80 lands at
    // 80 x scale - descent.
    const CKanvelDoc& fontDoc = font->Doc();
    const double scale = double(fontDoc.m_nAscent + fontDoc.m_nDescent) / 100.0;
    int16_t yMax = -32768, xMin = 32767;
    for (size_t i = pointsBefore; i < after.m_arrPoints.size(); ++i) {
        yMax = std::max(yMax, after.m_arrPoints[i].y);
        xMin = std::min(xMin, after.m_arrPoints[i].x);
    }
    EXPECT_NEAR(yMax, 80 * scale - fontDoc.m_nDescent, 1.0);
    EXPECT_NEAR(xMin, 20 * scale, 1.0);
    EXPECT_EQ(after.m_nAdvanceWidth, int(100 * scale));
}

// Traced at one picture pixel a font unit with the wallpaper option on, the picture
// lies under the outline made from it: grey just inside each traced side, white just
// outside.
TEST(ChildFrameBmp, AWallpaperTracedOnePixelAUnitLiesUnderItsOutline)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    ImageShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    CChildFrame* outline = shell.Active();
    ASSERT_NE(outline, nullptr);
    const size_t pointsBefore = outline->GetActiveOutlineView()->CurrentChar().m_arrPoints.size();

    CChildFrameBmp* bmp = shell.OpenPicture(101, 101, QRect(QPoint(20, 10), QPoint(60, 80)));
    ASSERT_NE(bmp, nullptr);
    CFontBitmapDoc& doc = bmp->BitmapDocument();
    KvImageTraceOptions options = doc.Options();
    options.fitKind = 2;
    doc.SetOptions(options, true);
    QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kTrace), Qt::LeftButton);
    ASSERT_TRUE(doc.HasTraceResult());
    QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kImportFinish), Qt::LeftButton);
    shell.Settle();
    ASSERT_EQ(shell.Active(), outline);

    CKanvelView* view = outline->GetActiveOutlineView();
    const std::vector<CGlyphPoint>& points = view->CurrentChar().m_arrPoints;
    ASSERT_EQ(points.size(), pointsBefore + 4);
    int xMin = 32767, xMax = -32768, yMin = 32767, yMax = -32768;
    for (size_t i = pointsBefore; i < points.size(); ++i) {
        xMin = std::min<int>(xMin, points[i].x);
        xMax = std::max<int>(xMax, points[i].x);
        yMin = std::min<int>(yMin, points[i].y);
        yMax = std::max<int>(yMax, points[i].y);
    }
    ASSERT_EQ(xMax - xMin, 40);   // one unit a pixel
    ASSERT_EQ(yMax - yMin, 70);
    ASSERT_TRUE(view->m_bShowBackground);

    view->bDispGridLine = 0;
    view->bDispTemplateFont = 0;
    view->bDispPointMark = 0;
    view->ZoomAtPoint(3.0, true, 0, 0);
    // A quarter along each side: away from the selection's handles in the middles.
    const int xMid = xMin + (xMax - xMin) / 4, yMid = yMin + (yMax - yMin) / 4;
    const QPoint centre = view->Mapping().FontToDevice((xMin + xMax) / 2, (yMin + yMax) / 2);
    const QSize size = view->viewport()->size();
    view->SetScrollPosition(view->Mapping().ScrollX() + centre.x() - size.width() / 2,
                            view->Mapping().ScrollY() + centre.y() - size.height() / 2);
    view->RenderPicture();
    const QImage& shown = view->PictureBuffer();
    auto colourAt = [&](int x, int y) {
        const QPoint at = view->Mapping().FontToDevice(x, y);
        return shown.rect().contains(at) ? shown.pixel(at) & 0xFFFFFF : 0x1000000u;
    };
    const struct {
        int x, y;
        QRgb colour;
    } cases[] = {
        {xMin + 2, yMid, 0xC0C0C0}, {xMin - 2, yMid, 0xFFFFFF}, {xMax - 2, yMid, 0xC0C0C0},
        {xMax + 2, yMid, 0xFFFFFF}, {xMid, yMin + 2, 0xC0C0C0}, {xMid, yMin - 2, 0xFFFFFF},
        {xMid, yMax - 2, 0xC0C0C0}, {xMid, yMax + 2, 0xFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colourAt(c.x, c.y), c.colour) << "at " << c.x << ", " << c.y;
}

TEST(ChildFrameBmp, ItsMenuRunsTheWindowsCommands)
{
    ImageShell shell;
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 60, 60,
                                          QRect(QPoint(10, 10), QPoint(40, 40)));
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    shell.Settle();
    QMenu* transform = shelltest::MenuNamed(shell.frame->menuBar(), QStringLiteral("変形(&I)"));
    QMenu* trace = shelltest::MenuNamed(shell.frame->menuBar(), QStringLiteral("トレース(&T)"));
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(trace, nullptr);
    auto item = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text().startsWith(text))
                return a;
        return nullptr;
    };
    // 色の反転: the picture inverted, one undo picture more.
    const CDib& image = bmp->BitmapDocument().Pictures().image;
    ASSERT_NE(item(transform, QStringLiteral("色の反転(&I)")), nullptr);
    item(transform, QStringLiteral("色の反転(&I)"))->trigger();
    EXPECT_TRUE(image.IsWhite(20, 20, image.IsZeroDark()));
    EXPECT_TRUE(image.IsBlack(0, 0, image.IsZeroDark()));
    EXPECT_EQ(bmp->BitmapDocument().Pictures().undo.Count(), 2);
    item(transform, QStringLiteral("色の反転(&I)"))->trigger();
    ASSERT_NE(item(trace, QStringLiteral("輪郭トレース(&O)")), nullptr);
    item(trace, QStringLiteral("輪郭トレース(&O)"))->trigger();
    EXPECT_TRUE(bmp->BitmapDocument().HasTraceResult());
}

TEST(ChildFrameBmp, TransformsChangeThePictureWithAnUndoPictureEach)
{
    ImageShell shell;
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 30, 20,
                                          QRect(QPoint(0, 0), QPoint(4, 4)));
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    CFontBitmapDoc& doc = bmp->BitmapDocument();
    const CDib& image = doc.Pictures().image;
    const KvBitmapUndoList& undo = doc.Pictures().undo;
    auto answer = [](std::function<void(QDialog*)> act) {
        QTimer::singleShot(0, [act] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                act(d);
        });
    };
    // Stretch and shear left at 100, 100, 0, 0: nothing at all.
    answer([](QDialog* d) { d->accept(); });
    bmp->Route(kvbmpcmd::kStretchShear);
    EXPECT_EQ(undo.Count(), 1);
    // A half turn keeps the size; the black corner goes from bottom-left to top-right.
    auto turn = [&](int angle) {
        answer([angle](QDialog* d) {
            auto* r = qobject_cast<CBmpRotateDlg*>(d);
            r->m_pKind->button(2)->click();
            r->m_pAngle->button(angle)->click();
            r->accept();
        });
        bmp->Route(kvbmpcmd::kFlipRotate);
    };
    turn(1);
    EXPECT_EQ(image.Width(), 30);
    EXPECT_EQ(image.AbsHeight(), 20);
    EXPECT_TRUE(image.IsBlack(29, 19, image.IsZeroDark()));
    EXPECT_TRUE(image.IsWhite(0, 0, image.IsZeroDark()));
    EXPECT_EQ(undo.Count(), 2);
    // A quarter turn swaps width and height.
    turn(0);
    EXPECT_EQ(image.Width(), 20);
    EXPECT_EQ(image.AbsHeight(), 30);
    EXPECT_EQ(undo.Count(), 3);
    // A larger canvas pads with white.
    answer([](QDialog* d) {
        auto* c = qobject_cast<CCampusSizeDlg*>(d);
        c->m_pWidth->setText(QStringLiteral("50"));
        c->m_pHeight->setText(QStringLiteral("40"));
        c->accept();
    });
    bmp->Route(kvbmpcmd::kCanvasSize);
    EXPECT_EQ(image.Width(), 50);
    EXPECT_EQ(image.AbsHeight(), 40);
    EXPECT_TRUE(image.IsWhite(49, 39, image.IsZeroDark()));
    EXPECT_EQ(undo.Count(), 4);
    // Cancelled: nothing changes, nothing is recorded.
    answer([](QDialog* d) { d->reject(); });
    bmp->Route(kvbmpcmd::kCanvasSize);
    EXPECT_EQ(undo.Count(), 4);
    // Undo goes back through them.
    bmp->Route(kvcmd::kEditUndo);
    EXPECT_EQ(image.Width(), 20);
}

TEST(ChildFrameBmp, GesturesThroughTheViewGiveThePixelsOfTheRules)
{
    ImageShell shell;
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 120, 100,
                                          QRect(QPoint(0, 0), QPoint(0, 0)));
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    CFontBitmapView* view = bmp->View();
    QWidget* canvas = view->viewport();
    CFontBitmapDoc& doc = bmp->BitmapDocument();
    KvBitmapEditModel& editor = doc.Editor();
    CDib& image = doc.Pictures().image;
    auto at = [&](int x, int y) { return view->ImagePixelToDevice({x, y}); };
    auto blackCount = [&] {
        int n = 0;
        for (int y = 0; y < image.AbsHeight(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                n += image.IsBlack(x, y, image.IsZeroDark());
        return n;
    };
    auto clear = [&] {
        image.Clear();
        canvas->update();
    };

    clear();
    // Shift with the ellipse: a circle of the smaller extent (20), solid.
    bmp->Route(kvbmpcmd::kEllipse);
    editor.SetFillStyle(KvShapeFill::Solid);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ShiftModifier, at(10, 10));
    QTest::mouseMove(canvas, at(30, 50));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ShiftModifier, at(30, 50));
    CDib circle = image;
    circle.Clear();
    KvMonoPainter(circle).Ellipse({10, 10}, {30, 30}, editor.LineWidth(), true, KvShapeFill::Solid);
    EXPECT_EQ(blackCount(), [&] {
        int n = 0;
        for (int y = 0; y < circle.AbsHeight(); ++y)
            for (int x = 0; x < circle.Width(); ++x)
                n += circle.IsBlack(x, y, circle.IsZeroDark()) && image.IsBlack(x, y, image.IsZeroDark());
        return n;
    }());
    int circleCount = 0;
    for (int y = 0; y < circle.AbsHeight(); ++y)
        for (int x = 0; x < circle.Width(); ++x)
            circleCount += circle.IsBlack(x, y, circle.IsZeroDark());
    EXPECT_EQ(blackCount(), circleCount);   // the same pixels: every one in both
    EXPECT_TRUE(image.IsBlack(20, 20, image.IsZeroDark()));
    EXPECT_TRUE(image.IsWhite(20, 35, image.IsZeroDark()));
    clear();

    // A fast diagonal brush stroke of the rising diagonal: one piece.
    bmp->Route(kvbmpcmd::kBrush);
    editor.SetBrush(KvBrushKind::Rising, 10);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(10, 10));
    QTest::mouseMove(canvas, at(90, 60));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(90, 60));
    EXPECT_GE(blackCount(), 80 * 2);
    for (int x = 12; x < 88; ++x) {   // every column of the stroke has ink
        bool any = false;
        for (int y = 0; y < image.AbsHeight() && !any; ++y)
            any = image.IsBlack(x, y, image.IsZeroDark());
        EXPECT_TRUE(any) << x;
    }
    clear();

    // The polygon closes when released within 4 device pixels of its first vertex.
    bmp->Route(kvbmpcmd::kPolygon);
    for (const QPoint& p : {at(20, 20), at(80, 20), at(80, 80)})
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at(20, 20) + QPoint(5, 0));
    EXPECT_FALSE(editor.PolygonIdle());
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at(20, 20) + QPoint(4, -4));
    EXPECT_TRUE(editor.PolygonIdle());
    EXPECT_TRUE(image.IsBlack(60, 40, image.IsZeroDark()));   // filled
    clear();

    // The curve takes three strokes; only the third draws into the picture.
    bmp->Route(kvbmpcmd::kCurve);
    const int undo = doc.Pictures().undo.Count();
    for (const auto& [from, to] : {std::pair{at(10, 50), at(110, 50)}, std::pair{at(40, 90), at(40, 95)},
                                   std::pair{at(80, 10), at(80, 5)}}) {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    }
    EXPECT_EQ(doc.Pictures().undo.Count(), undo + 1);
    EXPECT_EQ(editor.CurvePhase(), 0);
    EXPECT_GT(blackCount(), 100);
}

TEST(ChildFrameBmp, SharedSizeKeepsRestoredSizesOnly)
{
    struct Case {
        const char* text;
        QSize size;
    };
    const Case cases[] = {{"640,480", {640, 480}}, {"50,20", {200, 100}}, {"0,0", {0, 0}}, {"x,3", {0, 0}},
                          {"300", {0, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(CChildFrameBmp::ParsePlacement(QString::fromLatin1(c.text)), c.size) << c.text;

    ImageShell shell;
    CChildFrameBmp::SharedSize() = {0, 0};
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 40, 40,
                                          QRect(QPoint(0, 0), QPoint(0, 0)));
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    bmp->SubWindow()->resize(500, 350);
    shell.Settle();
    EXPECT_EQ(CChildFrameBmp::SharedSize(), QSize(500, 350));
    bmp->SubWindow()->showMaximized();
    shell.Settle();
    EXPECT_EQ(CChildFrameBmp::SharedSize(), QSize(500, 350));
    CChildFrameBmp::SavePlacement();
    CChildFrameBmp::SharedSize() = {0, 0};
    CChildFrameBmp::LoadPlacement();
    EXPECT_EQ(CChildFrameBmp::SharedSize(), QSize(500, 350));
    CChildFrameBmp::SharedSize() = {0, 0};
}

// Beside a glyph's window, maximising the picture shows the windows as tabs; closing
// that tab leaves the size the window had restored, which is what the settings keep
// and what the next picture opens at, restored.
TEST(ChildFrameBmp, AMaximisedTabLeavesTheRestoredSizeStored)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "fonts-ipafont-gothic is not installed";
    ImageShell shell;
    ASSERT_NE(shell.OpenIpag(), nullptr);
    CChildFrameBmp::SharedSize() = {0, 0};
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpsize")), 40, 40, {0, 0, 1, 1});
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    bmp->SubWindow()->resize(700, 450);
    shell.Settle();
    bmp->SubWindow()->showMaximized();
    shell.Settle();
    ASSERT_TRUE(shell.frame->m_bTabbedMDI);
    bmp->SubWindow()->close();
    shell.Settle();
    EXPECT_EQ(CChildFrameBmp::SharedSize(), QSize(700, 450));
    CChildFrameBmp::SavePlacement();
    QString stored;
    EXPECT_TRUE(RegReadString(QStringLiteral("ChildFrameBmp"), QStringLiteral("WindowPos"), stored));
    EXPECT_EQ(stored, QStringLiteral("700,450"));

    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    ASSERT_NE(shell.ActiveImage(), nullptr);
    EXPECT_FALSE(shell.ActiveImage()->SubWindow()->isMaximized());
    EXPECT_EQ(shell.ActiveImage()->SubWindow()->size(), QSize(700, 450));
    shell.ActiveImage()->SubWindow()->close();
    shell.Settle();
    CChildFrameBmp::SharedSize() = {0, 0};
}

TEST(ChildFrameBmp, FontBarShowsWithTheTextBoxAndSetsTheViewsFont)
{
    ImageShell shell;
    const QString path = WritePictureFile(testenv::MakeTempDir(QStringLiteral("bmpframe")), 200, 100,
                                          QRect(QPoint(0, 0), QPoint(0, 0)));
    ASSERT_NE(shell.frame->OpenImageDocument(path), nullptr);
    CChildFrameBmp* bmp = shell.ActiveImage();
    ASSERT_NE(bmp, nullptr);
    CFontBitmapView* view = bmp->View();
    bmp->Route(kvbmpcmd::kText);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->ImagePixelToDevice({20, 80}));
    ASSERT_TRUE(bmp->BitmapDocument().Editor().TextBoxVisible());
    EXPECT_TRUE(bmp->FontToolBar()->isVisible());
    // A floating tool window in a mini frame of its own, which the window manager does
    // not decorate (it would offer minimising, which takes the program with the bar):
    // its caption's close button hides it, and the text tool shows it again.
    const Qt::WindowFlags flags = bmp->FontToolBar()->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    auto* close = bmp->FontToolBar()->findChild<QToolButton*>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(bmp->FontToolBar()->isVisible());
    bmp->ShowFontToolBar(true);
    EXPECT_TRUE(bmp->FontToolBar()->isVisible());
    EXPECT_EQ(bmp->FontSizeBox()->currentText(), QString::number(view->TextPointSize()));
    // Sizes from the box: 8 to 72 points; others are held to that range.
    bmp->FontSizeBox()->setCurrentText(QStringLiteral("24"));
    EXPECT_EQ(view->TextPointSize(), 24);
    bmp->FontSizeBox()->setCurrentText(QStringLiteral("200"));
    EXPECT_EQ(view->TextPointSize(), 72);
    bmp->FontSizeBox()->setCurrentText(QStringLiteral("2"));
    EXPECT_EQ(view->TextPointSize(), 8);
    // Bold through its button, kept in the settings.
    bmp->Route(kvbmpcmd::kTextBold);
    EXPECT_TRUE(view->TextStyle(0));
    uint32_t bold = 0;
    EXPECT_TRUE(RegReadDWORD(QStringLiteral("FontBitmapView"), QStringLiteral("TextFontIsBold"), bold));
    EXPECT_EQ(bold, 1u);
    // Another tool finishes the box and hides the bar.
    bmp->Route(kvbmpcmd::kPen);
    EXPECT_FALSE(bmp->FontToolBar()->isVisible());
    bmp->Route(kvbmpcmd::kTextBold);
}

// The switches come back after a restart and their buttons show them; a button click
// turns its switch over and the button then shows the new state.
TEST(ChildFrameBmp, StyleButtonsShowTheStoredSwitches)
{
    const QString section = QStringLiteral("FontBitmapView");
    RegDeleteSection(section);
    RegWriteDWORD(section, QStringLiteral("TextFontIsBold"), 1);
    RegWriteDWORD(section, QStringLiteral("TextFontIsItalic"), 1);
    ImageShell shell;
    CChildFrameBmp* bmp = shell.OpenWhitePicture(200, 100);
    ASSERT_NE(bmp, nullptr);
    CFontBitmapView* view = bmp->View();
    bmp->Route(kvbmpcmd::kText);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->ImagePixelToDevice({20, 20}));
    ASSERT_TRUE(bmp->FontToolBar()->isVisible());
    auto button = [&](int id) { return bmp->FontToolBar()->findChild<QToolButton*>(QString::number(id)); };
    QToolButton* bold = button(kvbmpcmd::kTextBold);
    QToolButton* italic = button(kvbmpcmd::kTextItalic);
    QToolButton* underline = button(kvbmpcmd::kTextUnderline);
    ASSERT_TRUE(bold && italic && underline);
    EXPECT_TRUE(view->TextFont().bold());
    EXPECT_TRUE(bold->isChecked());
    EXPECT_TRUE(italic->isChecked());
    EXPECT_FALSE(underline->isChecked());

    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_FALSE(view->TextStyle(0));
    EXPECT_FALSE(bold->isChecked());
    uint32_t stored = 1;
    EXPECT_TRUE(RegReadDWORD(section, QStringLiteral("TextFontIsBold"), stored));
    EXPECT_EQ(stored, 0u);
    QTest::mouseClick(underline, Qt::LeftButton);
    EXPECT_TRUE(view->TextStyle(2));
    EXPECT_TRUE(underline->isChecked());
    EXPECT_TRUE(italic->isChecked());
    RegDeleteSection(section);
}

// A click without a drag gives a box one line high growing upward from the click,
// up to the picture's top line; the face is chosen from a list, and a new size is
// stored without the face.
TEST(ChildFrameBmp, TextClickBoxGrowsUpwardAndTheSizeIsStoredAlone)
{
    const QString section = QStringLiteral("FontBitmapView");
    RegDeleteSection(section);
    ImageShell shell;
    CChildFrameBmp* bmp = shell.OpenWhitePicture(200, 100);
    ASSERT_NE(bmp, nullptr);
    CFontBitmapView* view = bmp->View();
    const KvBitmapEditModel& editor = bmp->BitmapDocument().Editor();
    EXPECT_FALSE(bmp->FontNameBox()->isEditable());
    bmp->Route(kvbmpcmd::kText);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->ImagePixelToDevice({20, 10}));
    ASSERT_TRUE(editor.TextBoxVisible());
    ASSERT_EQ(view->TextPointSize(), 72);
    EXPECT_EQ(editor.SelectionRect(), QRect(QPoint(20, 10), QPoint(92, 82)));
    // The text box lies on the screen above the clicked pixel.
    EXPECT_LE(view->TextBox()->geometry().bottom(), view->ImagePixelToDevice({20, 10}).y() + 1);

    bmp->FontSizeBox()->setCurrentText(QStringLiteral("24"));
    EXPECT_EQ(view->TextPointSize(), 24);
    uint32_t size = 0;
    EXPECT_TRUE(RegReadDWORD(section, QStringLiteral("TextFontSize"), size));
    EXPECT_EQ(size, 24u);
    QString face;
    EXPECT_FALSE(RegReadString(section, QStringLiteral("TextFontName"), face)) << face.toStdString();

    // Near the top line the box stops there.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->ImagePixelToDevice({30, 90}));
    ASSERT_TRUE(editor.TextBoxVisible());
    EXPECT_EQ(editor.SelectionRect(), QRect(QPoint(30, 90), QPoint(54, 99)));
    RegDeleteSection(section);
}

// Ctrl+Z undoes whatever has the focus in the window: also right after a click on a
// tool button, and after a text box closed by one.
TEST(ChildFrameBmp, CtrlZUndoesAfterAToolButtonClick)
{
    ImageShell shell;
    // As the program does: the actions' states follow every click and key.
    shell.app.Commands().WatchApplicationEvents();
    shell.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.frame));
    CChildFrameBmp* bmp = shell.OpenWhitePicture(100, 60);
    ASSERT_NE(bmp, nullptr);
    shell.Settle();
    CFontBitmapView* view = bmp->View();
    CFontBitmapDoc& doc = bmp->BitmapDocument();
    const CDib& image = doc.Pictures().image;
    auto tool = [&](int id) { return bmp->PaintToolBar()->findChild<QToolButton*>(QString::number(id)); };
    for (const bool throughText : {false, true}) {
        QTest::mouseClick(tool(kvbmpcmd::kPen), Qt::LeftButton);
        doc.Editor().SetLineWidth(1);
        DragOver(view->viewport(), {view->ImagePixelToDevice({20, 30}), view->ImagePixelToDevice({40, 30})});
        ASSERT_TRUE(image.IsBlack(30, 30, image.IsZeroDark()));
        if (throughText) {
            QTest::mouseClick(tool(kvbmpcmd::kText), Qt::LeftButton);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->ImagePixelToDevice({60, 10}));
            ASSERT_TRUE(doc.Editor().TextBoxVisible());
            EXPECT_EQ(QApplication::focusWidget(), view->TextBox()) << "the keys go into the box";
        }
        QTest::mouseClick(tool(kvbmpcmd::kLine), Qt::LeftButton);
        shell.Settle();
        // The window's keys go back to the view, not on to the next control (the
        // font bar, shown as a text box opened, takes no focus on the desktop).
        if (throughText)
            EXPECT_EQ(shell.frame->focusWidget(), view);
        QWidget* focus = shell.frame->focusWidget();
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        shell.Settle();
        EXPECT_TRUE(image.IsWhite(30, 30, image.IsZeroDark()))
            << "text box " << throughText << "; focus on "
            << (focus ? focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString()
                      : std::string("nothing"));
    }
}
