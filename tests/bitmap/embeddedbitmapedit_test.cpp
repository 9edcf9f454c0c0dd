// The embedded-bitmap editor's logic without widgets: the grid's cells, the strike
// list's rows and keys, the floating selection, the pen and eraser gestures and the
// history each edit leaves in the glyph's record of its strike.

#include "bitmapfontbuilder.h"
#include "fakedocumentframe.h"
#include "fakehost.h"
#include "testfiles.h"
#include "testenv.h"

#include "bitmap/embeddedbitmapedit.h"
#include "document/kanveldoc.h"
#include "fontfile/ebdttable.h"

#include <QFile>
#include <QImage>

#include <set>

#include <gtest/gtest.h>

namespace {

TEST(EmbBmpGrid, CellSizeIsTheLargestThatFitsAndZeroWhenNothingFits)
{
    struct Case {
        int w, h, size, cell;
    } cases[] = {{400, 300, 16, 17}, {300, 400, 16, 17}, {20, 300, 16, 0}, {10, 10, 16, 0}, {400, 300, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(KvEmbBmpGrid::CellSize(c.w, c.h, 10, 10, c.size), c.cell) << c.w << "x" << c.h << " s" << c.size;
}

TEST(EmbBmpGrid, WidthMarkerClampsToTheGridAndDoesNothingWithoutCells)
{
    KvEmbBmpGrid grid{10, 10, 17, 16};
    EXPECT_EQ(grid.WidthAt(0), 1);      // left of the grid
    EXPECT_EQ(grid.WidthAt(10 + 17 * 5 + 3), 5);
    EXPECT_EQ(grid.WidthAt(2000), 16);  // beyond it
    EXPECT_TRUE(grid.IsOnWidthMarker(5, 10 + 85 + 2, 5));
    EXPECT_TRUE(grid.IsOnWidthMarker(5, 10 + 85 - 2, 10 + 16 * 17 + 1));
    EXPECT_FALSE(grid.IsOnWidthMarker(5, 10 + 85, 50));   // on the grid itself
    EXPECT_FALSE(grid.IsOnWidthMarker(5, 10 + 85 + 3, 5));

    // A glyph two cells in from the left draws its width line two cells further
    // right: the marker is grabbed there, and dragging it there keeps the width.
    EXPECT_TRUE(grid.IsOnWidthMarker(5, 10 + 17 * 7 + 1, 5, 2));
    EXPECT_FALSE(grid.IsOnWidthMarker(5, 10 + 85, 5, 2));
    EXPECT_EQ(grid.WidthAt(10 + 17 * 7, 2), 5);
    EXPECT_EQ(grid.WidthAt(10 + 17 * 2, 2), 1);
    EXPECT_EQ(grid.WidthAt(10 + 17 * 7, -1), 7);   // a negative bearing does not move the line

    int c = -1, r = -1;
    EXPECT_TRUE(grid.HitTestCell(10 + 17 * 15 + 16, 10, c, r));
    EXPECT_EQ(c, 15);
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(grid.HitTestCell(10 + 17 * 16, 10, c, r));
    EXPECT_FALSE(grid.HitTestCell(9, 20, c, r));

    const KvEmbBmpGrid none{10, 10, 0, 16};
    EXPECT_EQ(none.WidthAt(100), -1);
    EXPECT_FALSE(none.HitTestCell(10, 10, c, r));
}

TEST(StrikeListModel, RowsAndLabelsSingleAndPaired)
{
    KvStrikeListModel list;
    list.SetStrikeCount(4, true);
    EXPECT_EQ(list.Rows(), 2);
    EXPECT_EQ(list.StrikeOfRow(1), 2);
    EXPECT_EQ(KvStrikeListModel::Label(12, true), QStringLiteral("12,13ﾄﾞｯﾄ"));
    EXPECT_EQ(KvStrikeListModel::Label(16, false), QStringLiteral("16ﾄﾞｯﾄ"));
    list.SetStrikeCount(4, false);
    EXPECT_EQ(list.Rows(), 4);
    // An odd count in pairs: the last strike has no row of its own.
    list.SetStrikeCount(5, true);
    EXPECT_EQ(list.Rows(), 2);
    EXPECT_EQ(list.LastStrike(), 2);
    EXPECT_EQ(list.Key(Qt::Key_End, 0), 2);
    EXPECT_EQ(list.Valid(4), 2);
}

TEST(StrikeListModel, KeysStopAtTheEndsAndTheFirstRowFollows)
{
    KvStrikeListModel list;
    list.SetRowHeight(60);
    list.SetStrikeCount(5, false);
    list.SetClientHeight(130);   // two rows on show
    EXPECT_EQ(list.VisibleRows(), 2);
    EXPECT_EQ(list.Key(Qt::Key_Up, 0), 0);
    int current = 0;
    current = list.Key(Qt::Key_Down, current);
    current = list.Key(Qt::Key_Down, current);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(list.FirstRow(), 1);
    EXPECT_EQ(list.Key(Qt::Key_End, current), 4);
    EXPECT_EQ(list.FirstRow(), 3);
    EXPECT_EQ(list.Key(Qt::Key_Down, 4), 4);
    EXPECT_EQ(list.HitTestRow(70), 4);
    EXPECT_EQ(list.HitTestRow(130), -1);
    EXPECT_EQ(list.Key(Qt::Key_Up, 3), 2);
    EXPECT_EQ(list.FirstRow(), 2);
    EXPECT_EQ(list.Key(Qt::Key_Home, 2), 0);
    EXPECT_EQ(list.FirstRow(), 0);
    EXPECT_FALSE(list.Wheel(120));
    EXPECT_TRUE(list.Wheel(-120));
    EXPECT_EQ(list.FirstRow(), 1);

    // Smaller than one row: nothing on show, every row still reachable.
    list.SetClientHeight(30);
    EXPECT_EQ(list.VisibleRows(), 0);
    EXPECT_EQ(list.MaxFirstRow(), 5 - 0);
}

TEST(StrikeListModel, WithoutRowsKeysWheelAndClicksChangeNothing)
{
    for (auto [count, paired] : {std::pair{0, false}, std::pair{0, true}, std::pair{1, true}}) {
        KvStrikeListModel list;
        list.SetStrikeCount(count, paired);
        list.SetClientHeight(600);
        for (int key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down})
            EXPECT_EQ(list.Key(key, 0), 0) << count << paired << key;
        EXPECT_FALSE(list.Wheel(-120));
        EXPECT_EQ(list.HitTestRow(10), -1);
        EXPECT_EQ(list.Valid(-2), 0);
    }
}

TEST(CoverageToBitmap, ThresholdCountsCoveredHundredths)
{
    // One row of four pixels covered 0 %, 30 %, 99.6 % and 100 %.
    const std::vector<uint8_t> alpha = {0, 77, 254, 255};
    struct Case {
        int threshold;
        uint8_t bits;
    } cases[] = {{0, 0xF0}, {30, 0x70}, {31, 0x30}, {100, 0x10}, {101, 0x00}, {-5, 0xF0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bits(1, 0xFF);
        CoverageToBitmap(alpha, 4, 1, c.threshold, bits, 1);
        EXPECT_EQ(bits[0], c.bits) << c.threshold;
    }

    // Every coverage at every threshold: black exactly where covered / 255 reaches
    // threshold / 100 (no rounding at the boundary either way).
    std::vector<uint8_t> ramp(256);
    for (int a = 0; a < 256; ++a)
        ramp[size_t(a)] = uint8_t(a);
    for (int threshold = 0; threshold <= 100; ++threshold) {
        std::vector<uint8_t> bits(32, 0);
        CoverageToBitmap(ramp, 256, 1, threshold, bits, 32);
        for (int a = 0; a < 256; ++a)
            ASSERT_EQ((bits[size_t(a / 8)] & (0x80 >> (a % 8))) != 0, a * 100 >= threshold * 255)
                << "alpha " << a << " threshold " << threshold;
    }
}

TEST(MonoRows, PastedPicturesAreCheckedAndBounded)
{
    EXPECT_TRUE(KvMonoRows::FromImage(QImage()).IsEmpty());
    EXPECT_TRUE(KvMonoRows::FromImage(QImage(KvMonoRows::kMaxPastedSide + 1, 2, QImage::Format_RGB32)).IsEmpty());
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    picture.setPixel(2, 1, qRgba(0, 0, 0, 0));   // transparent: paper
    const KvMonoRows rows = KvMonoRows::FromImage(picture);
    ASSERT_EQ(rows.width, 3);
    EXPECT_EQ(rows.rowBytes, 2);
    EXPECT_FALSE(rows.IsWhite(1, 0));
    EXPECT_TRUE(rows.IsWhite(0, 0));
    EXPECT_TRUE(rows.IsWhite(2, 1));
    const KvMonoRows back = KvMonoRows::FromImage(rows.ToImage());
    EXPECT_EQ(back.bits, rows.bits);
}

// A font with strikes 12, 13 and 16; glyphs 1 and 2 have images in all, glyph 3 only
// in strike 16, where its image reaches below the box.
class EmbeddedBitmapEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using bitmapfont::Glyph;
        auto strike = [](uint8_t ppem, std::vector<Glyph> glyphs) {
            const uint16_t last = glyphs.back().id;
            return bitmapfont::Strike{ppem, 1, {{1, 7, 1, last, std::move(glyphs)}}};
        };
        const testfont::Bytes font = bitmapfont::Font(
            {strike(12, {Glyph::Pattern(1, 8, 10, 0, 10, 9), Glyph::Pattern(2, 9, 10, 0, 10, 10)}),
             strike(13, {Glyph::Pattern(1, 8, 10, 0, 11, 9), Glyph::Pattern(2, 9, 11, 0, 11, 10)}),
             strike(16, {Glyph::Pattern(1, 10, 12, 0, 14, 10), Glyph::Pattern(2, 11, 13, 0, 14, 11),
                         Glyph::Pattern(3, 8, 8, 0, 2, 9)})},
            5);
        const QString path = dir + QStringLiteral("/font.ttf");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testfont::ToQByteArray(font));
        f.close();
        ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(doc.m_eblc.strikes.size(), 3u);
        editor.SetGlyph(1, 0x41);
        editor.SetStrike(2);
        ASSERT_NE(editor.Bitmap(), nullptr);
    }

    int History() const { return doc.GetEmbeddedBitmapHistoryCount(editor.Glyph(), editor.Strike()); }
    int Index() const { return doc.GetEmbeddedBitmapHistoryIndex(editor.Glyph(), editor.Strike()); }
    std::vector<uint8_t> Bits() const
    {
        const int s = editor.StrikeSize();
        const uint8_t* bits = editor.Bitmap();
        return std::vector<uint8_t>(bits, bits + s * ((s + 7) / 8));
    }
    void Fill(bool ink)
    {
        const int s = editor.StrikeSize();
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x)
                doc.SetEmbeddedBitmapPixel(editor.Glyph(), editor.Strike(), x, y, ink ? 1 : 0);
        doc.PushEmbeddedBitmapHistory(editor.Glyph(), editor.Strike());
    }

    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    CKanvelDoc doc;
    KvEmbeddedBitmapEditor editor{doc};
};

TEST_F(EmbeddedBitmapEditTest, PenAndEraserReversedByTheRightButtonLeaveOneEntryPerGesture)
{
    Fill(false);
    const int before = History();
    editor.SetTool(KvEmbBmpTool::Pen);
    editor.BeginStroke(false);
    editor.StrokeAt(3, 4);
    editor.StrokeAt(4, 4);
    editor.StrokeAt(99, 4);   // off the grid: nothing
    EXPECT_TRUE(editor.EndStroke());
    EXPECT_TRUE(editor.IsInk(3, 4));
    EXPECT_TRUE(editor.IsInk(4, 4));
    EXPECT_EQ(History(), before + 1);

    editor.BeginStroke(true);   // right button: the pen erases
    editor.StrokeAt(3, 4);
    EXPECT_TRUE(editor.EndStroke());
    EXPECT_FALSE(editor.IsInk(3, 4));

    editor.SetTool(KvEmbBmpTool::Eraser);
    editor.BeginStroke(true);   // right button: the eraser draws
    editor.StrokeAt(0, 0);
    editor.EndStroke();
    EXPECT_TRUE(editor.IsInk(0, 0));
    editor.BeginStroke(false);
    editor.StrokeAt(5, 5);   // already white: no change, no entry
    EXPECT_FALSE(editor.EndStroke());
    EXPECT_EQ(History(), before + 3);

    // Each strike keeps its own history: the 12-pixel strike is untouched.
    EXPECT_EQ(doc.GetEmbeddedBitmapHistoryCount(1, 0), 1);
    editor.Undo();
    EXPECT_FALSE(editor.IsInk(0, 0));
    editor.Undo();
    EXPECT_TRUE(editor.IsInk(3, 4));
    EXPECT_TRUE(editor.CanRedo());
    editor.Redo();
    EXPECT_FALSE(editor.IsInk(3, 4));
}

TEST_F(EmbeddedBitmapEditTest, AMovedSelectionFloatsAndIsStampedTransparentOrOpaque)
{
    Fill(false);
    doc.SetEmbeddedBitmapPixel(1, 2, 1, 1, 1);
    doc.SetEmbeddedBitmapPixel(1, 2, 7, 0, 1);   // under a white pixel of the moved selection
    doc.PushEmbeddedBitmapHistory(1, 2);
    const int before = History();
    editor.SetSelection({0, 0, 2, 2});
    editor.BeginMove();
    EXPECT_TRUE(editor.MoveBy(5, 0));
    EXPECT_TRUE(editor.HasFloating());
    EXPECT_FALSE(editor.IsInk(1, 1));   // lifted
    editor.EndMove();
    EXPECT_EQ(editor.Selection(), (KvEmbBmpRect{5, 0, 7, 2}));
    EXPECT_EQ(History(), before);   // the entry comes with the drop

    // Transparent: the black pixel lands at (6, 1); the white ones leave (7, 0) black.
    editor.Deselect();
    EXPECT_TRUE(editor.IsInk(6, 1));
    EXPECT_TRUE(editor.IsInk(7, 0));
    EXPECT_EQ(History(), before + 1);

    // Opaque: the white floating pixels overwrite.
    doc.SetEmbeddedBitmapPixel(1, 2, 12, 12, 1);
    editor.SetOpaqueBackground(true);
    editor.SetSelection({0, 0, 2, 2});
    editor.BeginMove();
    editor.MoveBy(12, 12);
    editor.EndMove();
    editor.CommitSelection();
    EXPECT_FALSE(editor.IsInk(12, 12));
    EXPECT_TRUE(editor.IsSelectionEmpty());
}

TEST_F(EmbeddedBitmapEditTest, ASelectionMovedOffTheGridVanishesUndoably)
{
    Fill(true);
    const std::vector<uint8_t> full = Bits();
    editor.SetSelection({0, 0, 3, 3});
    editor.BeginMove();
    editor.MoveBy(-10, 0);
    editor.EndMove();
    EXPECT_TRUE(editor.IsSelectionEmpty());
    EXPECT_FALSE(editor.HasFloating());
    EXPECT_FALSE(editor.IsInk(0, 0));
    editor.Undo();
    EXPECT_EQ(Bits(), full);
}

TEST_F(EmbeddedBitmapEditTest, PasteOverBlackIsTransparentUnlessOpaqueAndUndoStampsFirst)
{
    Fill(true);
    KvMonoRows picture = KvMonoRows::Black(4, 1);
    picture.SetWhite(1, 0, true);
    ASSERT_TRUE(editor.Paste(picture));
    EXPECT_EQ(editor.Selection(), (KvEmbBmpRect{0, 0, 3, 0}));
    EXPECT_EQ(editor.Tool(), KvEmbBmpTool::Select);
    const int before = History();
    EXPECT_TRUE(editor.CanUndo());
    editor.Undo();   // stamps (an entry), then undoes it
    EXPECT_TRUE(editor.IsInk(1, 0));
    EXPECT_EQ(History(), before + 1);
    EXPECT_EQ(Index(), before - 1);

    editor.SetOpaqueBackground(true);
    ASSERT_TRUE(editor.Paste(picture));
    editor.CommitSelection();
    EXPECT_FALSE(editor.IsInk(1, 0));
    EXPECT_TRUE(editor.IsInk(2, 0));

    EXPECT_FALSE(editor.Paste(KvMonoRows()));
    KvMonoRows shortRows = KvMonoRows::Black(4, 3);
    shortRows.bits.resize(2);
    EXPECT_FALSE(editor.Paste(shortRows));
}

TEST_F(EmbeddedBitmapEditTest, CopyCutInvertAndAMissingBitmapCopiesAsWhite)
{
    Fill(false);
    doc.SetEmbeddedBitmapPixel(1, 2, 1, 0, 1);
    editor.SetSelection({0, 0, 15, 1});
    KvMonoRows copy = editor.CopySelection();
    ASSERT_EQ(copy.width, 16);
    EXPECT_FALSE(copy.IsWhite(1, 0));
    EXPECT_TRUE(copy.IsWhite(0, 0));
    const int before = History();
    editor.Cut();
    EXPECT_FALSE(editor.IsInk(1, 0));
    EXPECT_TRUE(editor.IsSelectionEmpty());
    EXPECT_EQ(History(), before + 1);

    // Invert with no selection inverts the whole bitmap.
    editor.Invert();
    EXPECT_TRUE(editor.IsInk(0, 0));
    EXPECT_TRUE(editor.IsInk(15, 15));
    EXPECT_EQ(History(), before + 2);

    // Glyph 3 has no bitmap in the 12-pixel strike: a selection there copies white.
    editor.SetGlyph(3, 0x43);
    editor.SetStrike(0);
    EXPECT_EQ(editor.Bitmap(), nullptr);
    editor.SelectAll();
    copy = editor.CopySelection();
    ASSERT_EQ(copy.width, 12);
    for (int y = 0; y < copy.height; ++y)
        for (int x = 0; x < copy.width; ++x)
            EXPECT_TRUE(copy.IsWhite(x, y));
    editor.SetTool(KvEmbBmpTool::Pen);
    editor.BeginStroke(false);
    editor.StrokeAt(0, 0);
    EXPECT_FALSE(editor.EndStroke());
}

TEST_F(EmbeddedBitmapEditTest, WidthIsKeptWithinTheStrike)
{
    editor.SetWidth(0);
    EXPECT_EQ(editor.Width(), 1);
    editor.SetWidth(40);
    EXPECT_EQ(editor.Width(), 16);
    EXPECT_TRUE(doc.IsEmbeddedBitmapModified());
}

TEST_F(EmbeddedBitmapEditTest, OutlineMakesEveryStrikeWithABitmapAndSkipsTheOthers)
{
    // A square from (0, 0) to (450, 450) in a 1000-unit em: at 16 pixels 7.2 x 7.2
    // pixels standing on the baseline at the origin. Glyph 3's image (2 above the
    // baseline, 8 rows) grows its box to 20 rows, the baseline under row 14: the ink is
    // 7 x 7 cells from row 7 down to row 13, the last column and the top row 20 %
    // covered and left white.
    std::vector<CGlyphPoint> square;
    const KvOutlineCoverage previous = OutlineCoverageSlot().Install(
        [](std::span<const CGlyphPoint>, double scale, double originX, double originY, int w, int h,
           std::vector<uint8_t>& alpha) {
            const double left = originX, right = originX + 450 * scale;
            const double top = originY - 450 * scale, bottom = originY;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double cx = std::clamp(std::min(right, x + 1.0) - std::max(left, double(x)), 0.0, 1.0);
                    const double cy = std::clamp(std::min(bottom, y + 1.0) - std::max(top, double(y)), 0.0, 1.0);
                    alpha[size_t(y) * w + x] = uint8_t(std::lround(cx * cy * 255));
                }
        });
    editor.SetGlyph(3, 0x43);
    editor.SetStrike(2);
    ASSERT_NE(editor.Bitmap(), nullptr);
    EXPECT_EQ(editor.Box(), (BitmapBox{14, 0, 16, 20}));
    EXPECT_TRUE(editor.MakeFromOutline(square, 1000, 3, true));
    EXPECT_TRUE(editor.IsInk(0, 13));
    EXPECT_TRUE(editor.IsInk(6, 7));
    EXPECT_FALSE(editor.IsInk(7, 13));   // 20 % covered
    EXPECT_FALSE(editor.IsInk(0, 6));    // 20 %
    EXPECT_FALSE(editor.IsInk(0, 14));   // under the baseline
    EXPECT_EQ(History(), 2);
    editor.SetStrike(0);
    EXPECT_EQ(editor.Bitmap(), nullptr);   // no record there: left alone
    OutlineCoverageSlot().Install(previous);
}

// The ink pixels of a glyph's stored image in strike 0, each as (x, y of its top
// edge) from the origin.
std::set<std::pair<int, int>> StoredInk(const CKanvelDoc& doc, uint16_t glyph)
{
    std::set<std::pair<int, int>> ink;
    EBDT_GlyphImage image;
    if (ReadGlyphImage(doc.m_ebdt, doc.m_eblc.strikes[0], glyph, image) != EbdtImageKind::Image)
        return ink;
    const std::vector<uint8_t> bits = image.BitAlignedData();
    const int left = int8_t(image.metrics[kMetricHoriBearingX]), top = int8_t(image.metrics[kMetricHoriBearingY]);
    for (int r = 0; r < image.Height(); ++r)
        for (int c = 0; c < image.Width(); ++c) {
            const size_t at = size_t(r) * size_t(image.Width()) + size_t(c);
            if (bits[at / 8] & (0x80 >> (at % 8)))
                ink.insert({left + c, top - r});
        }
    return ink;
}

// An 8-pixel strike whose line metrics say 6 above and 2 below the baseline: its
// square keeps the fixed 7 and 1, so an 8-row image placed 6 above the baseline ends a
// row below it; others reach right of it or left of the origin. The box grows to hold
// each: the editor shows every pixel at its place from the origin, and a save of the
// glyph, a pixel drawn in the box's last row and column, keeps them there.
TEST(EmbeddedBitmapBox, ImagesReachingPastTheSquareAreHeldWholeAndSavedInPlace)
{
    using bitmapfont::Glyph;
    const auto glyph = [](uint16_t id, int width, int height, int bearingX, const std::vector<std::pair<int, int>>& ink) {
        Glyph g{id, width, height, bearingX, 6, 8, std::vector<uint8_t>(size_t(width * height), 0)};
        for (const auto& [x, y] : ink)
            g.pixels[size_t(y * width + x)] = 1;
        return g;
    };
    // A kanji-like 8 x 8 image: ink everywhere.
    std::vector<std::pair<int, int>> whole;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            whole.push_back({x, y});
    struct Case {
        const char* what;
        Glyph image;
        uint16_t imageFormat;
        BitmapBox box;
    };
    const Case cases[] = {
        {"8 rows, the last below the square", glyph(1, 8, 8, 0, whole), 7, {7, 0, 8, 9}},
        {"3 columns from column 6", glyph(1, 3, 4, 6, {{0, 0}, {2, 3}}), 7, {7, 0, 9, 8}},
        {"left of the origin", glyph(1, 3, 4, -2, {{0, 0}, {2, 3}}), 7, {7, -2, 10, 8}},
        // Rows of whole bytes are placed pixel by pixel too.
        {"byte-aligned rows from column 6", glyph(1, 3, 4, 6, {{1, 1}, {2, 3}}), 1, {7, 0, 9, 8}},
        {"byte-aligned rows, the last below the square", glyph(1, 8, 8, 0, whole), 6, {7, 0, 8, 9}},
    };
    FakeHost host;
    FakeDocumentFrame frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bitmapfont::Strike strike{8, 1, {{1, c.imageFormat, 1, 1, {c.image}}}, std::pair<int8_t, int8_t>(6, -2)};
        const QString path = testfiles::WriteTempFile(testfont::ToQByteArray(bitmapfont::Font({strike}, 2)));
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(StrikeBoxAscent(doc.m_eblc.strikes[0]), 7);
        const std::set<std::pair<int, int>> stored = StoredInk(doc, 1);
        ASSERT_FALSE(stored.empty());

        KvEmbeddedBitmapEditor editor(doc);
        editor.SetGlyph(1, 0x41);
        editor.SetStrike(0);
        ASSERT_NE(editor.Bitmap(), nullptr);
        const BitmapBox box = editor.Box();
        EXPECT_EQ(box, c.box);
        std::set<std::pair<int, int>> shown;
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                if (editor.IsInk(x, y))
                    shown.insert({x + box.left, box.top - y});
        EXPECT_EQ(shown, stored);

        // The pen in the box's last column, at its lowest white cell.
        int row = box.height - 1;
        while (row > 0 && editor.IsInk(box.width - 1, row))
            --row;
        editor.SetTool(KvEmbBmpTool::Pen);
        editor.BeginStroke(false);
        editor.StrokeAt(box.width - 1, row);
        ASSERT_TRUE(editor.EndStroke());
        std::set<std::pair<int, int>> expected = stored;
        expected.insert({box.left + box.width - 1, box.top - row});
        const QString saved = testfiles::WriteTempFile(QByteArray());
        ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        CKanvelDoc again;
        ASSERT_TRUE(again.OnOpenDocument(saved)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(StoredInk(again, 1), expected);
    }
}

} // namespace

namespace {

TEST_F(EmbeddedBitmapEditTest, PixelsDrawnBelowOrAboveTheImageAreSavedAndUneditedGlyphsKeepTheirBytes)
{
    // Glyph 1 at 16 pixels lies in rows 0 .. 11 of the box; draw on rows 13 and 15.
    editor.SetTool(KvEmbBmpTool::Pen);
    editor.BeginStroke(false);
    editor.StrokeAt(2, 15);
    editor.StrokeAt(3, 13);
    ASSERT_TRUE(editor.EndStroke());
    const std::vector<uint8_t> edited = Bits();
    CEmbeddedBitmapData untouched;
    ASSERT_TRUE(doc.GetEBDTDataSub(2, 2, untouched));

    const QString saved = dir + QStringLiteral("/saved.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved));
    CEmbeddedBitmapData data;
    ASSERT_TRUE(again.GetEBDTDataSub(1, 2, data));
    EXPECT_EQ(data.Bitmap(), edited);
    CEmbeddedBitmapData other;
    ASSERT_TRUE(again.GetEBDTDataSub(2, 2, other));
    EXPECT_EQ(other.Bitmap(), untouched.Bitmap());
}

} // namespace

TEST(EmbBmpToolTable, EveryToolHasOneRowAndOneCommand)
{
    std::set<int> commands;
    for (KvEmbBmpTool tool : {KvEmbBmpTool::Select, KvEmbBmpTool::Pen, KvEmbBmpTool::Eraser}) {
        const KvEmbBmpToolRow& row = EmbeddedBitmapToolRow(tool);
        EXPECT_EQ(row.tool, tool);
        EXPECT_TRUE(commands.insert(row.commandId).second);
        EXPECT_TRUE(row.make && row.text);
    }
    EXPECT_EQ(EmbeddedBitmapToolTable().size(), commands.size());
}
