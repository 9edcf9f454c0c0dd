// The character table's layout: rows, cells, blocks and scroll positions per code
// kind and display mode, on IPAex Gothic and on a small font with format-12 groups in
// planes 2 and 16 and format-14 variation sequences; the created list.

#include "chartable/chartablelayout.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "testenv.h"
#include "require.h"

#include <algorithm>
#include <map>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;

QString PlanesFont()
{
    return testenv::SourceDir() + QStringLiteral("/tests/chartable/data/planes.ttf");
}

class IpaexLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }
    FakeHost m_host;
    CKanvelDoc m_doc;
};

class PlanesLayout : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_doc.OnOpenDocument(PlanesFont())); }
    FakeHost m_host;
    CKanvelDoc m_doc;
};

TEST_F(IpaexLayout, ShiftJISGridFollowsTheRowTable)
{
    ASSERT_EQ(m_doc.m_nFontKind, 0);
    KvCharTableLayout layout(m_doc);
    layout.SetCodeKind(kTableCodeShiftJIS);
    const int rows = layout.UpdateRowCount();
    EXPECT_EQ(rows, m_doc.m_bMapsE000 ? 722 : 602);
    // Single-byte rows, then lead byte 0x81 from trail 0x40.
    EXPECT_EQ(layout.RowStartCode(0), 0x20u);
    EXPECT_EQ(layout.RowStartCode(13), 0xF0u);
    EXPECT_EQ(layout.RowStartCode(14), 0x8140u);
    EXPECT_EQ(layout.RowStartCode(25), 0x81F0u);
    EXPECT_EQ(layout.RowStartCode(26), 0x8240u);
    // あ is Shift-JIS 82A0: row of 0x82A0, column 0, and the font maps it.
    const int row = layout.ScrollToCode(0x82A0, 0, 1);
    const KvTableCell cell = layout.CellCode(0, row);
    EXPECT_TRUE(cell.valid);
    EXPECT_EQ(cell.code, 0x82A0u);
    EXPECT_EQ(m_doc.FindGlyphIndex(cell.code, 0, cell.codeKind, false),
              m_doc.FindGlyphIndex(0x3042, 0, kTableCodeUnicode, false));
    EXPECT_FALSE(layout.CellCode(16, row).valid);
    EXPECT_FALSE(layout.CellCode(0, rows).valid);
    // The last row is lead byte 0xFC.
    EXPECT_EQ(layout.RowStartCode(rows - 1), 0xFCF0u);
    EXPECT_EQ(layout.Blocks().size(), m_doc.m_bMapsE000 ? 17u : 15u);
    EXPECT_TRUE(layout.BlockComboEnabled());
    EXPECT_EQ(layout.SyncBlock(layout.ScrollToCode(0x88A0, 0, 1)), 12);   // "漢字 1" from 889F
    EXPECT_EQ(layout.SyncBlock(layout.ScrollToCode(0x8890, 0, 1)), 11);   // the row before: "数学記号"
}

TEST_F(IpaexLayout, PrivateAreaRowsSitBetweenEEAndFA)
{
    m_doc.m_bMapsE000 = 1;
    KvCharTableLayout layout(m_doc);
    EXPECT_EQ(layout.UpdateRowCount(), 722);
    const auto& rows = layout.ShiftJISRows();
    const auto ee = std::find(rows.begin(), rows.end(), 0xEEF0);
    ASSERT_NE(ee, rows.end());
    EXPECT_EQ(*(ee + 1), 0xF040);
    EXPECT_EQ(*(ee + 121), 0xFA40);
    const std::vector<KvCharBlock> blocks = layout.Blocks();
    ASSERT_EQ(blocks.size(), 17u);
    EXPECT_STREQ(blocks[15].label, "私用領域");
    EXPECT_EQ(blocks[15].code, 0xF040u);
    m_doc.m_bMapsE000 = 0;
    layout.BuildRowTables();
    EXPECT_EQ(layout.UpdateRowCount(), 602);
}

TEST_F(IpaexLayout, JISAndUnicodeGrids)
{
    KvCharTableLayout layout(m_doc);
    layout.SetCodeKind(kTableCodeJIS);
    EXPECT_EQ(layout.UpdateRowCount(), 578);
    EXPECT_EQ(layout.RowStartCode(14), 0x2120u);
    EXPECT_EQ(layout.RowStartCode(577), 0x7E70u);
    // あ is JIS 2422: row 0x2420, column 2.
    const int row = layout.ScrollToCode(0x2422, 0, 1);
    EXPECT_EQ(layout.CellCode(2, row).code, 0x2422u);
    EXPECT_EQ(m_doc.FindGlyphIndex(0x2422, 0, kTableCodeJIS, false), m_doc.FindGlyphIndex(0x3042, 0, 3, false));
    EXPECT_EQ(layout.Blocks()[12].code, 0x3021u);

    layout.SetCodeKind(kTableCodeUnicode);
    const int rows = layout.UpdateRowCount();
    EXPECT_EQ(rows % 4096, 0);
    EXPECT_EQ(layout.CellCode(2, 0x304).code, 0x3042u);
    EXPECT_EQ(layout.ScrollToCode(0x4E00, 0, 10), 0x4E0);
    EXPECT_EQ(layout.ScrollToCode(0xFFFF, 0, 10), std::min(0xFFF, rows - 10));
    EXPECT_EQ(layout.ScrollToCode(0xFFFF, 0, 5000), rows - 5000);   // clamped to rows - visible
    EXPECT_EQ(layout.SyncBlock(0x4E0), 53);                        // "CJK 統合漢字"
    EXPECT_EQ(layout.Blocks().size(), layout.AnyPlane() ? 66u : 65u);
    // Out-of-range code kinds are taken as Shift-JIS.
    layout.SetCodeKind(7);
    EXPECT_EQ(layout.CodeKind(), kTableCodeShiftJIS);
}

TEST_F(IpaexLayout, WesternAndSymbolFontsShowSingleByteRows)
{
    KvCharTableLayout layout(m_doc);
    for (int kind : {1, 2}) {
        m_doc.m_nFontKind = kind;
        layout.SetCodeKind(kTableCodeShiftJIS);
        EXPECT_EQ(layout.UpdateRowCount(), 14);
        EXPECT_FALSE(layout.BlockComboEnabled());
        EXPECT_EQ(layout.Blocks().size(), 14u);
        layout.SetCodeKind(kTableCodeJIS);
        EXPECT_EQ(layout.UpdateRowCount(), 14);
        layout.SetCodeKind(kTableCodeUnicode);
        layout.UpdateRowCount();
        EXPECT_TRUE(layout.BlockComboEnabled());
        EXPECT_EQ(layout.Blocks().size(), layout.AnyPlane() ? 65u : 64u);
    }
    m_doc.m_nFontKind = 0;
}

TEST_F(IpaexLayout, VerticalFormsAndCreatedLayouts)
{
    KvCharTableLayout layout(m_doc);
    layout.SetMode(KvCharTableMode::VerticalForms);
    layout.RefreshVerticalFormCodes();
    layout.SetColumns(10);
    const size_t n = layout.VerticalFormCodes().size();
    ASSERT_GT(n, 0u);
    EXPECT_EQ(layout.UpdateRowCount(), int((n - 1) / 10 + 1));
    const KvTableCell first = layout.CellCode(0, 0);
    EXPECT_TRUE(first.valid);
    EXPECT_TRUE(first.vertical);
    EXPECT_EQ(first.code, layout.VerticalFormCodes()[0]);
    EXPECT_FALSE(layout.CellCode(10, 0).valid);
    EXPECT_TRUE(layout.IsSpecialLayout());
    EXPECT_FALSE(layout.BlockComboEnabled());

    // Only-created, normal mode: every Shift-JIS code with an outline.
    layout.SetMode(KvCharTableMode::Normal);
    layout.SetOnlyCreated(true);
    layout.SetColumns(16);
    layout.BuildCreatedList();
    const CDWordArray& created = layout.CreatedCodes();
    ASSERT_GT(created.size(), 7000u);
    EXPECT_TRUE(std::is_sorted(created.begin(), created.end()));
    EXPECT_EQ(created.size(), layout.CreatedGlyphs().size());
    EXPECT_EQ(layout.UpdateRowCount(), int((created.size() - 1) / 16 + 1));
    EXPECT_NE(std::find(created.begin(), created.end(), 0x82A0u), created.end());
    // 0x20 (space) has no outline in IPAex Gothic.
    EXPECT_EQ(std::find(created.begin(), created.end(), 0x20u), created.end());
    EXPECT_EQ(layout.CellCode(1, 2).code, created[33]);
    EXPECT_EQ(layout.GetTopCode(2), created[32]);
    EXPECT_EQ(layout.GetTopCodeText(2), QStringLiteral("%1").arg(created[32], 4, 16, QLatin1Char('0')).toUpper());
    // ScrollToCode finds the row of a code, row 0 below the first.
    EXPECT_EQ(layout.ScrollToCode(created[100], 0, 1), 100 / 16);
    EXPECT_EQ(layout.ScrollToCode(1, 5, 1), 0);
}

TEST_F(IpaexLayout, AddAndRemoveCreatedCharacters)
{
    KvCharTableLayout layout(m_doc);
    // Filter off: nothing is added.
    EXPECT_FALSE(layout.AddCreatedChar(kTableCodeUnicode, 0x3042, 0, false));
    layout.SetOnlyCreated(true);
    layout.BuildCreatedList();
    const size_t n = layout.CreatedCodes().size();
    // Already listed (あ as Unicode converts to 82A0), with a selector, vertical in
    // the normal mode: no change.
    EXPECT_FALSE(layout.AddCreatedChar(kTableCodeUnicode, 0x3042, 0, false));
    EXPECT_FALSE(layout.AddCreatedChar(kTableCodeShiftJIS, 0x8140, 0xE0100, false));
    EXPECT_FALSE(layout.AddCreatedChar(kTableCodeShiftJIS, 0x8140, 0, true));
    EXPECT_EQ(layout.CreatedCodes().size(), n);
    // Removing あ through its Unicode code removes 82A0; adding it back restores it.
    EXPECT_TRUE(layout.RemoveCreatedChar(kTableCodeUnicode, 0x3042, 0, false));
    EXPECT_EQ(layout.CreatedCodes().size(), n - 1);
    EXPECT_TRUE(layout.AddCreatedChar(kTableCodeUnicode, 0x3042, 0, false));
    EXPECT_EQ(layout.CreatedCodes().size(), n);
    const auto it = std::find(layout.CreatedCodes().begin(), layout.CreatedCodes().end(), 0x82A0u);
    ASSERT_NE(it, layout.CreatedCodes().end());
    EXPECT_EQ(layout.CreatedGlyphs()[size_t(it - layout.CreatedCodes().begin())],
              m_doc.FindGlyphIndex(0x82A0, 0, 1, false));
    // A vertical flag that does not match the mode removes nothing.
    EXPECT_FALSE(layout.RemoveCreatedChar(kTableCodeShiftJIS, 0x82A0, 0, true));
}

TEST_F(IpaexLayout, RemovingAShiftJISCodeRemovesAnotherCodeOfTheSameGlyph)
{
    KvCharTableLayout layout(m_doc);
    layout.SetOnlyCreated(true);
    layout.BuildCreatedList();
    // Find two listed codes sharing one glyph.
    const CWordArray& glyphs = layout.CreatedGlyphs();
    std::map<uint16_t, uint32_t> first;
    uint32_t a = 0, b = 0;
    for (size_t i = 0; i < glyphs.size() && !a; ++i) {
        auto [pos, fresh] = first.emplace(glyphs[i], layout.CreatedCodes()[i]);
        if (!fresh) {
            a = pos->second;
            b = layout.CreatedCodes()[i];
        }
    }
    if (!a)
        GTEST_SKIP() << "no two Shift-JIS codes share a glyph";
    const size_t n = layout.CreatedCodes().size();
    EXPECT_TRUE(layout.RemoveCreatedChar(kTableCodeShiftJIS, a, 0, false));
    EXPECT_EQ(layout.CreatedCodes().size(), n - 2);
    EXPECT_EQ(std::find(layout.CreatedCodes().begin(), layout.CreatedCodes().end(), b), layout.CreatedCodes().end());
}

TEST_F(PlanesLayout, Format12PlanesAddRowsInPlaneOrder)
{
    KvCharTableLayout layout(m_doc);
    layout.SetCodeKind(kTableCodeUnicode);
    ASSERT_TRUE(m_doc.m_cmap.hasFormat12);
    EXPECT_EQ(layout.UpdateRowCount(), 4096 * 3);
    EXPECT_TRUE(layout.PlaneFlags()[1]);
    EXPECT_TRUE(layout.PlaneFlags()[15]);
    EXPECT_EQ(layout.RowStartCode(4096), 0x20000u);
    EXPECT_EQ(layout.RowStartCode(8191), 0x2FFF0u);
    EXPECT_EQ(layout.RowStartCode(8192), 0x100000u);
    EXPECT_EQ(layout.CellCode(2, 4096).code, 0x20002u);
    EXPECT_NE(m_doc.FindGlyphIndex(0x20002, 0, 3, false), 0xFFFF);
    EXPECT_EQ(layout.ScrollToCode(0x20000, 0, 1), 4096);
    EXPECT_EQ(layout.ScrollToCode(0x100000, 0, 1), 8192);
    EXPECT_EQ(layout.GetTopCodeText(8192), QStringLiteral("100000"));
    EXPECT_EQ(layout.GetTopCodeText(1), QStringLiteral("0010"));
    const std::vector<KvCharBlock> blocks = layout.Blocks();
    ASSERT_EQ(blocks.size(), 66u);
    EXPECT_STREQ(blocks.back().label, "CJK 統合漢字拡張 B");
    EXPECT_EQ(layout.SyncBlock(4096), 65);
    EXPECT_EQ(layout.SyncBlock(0x4E0), 53);

    // Created list: codes with outlines, the supplementary ones from the format-12
    // groups; U+4E01 and U+20001 have none.
    layout.SetOnlyCreated(true);
    layout.BuildCreatedList();
    EXPECT_EQ(layout.CreatedCodes(), (CDWordArray{0x41, 0x4E00, 0x20000, 0x20002, 0x100000}));
}

TEST_F(PlanesLayout, VariationSequencesComeFromFormat14)
{
    ASSERT_TRUE(m_doc.m_cmap.hasFormat14);
    const uint16_t alt = m_doc.FindGlyphIndex(0x4E00, 0xE0100, kTableCodeUnicode, false);
    EXPECT_NE(alt, 0xFFFF);
    EXPECT_NE(alt, m_doc.FindGlyphIndex(0x4E00, 0, kTableCodeUnicode, false));
    std::vector<CIVSVariationSelectorInfo> selectors;
    EXPECT_TRUE(m_doc.FindUnicodeIVS(0x4E00, selectors));
    EXPECT_EQ(selectors.size(), 2u);
}

// A group claiming codes up to 0xFFFFFFFF, one ending before it starts and one in
// the non-existent plane 17 neither run away nor add rows.
TEST_F(PlanesLayout, HostileFormat12GroupsStayBounded)
{
    auto& groups = m_doc.m_cmap.format12.groups;
    groups.push_back({0x10FFF0, 0xFFFFFFFF, 5});
    groups.push_back({0x2A000, 0x29000, 5});
    groups.push_back({0x110000, 0x110010, 5});
    groups.push_back({0xFFFFFF00, 0xFFFFFFFF, 5});
    KvCharTableLayout layout(m_doc);
    layout.SetCodeKind(kTableCodeUnicode);
    EXPECT_EQ(layout.UpdateRowCount(), 4096 * 3);
    layout.SetOnlyCreated(true);
    layout.BuildCreatedList();
    for (uint32_t code : layout.CreatedCodes())
        EXPECT_LE(code, 0x10FFFFu);
}

} // namespace
