// The rows of the character table's list form on real fonts and small fixtures: the
// rows of each mode and filter, the cell texts (unsaved edits included), sorting, the
// row of a character, and the band's squares at every tick of a slide.

#include "chartable/chartablelist.h"
#include "chartable/chartablelistctrl.h"
#include "chartable/chartablestrip.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "require.h"
#include "testenv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;
const QString kFreeSans = QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSans.ttf");

class CharTableListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }
    std::vector<QString> RowTexts(const KvCharTableList& list, size_t row) const
    {
        std::vector<QString> out;
        for (int c = 0; c < list.ColumnCount(); ++c)
            out.push_back(list.CellText(row, c));
        return out;
    }
    FakeHost m_host;
    CKanvelDoc m_doc;
};

TEST_F(CharTableListTest, ColumnsFollowTheVerticalMetricsOfTheFont)
{
    KvCharTableList list(m_doc);
    EXPECT_EQ(list.ColumnCount(), 7);
    EXPECT_EQ(KvCharTableList::ColumnTitle(1, kTableCodeShiftJIS), QStringLiteral("シフトJIS"));
    EXPECT_EQ(KvCharTableList::ColumnTitle(1, kTableCodeJIS), QStringLiteral("JIS"));
    EXPECT_EQ(KvCharTableList::ColumnTitle(1, kTableCodeUnicode), QStringLiteral("Unicode"));
    EXPECT_EQ(KvCharTableList::ColumnTitle(6, kTableCodeUnicode), QStringLiteral("上ｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ"));

    KV_REQUIRE(QFile::exists(kFreeSans)) << "GNU FreeFont is not installed";
    CKanvelDoc western;
    ASSERT_TRUE(western.OnOpenDocument(kFreeSans));
    KvCharTableList five(western);
    five.SetCodeKind(kTableCodeUnicode);
    five.Fill({});
    EXPECT_EQ(five.ColumnCount(), 5);
    ASSERT_GT(five.RowCount(), 0u);
    EXPECT_TRUE(five.CellText(0, 5).isEmpty());
}

TEST_F(CharTableListTest, ShiftJisRowsCarryTheCodeTheCharacterAndItsMetrics)
{
    KvCharTableList list(m_doc);
    list.SetCodeKind(kTableCodeShiftJIS);
    list.Fill({});
    const int at = list.FindRow(0x82A0, 0, kTableCodeShiftJIS);   // あ
    ASSERT_GE(at, 0);
    const uint16_t glyph = m_doc.FindGlyphIndex(0x82A0, 0, kTableCodeShiftJIS, false);
    const std::vector<QString> texts = RowTexts(list, size_t(at));
    EXPECT_EQ(texts[0], QString::number(glyph));
    EXPECT_EQ(texts[1], QStringLiteral("82A0"));
    EXPECT_EQ(texts[2], QStringLiteral("あ"));
    EXPECT_EQ(texts[3], QString::number(m_doc.GetAdvanceWidth(glyph)));
    EXPECT_EQ(texts[4], QString::number(m_doc.GetLeftSideBearing(glyph)));
    // The vertical metrics of a character with a vertical form are its vertical glyph's.
    const int comma = list.FindRow(0x8141, 0, kTableCodeShiftJIS);   // 、
    ASSERT_GE(comma, 0);
    const uint16_t vert = m_doc.FindGlyphIndex(0x8141, 0, kTableCodeShiftJIS, true);
    ASSERT_NE(vert, kNoGlyph);
    EXPECT_EQ(list.CellText(size_t(comma), 6), QString::number(m_doc.GetTopSideBearing(vert)));
    // Rows go in code order as filled, and a code without a glyph has no row.
    for (size_t i = 1; i < list.RowCount(); ++i)
        ASSERT_LT(list.Row(i - 1).code, list.Row(i).code);
    EXPECT_EQ(list.FindRow(0x81AD, 0, kTableCodeShiftJIS), -1);
}

TEST_F(CharTableListTest, RowsAreFoundByCodeAndSelectorNotByASharedGlyph)
{
    KvCharTableList list(m_doc);
    list.SetCodeKind(kTableCodeUnicode);
    list.Fill({});
    // U+002D and U+2011 share one glyph: each has its own row.
    ASSERT_EQ(m_doc.FindGlyphIndex(0x2D, 0, 3, false), m_doc.FindGlyphIndex(0x2011, 0, 3, false));
    const int hyphen = list.FindRow(0x2011, 0, kTableCodeUnicode);
    ASSERT_GE(hyphen, 0);
    EXPECT_EQ(list.Row(size_t(hyphen)).code, 0x2011u);
    EXPECT_NE(hyphen, list.FindRow(0x2D, 0, kTableCodeUnicode));
    // A code of another kind is converted first.
    const int a = list.FindRow(0x82A0, 0, kTableCodeShiftJIS);
    ASSERT_GE(a, 0);
    EXPECT_EQ(list.Row(size_t(a)).code, 0x3042u);
    // A block jump lands on the first code at or after the block's code.
    EXPECT_EQ(list.Row(size_t(list.FindBlockRow(0x3040))).code, 0x3041u);
    EXPECT_EQ(list.Row(size_t(list.FindBlockRow(0xFFFFF))).code, list.Row(list.RowCount() - 1).code);
}

TEST_F(CharTableListTest, SortingIsStableAndKeepsEqualRowsInFillOrder)
{
    KvCharTableList list(m_doc);
    list.SetCodeKind(kTableCodeUnicode);
    list.Fill({});
    const size_t rows = list.RowCount();
    for (const int column : {0, 2, 3, 4, 5, 6}) {
        list.Fill({});
        list.Sort(column, true);
        ASSERT_EQ(list.RowCount(), rows);
        for (size_t i = 1; i < rows; ++i) {
            const int64_t a = list.SortKey(i - 1, column), b = list.SortKey(i, column);
            ASSERT_LE(a, b) << "column " << column << " row " << i;
            if (a == b) {
                ASSERT_LT(list.Row(i - 1).code, list.Row(i).code) << "column " << column << " row " << i;
            }
        }
    }
    list.Sort(3, false);
    EXPECT_GE(list.SortKey(0, 3), list.SortKey(rows - 1, 3));
    // Signed bearings sort below zero.
    list.Sort(4, true);
    EXPECT_LT(list.SortKey(0, 4), 0);
}

TEST_F(CharTableListTest, TextFileRowsKeepTheTextsOrderAndSortCharactersWithoutCodeLast)
{
    // あ, a control character, a character twice, one with a selector, and one that
    // Shift-JIS cannot write (U+00A9 has no code there).
    const std::vector<CTextCharInfo> text = {
        {0x3042, 0}, {0x0A, 0}, {0x00A9, 0}, {0x4E00, 0}, {0x3042, 0}, {0x845B, 0xE0100}};
    KvCharTableList list(m_doc);
    list.SetCodeKind(kTableCodeShiftJIS);
    list.SetTextFile(true);
    KvCharListSource source;
    source.mode = KvCharTableMode::TextFile;
    source.textChars = &text;
    list.Fill(source);
    std::vector<uint32_t> codes;
    for (const KvCharListRow& r : list.Rows())
        codes.push_back(r.code);
    const bool hasIvs = m_doc.FindGlyphIndex(0x845B, 0xE0100, 3, false) != kNoGlyph;
    std::vector<uint32_t> expected = {0x3042, 0x00A9, 0x4E00, 0x3042};
    if (hasIvs)
        expected.push_back(0x845B);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(list.CellText(0, 1), QStringLiteral("82A0"));
    EXPECT_TRUE(list.CellText(1, 1).isEmpty());   // no Shift-JIS code
    EXPECT_EQ(list.CellText(1, 2), QStringLiteral("©"));
    list.Sort(1, true);
    EXPECT_EQ(list.Row(list.RowCount() - 1).code, 0x00A9u);
    if (hasIvs) {
        list.SetCodeKind(kTableCodeUnicode);
        const int at = list.FindRow(0x845B, 0xE0100, kTableCodeUnicode);
        ASSERT_GE(at, 0);
        EXPECT_EQ(list.CellText(size_t(at), 1), QStringLiteral("845B E0100"));
        EXPECT_EQ(list.CellText(size_t(at), 2), QStringLiteral("葛") + QString::fromUcs4(U"\U000E0100"));
    }
}

TEST_F(CharTableListTest, FiltersAndVerticalFormsGiveTheirRows)
{
    KvCharTableList list(m_doc);
    list.SetCodeKind(kTableCodeUnicode);
    const CDWordArray created = {0x41, 0x3042, 0x4E00};
    const CWordArray glyphs = {m_doc.FindGlyphIndex(0x41, 0, 3, false), m_doc.FindGlyphIndex(0x3042, 0, 3, false),
                               m_doc.FindGlyphIndex(0x4E00, 0, 3, false)};
    KvCharListSource source;
    source.onlyCreated = true;
    source.created = &created;
    source.createdGlyphs = &glyphs;
    list.Fill(source);
    ASSERT_EQ(list.RowCount(), 3u);
    EXPECT_EQ(list.Row(1).code, 0x3042u);

    CWordArray vertCodes;
    m_doc.GetVerticalFormCodesUnicode(vertCodes);
    list.SetVertical(true);
    list.Fill({});
    EXPECT_EQ(list.RowCount(), vertCodes.size());
    const int comma = list.FindRow(0x3001, 0, kTableCodeUnicode);
    ASSERT_GE(comma, 0);
    EXPECT_EQ(list.CellText(size_t(comma), 0), QString::number(m_doc.FindGlyphIndex(0x3001, 0, 3, true)));
}

TEST_F(CharTableListTest, AGlyphChangedInAnEditWindowShowsItsCurrentBearings)
{
    KvCharTableList list(m_doc);
    list.SetCodeKind(kTableCodeUnicode);
    list.Fill({});
    const uint16_t glyph = m_doc.FindGlyphIndex(0x3042, 0, 3, false);
    const int at = list.FindRow(0x3042, 0, kTableCodeUnicode);
    ASSERT_GE(at, 0);
    const QString fileLsb = list.CellText(size_t(at), 4);
    // The edit window moved the outline: x from 300, top at 1500, vertical origin 1800.
    CCharData& c = m_doc.m_arrViewData[0].m_charData;
    c.m_nGlyphIndex = glyph;
    c.m_nVertTop = 1800;
    c.m_arrPoints = {pointlists::Pt(300, 100, kPointOnCurve | kPointContourStart), pointlists::Pt(900, 100, kPointOnCurve),
                     pointlists::Pt(900, 1500, kPointOnCurve | kPointContourEnd)};
    m_doc.m_arrCharTbl[glyph].m_nOwnerView = 0;
    EXPECT_EQ(list.CellText(size_t(at), 4), fileLsb) << "not modified yet";
    c.m_bModified = 1;
    EXPECT_EQ(list.CellText(size_t(at), 4), QStringLiteral("300"));
    EXPECT_EQ(list.CellText(size_t(at), 6), QStringLiteral("300"));
    EXPECT_EQ(list.SortKey(size_t(at), 4), 300);
}

// A face would show a private-use code as some other font's private character: the
// list shows such a row without its character, the code column naming it; the row's
// text (what the tools write) keeps it.
TEST(CharTableListPrivateUse, APrivateUseRowIsShownByItsCodeWithoutTheCharacter)
{
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(testenv::SourceDir() + QStringLiteral("/tests/shell/data/gaiji.ttf")));
    KvCharTableList list(doc);
    list.SetCodeKind(kTableCodeUnicode);
    list.Fill({});
    KvCharTableListModel model(list);
    for (const uint32_t code : {0xE000u, 0xE757u, 0xF8FFu}) {
        const int at = list.FindRow(code, 0, kTableCodeUnicode);
        ASSERT_GE(at, 0) << std::hex << code;
        EXPECT_EQ(model.data(model.index(at, kListColumnCode), Qt::DisplayRole).toString(),
                  QString::number(code, 16).toUpper());
        EXPECT_TRUE(model.data(model.index(at, kListColumnChar), Qt::DisplayRole).toString().isEmpty())
            << std::hex << code;
        EXPECT_EQ(list.CellText(size_t(at), kListColumnChar), QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1));
    }
}

TEST(CharTableListFormat12, GroupsAreClampedToUnicodeAndInvertedOnesSkipped)
{
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(testenv::SourceDir() + QStringLiteral("/tests/chartable/data/planes.ttf")));
    ASSERT_TRUE(doc.m_cmap.hasFormat12);
    // A damaged cmap: one group claims codes up to 0xFFFFFFFF, one ends before it starts.
    doc.m_cmap.format12.groups.push_back({0x10FFF0, 0xFFFFFFFF, 1});
    doc.m_cmap.format12.groups.push_back({0x10F000, 0x10EF00, 1});
    KvCharTableList list(doc);
    list.SetCodeKind(kTableCodeUnicode);
    list.Fill({});
    size_t high = 0;
    for (const KvCharListRow& r : list.Rows()) {
        ASSERT_LE(r.code, 0x10FFFFu);
        high += r.code >= 0x10FFF0 ? 1 : 0;
        ASSERT_FALSE(r.code >= 0x10EF00 && r.code < 0x10F000);
    }
    EXPECT_EQ(high, 16u);
}

// The band: a band of 100 pixels under a bar of 20, 1000 pixels wide.
TEST(CharTableStrip, StillFrameCentresTheSelectionAmongShrinkingNeighbours)
{
    const std::vector<KvStripItem> first = ComputeStripItems(1000, 20, 100, 50, 0, -1, 0);
    // The first item has neighbours to the right only.
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], (KvStripItem{0, 455, 25, 90, 255}));
    EXPECT_EQ(first[1], (KvStripItem{1, 545, 34, 72, 230}));
    EXPECT_EQ(first[4], (KvStripItem{4, 545 + 72 + 54 + 36, 61, 18, 155}));
    const std::vector<KvStripItem> mid = ComputeStripItems(1000, 20, 100, 50, 10, 9, 0);
    ASSERT_EQ(mid.size(), 9u);
    EXPECT_EQ(mid[3], (KvStripItem{9, 455 - 72, 34, 72, 230}));
    EXPECT_EQ(mid[0], (KvStripItem{6, 455 - 72 - 54 - 36 - 18, 61, 18, 155}));
    EXPECT_TRUE(ComputeStripItems(1000, 20, 100, 50, -1, 3, 0).empty());
}

TEST(CharTableStrip, ASlideMovesEachSquareFromItsPlaceOneItemBackOverTenTicks)
{
    // Moving to a later item: sel - 4 .. sel + 3 are drawn; at tick 10 the still layout.
    const std::vector<KvStripItem> still = ComputeStripItems(1000, 20, 100, 50, 10, 9, 0);
    for (int tick = 1; tick <= 10; ++tick) {
        const double t = tick / 10.0;
        const std::vector<KvStripItem> frame = ComputeStripItems(1000, 20, 100, 50, 10, 9, tick);
        ASSERT_EQ(frame.size(), 8u) << tick;
        EXPECT_EQ(frame.front().item, 6);
        EXPECT_EQ(frame.back().item, 13);
        // The selected square grows from the size at distance 1 (72) to 90, from
        // x = 455 + 90 (1 - t).
        const KvStripItem& sel = frame[4];
        EXPECT_EQ(sel.size, int(72 + 18 * t + 0.5)) << tick;
        EXPECT_EQ(sel.x, int(455 + 90 * (1 - t) + 0.5)) << tick;
        EXPECT_EQ(sel.grey, int(230 + 25 * t + 0.5)) << tick;
        EXPECT_EQ(sel.y, int(34 - 9 * t + 0.5)) << tick;
        // Its left neighbour shrinks from 90 to 72.
        EXPECT_EQ(frame[3].size, int(90 - 18 * t + 0.5)) << tick;
        if (tick == 10) {
            for (size_t i = 0; i < frame.size(); ++i)
                EXPECT_EQ(frame[i], still[i]) << i;
        }
    }
    // Moving to an earlier item: sel - 3 .. sel + 4, sliding in from the left.
    const std::vector<KvStripItem> back = ComputeStripItems(1000, 20, 100, 50, 10, 11, 5);
    ASSERT_EQ(back.size(), 8u);
    EXPECT_EQ(back.front().item, 7);
    EXPECT_EQ(back.back().item, 14);
    EXPECT_EQ(back[3].x, 455 - 36);   // xt - s(1) (1 - t)
    EXPECT_EQ(back[3].size, 81);
    // No move, no slide frame.
    EXPECT_TRUE(ComputeStripItems(1000, 20, 100, 50, 10, 10, 4).empty());
}

} // namespace

namespace {

TEST(CharTableListCodes, CodesThatAreNoCharacterOfTheKindHaveNoRows)
{
    // WenQuanYi Zen Hei maps U+0000; a Shift-JIS code that is no character reads as
    // U+0000 and must not take its glyph.
    const QString font = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    KV_REQUIRE(QFile::exists(font)) << "WenQuanYi Zen Hei is not installed";
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(font));
    ASSERT_NE(doc.FindGlyphIndex(0, 0, kTableCodeUnicode, false), kNoGlyph);
    for (const int32_t kind : {kTableCodeShiftJIS, kTableCodeJIS}) {
        KvCharTableList list(doc);
        list.SetCodeKind(kind);
        list.Fill({});
        EXPECT_LT(list.RowCount(), 12000u) << kind;
        EXPECT_EQ(list.FindRow(0xBFA, 0, kind), -1) << kind;
        for (size_t i = 0; i < list.RowCount(); ++i)
            if (list.Row(i).code != 0) {
                ASSERT_NE(doc.CodeToUnicode(list.Row(i).code, kind, doc.m_nFontKind), 0u) << kind << " " << list.Row(i).code;
            }
    }
}

} // namespace
