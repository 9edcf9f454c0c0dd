// The two bitmap editors' windows as they draw and point, offscreen: the image
// editor's floating selection clipped to the picture with its handles, its rubber
// band inverting what lies under it, a fast pen stroke drawn without gaps; the
// embedded-bitmap editor's pen, eraser and move cursors are the program's images, and
// it asks before an edit only when a save would lose ink outside the strike's box.

#include "bitmapfontbuilder.h"
#include "fakedocumentframe.h"
#include "fakehost.h"
#include "testfiles.h"
#include "testenv.h"

#include "bitmap/embeddedbitmapview.h"
#include "bitmap/fontbitmapdoc.h"
#include "bitmap/fontbitmapview.h"
#include "document/kanveldoc.h"
#include "framework/cursorimages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr QRgb kViewCanvasGrey = 0xFF8C8C8C;
constexpr QRgb kViewHandleGrey = 0xFFC0C0C0;

// A white picture of the size, colour 0 black, as the document loads pictures.
void SetWhitePicture(CFontBitmapDoc& doc, int width, int height)
{
    CDib picture(width, height, 1);
    picture.ColorTable()[0] = {0, 0, 0, 0};
    picture.ColorTable()[1] = {0xFF, 0xFF, 0xFF, 0};
    picture.Clear();
    doc.Pictures().image = picture;
    doc.Pictures().undo.Reset(picture);
}

int CountBlackPixels(const CDib& picture)
{
    int n = 0;
    for (int y = 0; y < picture.AbsHeight(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            n += picture.IsBlack(x, y, picture.IsZeroDark()) ? 1 : 0;
    return n;
}

void KeepScreenshot(const QImage& shot, const QString& name)
{
    const QString folder = testenv::BinaryDir() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name));
}

// The image editor's window on a document, shown at a zoom.
struct ShownBitmapView {
    ShownBitmapView(CFontBitmapDoc& doc, int zoom) : view(doc)
    {
        view.resize(260, 200);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        if (zoom != 100)
            view.SetZoomPercent(zoom);
    }
    QImage Shot() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The colour shown at a logical point.
    QRgb At(const QImage& shot, QPoint logical) { return shot.pixel(view.LogicalToDevice(logical)); }

    CFontBitmapView view;
};

}   // namespace

TEST(FontBitmapViewDrawing, AFloatingSelectionOverTheEdgeIsClippedToThePictureAndHasItsHandles)
{
    FakeHost host;
    CFontBitmapDoc doc;
    SetWhitePicture(doc, 20, 20);
    CDib black(8, 8, 1);
    black.ColorTable()[0] = {0, 0, 0, 0};
    black.ColorTable()[1] = {0xFF, 0xFF, 0xFF, 0};
    black.Clear();
    black.Invert();
    ASSERT_EQ(CountBlackPixels(black), 64);
    ShownBitmapView shown(doc, 400);
    CFontBitmapView& view = shown.view;
    doc.OnEditPaste(black);   // floats at the top-left corner, rows 12 to 19
    ASSERT_EQ(doc.Editor().SelectionRect(), QRect(0, 12, 8, 8));

    // Dragged 15 pixels to the right: three of its columns lie beyond the picture.
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, view.ImagePixelToDevice({3, 15}));
    QTest::mouseMove(port, view.ImagePixelToDevice({18, 15}));
    QTest::mouseRelease(port, Qt::LeftButton, {}, view.ImagePixelToDevice({18, 15}));
    ASSERT_TRUE(doc.Editor().IsFloating());
    ASSERT_EQ(doc.Editor().SelectionRect(), QRect(15, 12, 8, 8));

    const QImage shot = shown.Shot();
    KeepScreenshot(shot, QStringLiteral("bitmap_floating_selection_over_edge.png"));
    const int z = 4;   // logical units per pixel
    auto centre = [z](int x, int y) { return QPoint(x * z + z / 2, y * z + z / 2); };
    // Inside the picture the selection shows black; beyond its right edge the canvas
    // stays grey.
    EXPECT_EQ(shown.At(shot, centre(17, 15)), qRgb(0, 0, 0));
    for (int x = 20; x <= 22; ++x)
        for (int y = 13; y <= 18; ++y)
            EXPECT_EQ(shown.At(shot, centre(x, y)), kViewCanvasGrey) << x << ", " << y;
    // Eight handles at the corners and the middles of the edges (the frame's corners
    // at the zoom), the one over the canvas as well; none in the middle.
    const int xs[3] = {15 * z - 2, ((23 + 15) / 2) * z - 1, 23 * z - 1};
    const int ys[3] = {12 * z - 2, ((20 + 12) / 2) * z - 1, 20 * z - 2};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const QRgb c = shown.At(shot, {xs[a] + 1, ys[b] + 1});
            if (a == 1 && b == 1)
                EXPECT_EQ(c, qRgb(0, 0, 0));
            else
                EXPECT_EQ(c, kViewHandleGrey) << a << ", " << b;
        }

    // Put down, only its part on the picture lands there; the picture keeps its size.
    doc.Editor().CommitPendingEdits();
    const CDib& picture = doc.Pictures().image;
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_EQ(picture.AbsHeight(), 20);
    EXPECT_EQ(CountBlackPixels(picture), 5 * 8);
    EXPECT_TRUE(picture.IsBlack(19, 19, picture.IsZeroDark()));
    EXPECT_FALSE(picture.IsBlack(14, 15, picture.IsZeroDark()));
}

TEST(FontBitmapViewDrawing, TheTextBoxIsFramedWithTheSameHandles)
{
    FakeHost host;
    CFontBitmapDoc doc;
    SetWhitePicture(doc, 60, 40);
    ShownBitmapView shown(doc, 100);
    CFontBitmapView& view = shown.view;
    doc.Editor().SetTool(KvBmpTool::Text);
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, view.ImagePixelToDevice({5, 30}));
    QTest::mouseMove(port, view.ImagePixelToDevice({40, 10}));
    QTest::mouseRelease(port, Qt::LeftButton, {}, view.ImagePixelToDevice({40, 10}));
    ASSERT_TRUE(view.TextBox()->isVisible());
    const QRect r = doc.Editor().SelectionRect();
    const QImage shot = shown.Shot();
    // The corners' squares reach past the box, where the box does not cover them.
    EXPECT_EQ(shown.At(shot, {r.left() - 2, r.top() - 2}), kViewHandleGrey);
    EXPECT_EQ(shown.At(shot, {r.right() + 2, r.bottom() + 1}), kViewHandleGrey);
    EXPECT_EQ(shown.At(shot, {r.left() - 2, r.bottom() + 1}), kViewHandleGrey);
}

TEST(FontBitmapViewDrawing, TheRubberBandInvertsSoItShowsOverBlackAndWhite)
{
    FakeHost host;
    CFontBitmapDoc doc;
    SetWhitePicture(doc, 20, 20);
    CDib& picture = doc.Pictures().image;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            picture.SetBlack(x, y, picture.IsZeroDark());   // the left half black
    ShownBitmapView shown(doc, 400);
    CFontBitmapView& view = shown.view;
    doc.Editor().SetTool(KvBmpTool::RectSelect);
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, view.ImagePixelToDevice({2, 4}));
    QTest::mouseMove(port, view.ImagePixelToDevice({17, 16}));
    ASSERT_TRUE(doc.Editor().RubberBand());
    const QImage shot = shown.Shot();
    KeepScreenshot(shot, QStringLiteral("bitmap_rubber_band_over_black.png"));

    // Along the band's lower edge (the dashes are 8 units, the gaps as long): white
    // where it crosses black, black where it crosses white.
    const QRect band = doc.Editor().SelectionRect();
    int whiteOverBlack = 0, blackOverWhite = 0, dashes = 0;
    for (int lx = band.left() * 4; lx < (band.right() + 1) * 4; ++lx) {
        bool inverted = false;
        for (int ly = band.top() * 4 - 2; ly <= band.top() * 4 + 2; ++ly) {
            const QRgb c = shown.At(shot, {lx, ly});
            const bool overBlack = lx < 10 * 4;
            if (overBlack && c == qRgb(255, 255, 255)) {
                ++whiteOverBlack;
                inverted = true;
            } else if (!overBlack && c == qRgb(0, 0, 0)) {
                ++blackOverWhite;
                inverted = true;
            }
        }
        dashes += inverted ? 1 : 0;
    }
    EXPECT_GT(whiteOverBlack, 20);
    EXPECT_GT(blackOverWhite, 20);
    // Dashed: about half the length is drawn.
    const int length = (band.right() + 1 - band.left()) * 4;
    EXPECT_GT(dashes, length / 3);
    EXPECT_LT(dashes, length * 2 / 3);
    QTest::mouseRelease(port, Qt::LeftButton, {}, view.ImagePixelToDevice({17, 16}));
}

TEST(FontBitmapViewDrawing, AFastPenStrokeIsOneLineWithoutGaps)
{
    FakeHost host;
    CFontBitmapDoc doc;
    SetWhitePicture(doc, 60, 40);
    ShownBitmapView shown(doc, 200);
    CFontBitmapView& view = shown.view;
    doc.Editor().SetTool(KvBmpTool::Pen);
    doc.Editor().SetLineWidth(1);
    // One move event between press and release, across 50 columns and 30 rows.
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, view.ImagePixelToDevice({3, 4}));
    QTest::mouseMove(port, view.ImagePixelToDevice({53, 34}));
    QTest::mouseRelease(port, Qt::LeftButton, {}, view.ImagePixelToDevice({53, 34}));
    const CDib& picture = doc.Pictures().image;
    const bool zeroDark = picture.IsZeroDark();
    // Every column between holds a black pixel next to the column before's: one
    // connected line.
    int previous = -1;
    for (int x = 3; x <= 53; ++x) {
        int found = -1;
        for (int y = 0; y < 40 && found < 0; ++y) {
            if (picture.IsBlack(x, y, zeroDark))
                found = y;
        }
        ASSERT_GE(found, 0) << "a gap at column " << x;
        if (previous >= 0) {
            EXPECT_LE(std::abs(found - previous), 1) << x;
        }
        previous = found;
    }
    EXPECT_TRUE(picture.IsBlack(3, 4, zeroDark));
    EXPECT_TRUE(picture.IsBlack(53, 34, zeroDark));
}

namespace {

// The character the embedded-bitmap window edits, as fixed as a test needs it.
struct FixedCharacterHost : KvEmbeddedBitmapViewHost {
    bool RefreshCharacter(KvEmbeddedBitmapEditor&) override { return true; }
    std::vector<CGlyphPoint> OutlinePoints() const override { return {}; }
    bool IsWidthEditable() const override { return false; }
    bool IsMadeByThisProgram() const override { return false; }
    bool IsFixedPitch() const override { return false; }
    void BitmapsChanged() override {}
};

bool SameImage(const QPixmap& a, const QPixmap& b)
{
    return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32)
                              == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

}   // namespace

TEST(EmbeddedBitmapViewCursor, PenEraserAndMoveShowTheProgramsCursorImages)
{
    FakeHost host;
    FakeDocumentFrame frame;
    using bitmapfont::Glyph;
    const testfont::Bytes bytes = bitmapfont::Font(
        {bitmapfont::Strike{16, 1, {{1, 7, 1, 1, {Glyph::Pattern(1, 10, 12, 0, 14, 10)}}}}}, 5);
    const QString path = testenv::MakeTempDir() + QStringLiteral("/font.ttf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testfont::ToQByteArray(bytes));
    file.close();
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    KvEmbeddedBitmapEditor editor(doc);
    editor.SetGlyph(1, 0x41);
    editor.SetStrike(0);
    ASSERT_NE(editor.Bitmap(), nullptr);
    FixedCharacterHost character;
    CEmbeddedBitmapEditView view(editor, character);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.update();
    QApplication::processEvents();
    ASSERT_GT(view.Grid().cell, 0);
    const KvEmbBmpGrid grid = view.Grid();
    const QPoint cell(grid.originX + 5 * grid.cell + grid.cell / 2, grid.originY + 5 * grid.cell + grid.cell / 2);

    InitProgramImages();
    struct Case {
        KvEmbBmpTool tool;
        const char* image;
        QPoint hotSpot;
    };
    const Case cases[] = {
        {KvEmbBmpTool::Pen, ":/kanvel/cursors/263.png", {2, 30}},
        {KvEmbBmpTool::Eraser, ":/kanvel/cursors/261.png", {4, 23}},
        {KvEmbBmpTool::Select, ":/kanvel/cursors/146.png", {16, 16}},   // over a selection
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        editor.SetTool(c.tool);
        if (c.tool == KvEmbBmpTool::Select)
            editor.SelectAll();
        QTest::mouseMove(&view, cell + QPoint(++step, 0));   // a move the window sees
        const QPixmap shipped(QString::fromLatin1(c.image));
        ASSERT_FALSE(shipped.isNull());
        EXPECT_EQ(view.cursor().shape(), Qt::BitmapCursor);
        EXPECT_TRUE(SameImage(view.cursor().pixmap(), shipped));
        EXPECT_EQ(view.cursor().hotSpot(), c.hotSpot);
    }
    // Off a selection the select tool leaves the window's own arrow.
    editor.Deselect();
    QTest::mouseMove(&view, cell);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

// An 8-pixel strike with line metrics of 6 above and 2 below the baseline: each 8-row
// image ends a row below the strike's square (7 above, 1 below). The grid grows by that
// row for the glyph whose image reaches it and keeps its square for the other: each
// shows its pixels at their places, the dotted baseline under row 7, and the pen draws
// without a question.
TEST(EmbeddedBitmapViewGrid, AnImageBelowTheSquareGrowsTheGridAndKeepsItsPlaceFromTheBaseline)
{
    FakeHost host;
    FakeDocumentFrame frame;
    using bitmapfont::Glyph;
    const auto kanji = [](uint16_t id, bool inkedBottomRow) {
        Glyph g{id, 8, 8, 0, 6, 8, std::vector<uint8_t>(64, 0)};
        for (int x = 1; x < 7; ++x) {
            g.pixels[size_t(0 * 8 + x)] = 1;   // a top bar and a stem
            g.pixels[size_t(x * 8 + 4)] = 1;
        }
        if (inkedBottomRow)
            g.pixels[size_t(7 * 8 + 4)] = 1;
        return g;
    };
    const bitmapfont::Strike strike{8, 1, {{1, 7, 1, 2, {kanji(1, true), Glyph{2, 3, 3, 1, 3, 8, std::vector<uint8_t>(9, 1)}}}},
                                    std::pair<int8_t, int8_t>(6, -2)};
    const QString path = testfiles::WriteTempFile(testfont::ToQByteArray(bitmapfont::Font({strike}, 3)));
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    KvEmbeddedBitmapEditor editor(doc);
    editor.SetStrike(0);
    FixedCharacterHost character;
    CEmbeddedBitmapEditView view(editor, character);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    editor.SetTool(KvEmbBmpTool::Pen);

    struct Case {
        uint16_t glyph;
        int rows;                            // of the grid
        std::vector<std::pair<int, int>> ink;   // (column, row) shown black, a sample
    };
    const Case cases[] = {
        // The top bar one row under the square's top (6 above the baseline), the
        // bottom pixel two rows under the baseline.
        {1, 9, {{1, 1}, {6, 1}, {4, 8}}},
        {2, 8, {{1, 4}, {3, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyph);
        editor.SetGlyph(c.glyph, 0x40 + c.glyph);
        ASSERT_NE(editor.Bitmap(), nullptr);
        view.update();
        QApplication::processEvents();
        const KvEmbBmpGrid grid = view.Grid();
        ASSERT_GT(grid.cell, 2);
        EXPECT_EQ(grid.size, 8);
        EXPECT_EQ(grid.Rows(), c.rows);
        EXPECT_EQ(editor.BaselineRow(), 7);
        const QImage shot = view.grab().toImage();
        auto centre = [&](int column, int row) {
            return QPoint(grid.originX + column * grid.cell + grid.cell / 2, grid.originY + row * grid.cell + grid.cell / 2);
        };
        for (const auto& [column, row] : c.ink)
            EXPECT_LT(qGray(shot.pixel(centre(column, row))), 64) << column << "," << row;
        EXPECT_GE(qGray(shot.pixel(centre(0, 0))), 192);
        // The baseline's dotted line lies under row 7: blue dots on that grid line only.
        int blueOnBaseline = 0, blueElsewhere = 0;
        for (int row = 0; row <= grid.Rows(); ++row)
            for (int x = grid.originX; x < grid.originX + grid.size * grid.cell; ++x) {
                const QRgb p = shot.pixel(x, grid.originY + row * grid.cell);
                if (qBlue(p) > 200 && qRed(p) < 100 && qGreen(p) < 100)
                    ++(row == 7 ? blueOnBaseline : blueElsewhere);
            }
        EXPECT_GT(blueOnBaseline, 0);
        EXPECT_EQ(blueElsewhere, 0);

        // The pen, without a question.
        ASSERT_FALSE(editor.IsInk(1, 3));
        host.m_messages.clear();
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre(1, 3));
        EXPECT_TRUE(host.m_messages.empty()) << host.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(editor.IsInk(1, 3));
    }
}