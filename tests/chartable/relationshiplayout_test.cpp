// The related-character window's grid arithmetic and drawing, offscreen: which
// character a click lands on, scrolling limits, the em box of a font without ascent
// and descent, and what the cells show.

#include "chartable/bushurelationshipwnd.h"
#include "chartable/relationshiplayout.h"
#include "document/kanveldoc.h"
#include "document/relatedchars.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "require.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// 23 characters in three groups, 10 columns of 40-pixel cells, rows 40 + 20 + 0 high.
KvRelationshipLayout SmallRelationshipGrid()
{
    // The groups hold 12 + 8 + 3 = 23 characters, which run on without a break between groups.
    // With 10 columns that makes two full rows and a last row of 3. Character 1 is in the first
    // and the third group on purpose.
    KvRelationshipLayout layout;
    layout.SetMetrics(40, 20, 12);
    // With the second flag off the third height counts as 0, so a row is 40 + 20 = 60 pixels high.
    layout.SetRowsShown(true, false);
    layout.SetColumns(10);
    std::vector<CDWordArray2> groups{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {20, 21, 22, 23, 24, 25, 26, 27}, {30, 31, 1}};
    layout.SetGroups(groups);
    return layout;
}

TEST(RelationshipLayout, AClickFindsItsCharacterOrNothing)
{
    const KvRelationshipLayout layout = SmallRelationshipGrid();
    ASSERT_EQ(layout.CharCount(), 23);
    ASSERT_EQ(layout.Rows(), 3);
    ASSERT_EQ(layout.RowHeight(), 60);
    struct Case {
        const char* what;
        QPoint at;
        std::optional<int> index;
    };
    // The index is row * 10 + column. (85, 65) is column 85 / 40 = 2 in row 65 / 60 = 1, so 12.
    // (90, 125) gives 2 * 10 + 2 = 22, the last one, while (130, 125) gives 23, which is past the
    // end. x = 401 would be column 10, and columns end at 9.
    const Case cases[] = {
        {"first cell", {1, 1}, 0},
        {"second row, third column", {85, 65}, 12},
        {"right of the last column", {401, 5}, std::nullopt},
        {"past the last character of the last row", {130, 125}, std::nullopt},
        {"last character", {90, 125}, 22},
        {"negative", {-1, 5}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(layout.IndexAt(c.at), c.index);
    }
    // A character of two groups appears in both, each with its own group.
    EXPECT_EQ(layout.GetCharAt(0), std::make_pair(1u, 0));
    // 22 - 12 - 8 = 2: the third entry of the third group, which is character 1 again.
    EXPECT_EQ(layout.GetCharAt(22), std::make_pair(1u, 2));
    EXPECT_FALSE(layout.GetCharAt(23).has_value());
}

TEST(RelationshipLayout, ScrollingStaysInsideTheGrid)
{
    KvRelationshipLayout layout = SmallRelationshipGrid();
    layout.UpdateScroll(400, 1000);   // everything fits
    // 0 is the answer when all rows fit, not a sign of an empty view.
    EXPECT_EQ(layout.VisibleRows(), 0);
    EXPECT_EQ(layout.MaxFirstRow(), 0);
    // Only whole cells count: 250 / 40 = 6 and 70 / 60 = 1.
    layout.UpdateScroll(250, 70);     // six columns, one row
    EXPECT_EQ(layout.VisibleColumns(), 6);
    EXPECT_EQ(layout.VisibleRows(), 1);
    // Scrolling stops where the last cells are still in view: column 10 - 6 = 4 and row 3 - 1 = 2.
    layout.ScrollTo(99, 99);
    EXPECT_EQ(layout.FirstColumn(), 4);
    EXPECT_EQ(layout.FirstRow(), 2);
    // Index 20 is column 0 of row 2. With column 4 and row 2 first, it lies (0 - 4) * 40 = -160
    // pixels across and 0 down.
    EXPECT_EQ(layout.CellOrigin(20), QPoint(-160, 0));
    EXPECT_EQ(layout.IndexAt({1, 1}), std::nullopt) << "column 4 of the last row is past the end";
    layout.ScrollTo(-3, -3);
    EXPECT_EQ(layout.FirstColumn(), 0);
    EXPECT_EQ(layout.FirstRow(), 0);
    // Narrower than one cell still shows one column.
    layout.SetColumnsFromWidth(10);
    // 10 / 40 gives no whole column, and a column count of 0 would leave the row count without a
    // divisor.
    EXPECT_EQ(layout.Columns(), 1);
    EXPECT_EQ(layout.Rows(), 23);
}

// When ascent and descent are both 0, the em takes the place of the ascent, so their sum can serve
// as a divisor. With an em of 0 as well, the baseline falls at the full height.
TEST(RelationshipLayout, AFontWithoutAscentAndDescentIsScaledByItsEm)
{
    EXPECT_EQ(RelationshipEmBox(880, 120, 1000).ascent, 880);
    const KvEmBox empty = RelationshipEmBox(0, 0, 2048);
    EXPECT_EQ(empty.ascent, 2048);
    EXPECT_EQ(empty.descent, 0);
    // 50 * 880 / (880 + 120) = 44.
    EXPECT_EQ(RelationshipBaselineOffset(RelationshipEmBox(880, 120, 1000), 50), 44);
    EXPECT_EQ(RelationshipBaselineOffset(RelationshipEmBox(0, 0, 0), 50), 50);
    // The pairs 21 and 22, 37 and 38 stand on either side of a step in the point size, so a change
    // in rounding shows here.
    EXPECT_EQ(RelationshipCodeFontPoints(21), 6);
    EXPECT_EQ(RelationshipCodeFontPoints(22), 7);
    EXPECT_EQ(RelationshipCodeFontPoints(37), 9);
    EXPECT_EQ(RelationshipCodeFontPoints(38), 10);
}

// The stored settings are cleared before and after each test, so a size stored by one test does
// not reach the next window.
class RelationshipDraw : public testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
        RegDeleteSection(KvRelationshipSettings::kSection);
        ASSERT_TRUE(m_doc.OnOpenDocument(ipafonts::kIpaexGothic));
    }
    void TearDown() override { RegDeleteSection(KvRelationshipSettings::kSection); }
    // Dark pixels inside the first cell's glyph area.
    static int GlyphInk(CBushuRelationshipWnd& wnd)
    {
        // A new QImage has undefined pixels, so the count depends on DrawAll painting the
        // background as well as the glyphs.
        QImage image(wnd.Grid()->size(), QImage::Format_RGB32);
        wnd.DrawAll(image, image.rect());
        const KvRelationshipLayout& l = wnd.Layout();
        const QPoint o = l.CellOrigin(0);
        // The area starts below the sample and code rows; their text would otherwise count as
        // glyph ink.
        const QRect area(o.x(), o.y() + l.SampleHeight() + l.CodeHeight(), l.CellWidth(), l.GlyphHeight());
        int n = 0;
        for (int y = area.top(); y < area.bottom(); ++y) {
            for (int x = area.left(); x < area.right(); ++x)
                n += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
        }
        return n;
    }
    // Members are built in this order and destroyed in reverse, so the host is there for the
    // document's whole life.
    FakeHost m_host;
    CKanvelDoc m_doc;
};

TEST_F(RelationshipDraw, CellsShowTheFontsGlyphsAndTheWindowFitsTheScreen)
{
    CBushuRelationshipWnd wnd(m_doc, 0x6D77);
    wnd.show();
    // GlyphInk looks at cell 0, which has a glyph only if some related character was found.
    ASSERT_GT(wnd.Layout().CharCount(), 0);
    const QSize screen = QGuiApplication::primaryScreen()->virtualGeometry().size();
    EXPECT_LE(wnd.width(), screen.width());
    EXPECT_LE(wnd.height(), screen.height());
    EXPECT_GT(GlyphInk(wnd), 20);

    // Ascent and descent both 0: glyphs are scaled by the em, not by infinity.
    m_doc.m_nAscent = 0;
    m_doc.m_nDescent = 0;
    EXPECT_GT(GlyphInk(wnd), 20);
}

TEST_F(RelationshipDraw, AHugeStoredSizeDoesNotMakeAHugeWindow)
{
    // Stored before the window is made, so that it can take part in working out the window's size.
    RegWriteDWORD(KvRelationshipSettings::kSection, QStringLiteral("FontSize"), 512);
    CBushuRelationshipWnd wnd(m_doc, 0x6D77);
    const QSize screen = QGuiApplication::primaryScreen()->virtualGeometry().size();
    EXPECT_LE(wnd.width(), screen.width());
    EXPECT_LE(wnd.height(), screen.height());
}

} // namespace
