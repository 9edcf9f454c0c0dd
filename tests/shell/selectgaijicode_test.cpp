// The gaiji code chooser's rules without its window: the range for the font's codes,
// the Shift-JIS rows and their gaps, the cells of both modes, the mode switch and the
// history of chosen codes.

#include "platform/settingsstore.h"
#include "shell/selectgaijicode.h"

#include <gtest/gtest.h>

namespace {

TEST(GaijiCodeRange, FollowsTheFontsCodesWithinThePrivateArea)
{
    const struct {
        uint32_t first, last;
        uint32_t firstU, lastU, firstS, lastS;
        bool sjis;
    } cases[] = {
        {0x20, 0xFFE5, 0xE000, 0xF8FF, 0xF040, 0xF9FC, true},    // the whole area
        {0xE000, 0xE757, 0xE000, 0xE757, 0xF040, 0xF9FC, true},  // exactly what Shift-JIS reaches
        {0xE000, 0xE0BB, 0xE000, 0xE0BB, 0xF040, 0xF0FC, true},  // one lead byte
        {0xE010, 0xE100, 0xE010, 0xE100, 0xF050, 0xF185, true},  // 188 codes a lead byte
        {0xE758, 0xF8FF, 0xE758, 0xF8FF, 0, 0, false},           // past F9FC: Unicode only
        {0xE800, 0xE7FF, 0xE800, 0xE800, 0, 0, false},           // last below first
        {0x20, 0x7E, 0xE000, 0xE000, 0xF040, 0xF040, true},      // no private codes: the area's first
    };
    for (const auto& c : cases) {
        const KvGaijiCodeRange r = ComputeGaijiCodeRange(c.first, c.last);
        EXPECT_EQ(r.firstUnicode, c.firstU) << std::hex << c.first << " " << c.last;
        EXPECT_EQ(r.lastUnicode, c.lastU) << std::hex << c.first << " " << c.last;
        EXPECT_EQ(r.firstShiftJIS, c.firstS) << std::hex << c.first << " " << c.last;
        EXPECT_EQ(r.lastShiftJIS, c.lastS) << std::hex << c.first << " " << c.last;
        EXPECT_EQ(r.shiftJISUsable, c.sjis) << std::hex << c.first << " " << c.last;
    }
}

TEST(GaijiCodeGrid, RowsCellsAndGapsOfBothModes)
{
    KvGaijiCodeGrid grid;
    grid.Init(0x20, 0xFFE5, false, 0);
    EXPECT_FALSE(grid.Unicode());
    EXPECT_EQ(grid.Current(), 0xF040u);   // raised to the first code
    ASSERT_EQ(grid.TotalRows(), 120);
    EXPECT_EQ(grid.RowStart(0), 0xF040u);
    EXPECT_EQ(grid.RowStart(11), 0xF0F0u);
    EXPECT_EQ(grid.RowStart(12), 0xF140u);
    EXPECT_EQ(grid.RowStart(119), 0xF9F0u);
    EXPECT_EQ(grid.RowStart(120), 0u);
    // Trail bytes 7F and FD..FF are no codes; F9FC is the last.
    EXPECT_EQ(grid.CodeAt(3, 15), 0u);    // F07F
    EXPECT_EQ(grid.CodeAt(3, 14), 0xF07Eu);
    EXPECT_EQ(grid.CodeAt(4, 0), 0xF080u);
    EXPECT_EQ(grid.CodeAt(11, 12), 0xF0FCu);
    for (int c = 13; c < 16; ++c)
        EXPECT_EQ(grid.CodeAt(11, c), 0u) << c;
    EXPECT_EQ(grid.CodeAt(119, 12), 0xF9FCu);
    EXPECT_EQ(grid.RowOfCode(0xF0FC), 11);
    EXPECT_EQ(grid.RowOfCode(0xF9FC), 119);

    grid.SetUnicode(true);
    EXPECT_EQ(grid.Current(), 0xE000u);
    ASSERT_EQ(grid.TotalRows(), 400);
    EXPECT_EQ(grid.CodeAt(399, 15), 0xF8FFu);
    EXPECT_EQ(grid.RowOfCode(0xE757), 0x75);
    // A code past F9FC's has no Shift-JIS code: F9FC is taken.
    grid.SetCurrent(0xE758);
    grid.SetUnicode(false);
    EXPECT_EQ(grid.Current(), 0xF9FCu);
    grid.SetUnicode(true);
    EXPECT_EQ(grid.Current(), 0xE757u);

    // A range starting mid-row leaves the cells before it empty.
    KvGaijiCodeGrid part;
    part.Init(0xE005, 0xE012, true, 0xE011);
    EXPECT_EQ(part.TotalRows(), 2);
    EXPECT_EQ(part.CodeAt(0, 4), 0u);
    EXPECT_EQ(part.CodeAt(0, 5), 0xE005u);
    EXPECT_EQ(part.CodeAt(1, 3), 0u);
    EXPECT_EQ(part.Current(), 0xE011u);
    // Only Unicode past E757, whatever was asked.
    KvGaijiCodeGrid late;
    late.Init(0xE758, 0xE800, false, 0);
    EXPECT_TRUE(late.Unicode());
    late.SetUnicode(false);
    EXPECT_TRUE(late.Unicode());
}

TEST(GaijiCodeGrid, ScrollingAndTheCodeUnderAPoint)
{
    KvGaijiCodeGrid grid;
    grid.Init(0x20, 0xFFE5, true, 0xE757);
    // 16 columns of 20 pixels, 10 rows visible.
    const QRect rect(30, 40, 320, 205);
    ASSERT_EQ(KvGaijiCodeGrid::CellSize(rect), 20);
    grid.UpdateScrollRange(KvGaijiCodeGrid::VisibleRowsFor(rect.height(), 20), true);
    EXPECT_EQ(grid.VisibleRows(), 10);
    EXPECT_EQ(grid.FirstRow(), 0x75);
    EXPECT_EQ(grid.CodeAtPoint(QPoint(30, 40), rect), 0xE750u);
    EXPECT_EQ(grid.CodeAtPoint(QPoint(30 + 7 * 20 + 19, 40 + 19), rect), 0xE757u);
    EXPECT_EQ(grid.CodeAtPoint(QPoint(29, 40), rect), 0u);
    EXPECT_EQ(grid.CodeAtPoint(QPoint(30, 40 + 200), rect), 0u);   // past the visible rows
    // The first row stays within 0 .. total - visible.
    EXPECT_TRUE(grid.ScrollTo(1000));
    EXPECT_EQ(grid.FirstRow(), 390);
    EXPECT_FALSE(grid.ScrollTo(5000));
    EXPECT_TRUE(grid.ScrollTo(-3));
    EXPECT_EQ(grid.FirstRow(), 0);
    // Everything fits: row 0.
    grid.UpdateScrollRange(1000, true);
    EXPECT_EQ(grid.FirstRow(), 0);
    EXPECT_EQ(KvGaijiCodeGrid::VisibleRowsFor(5, 20), 1);
}

class GaijiHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteSection(kSection); }
    void TearDown() override { RegDeleteSection(kSection); }
    const QString kSection = QStringLiteral("SelectGaijiCodeDlg");
};

TEST_F(GaijiHistoryTest, AChoiceMovesToTheFrontAndTheEleventhDropsTheOldest)
{
    SaveGaijiCodeHistory(3, 0xE000);
    SaveGaijiCodeHistory(1, 0xF040);
    SaveGaijiCodeHistory(3, 0xE001);
    QString value;
    ASSERT_TRUE(RegReadString(kSection, QStringLiteral("CodeListHistry1"), value));
    EXPECT_EQ(value, QStringLiteral("1,f040"));
    // Chosen again: to the front, the count unchanged.
    SaveGaijiCodeHistory(3, 0xE000);
    std::vector<KvGaijiHistoryEntry> h = LoadGaijiCodeHistory();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0], (KvGaijiHistoryEntry{3, 0xE000}));
    EXPECT_EQ(h[1], (KvGaijiHistoryEntry{3, 0xE001}));
    EXPECT_EQ(h[2], (KvGaijiHistoryEntry{1, 0xF040}));
    // The same code in the other kind is another entry.
    SaveGaijiCodeHistory(1, 0xE000);
    EXPECT_EQ(LoadGaijiCodeHistory().size(), 4u);
    for (uint32_t c = 0xE100; c < 0xE108; ++c)
        SaveGaijiCodeHistory(3, c);
    h = LoadGaijiCodeHistory();
    ASSERT_EQ(h.size(), 10u);
    EXPECT_EQ(h[0].code, 0xE107u);
    EXPECT_EQ(h[9], (KvGaijiHistoryEntry{3, 0xE000}));   // 3,e001 and 1,f040 fell off
    uint32_t size = 0;
    ASSERT_TRUE(RegReadDWORD(kSection, QStringLiteral("CodeListHistrySize"), size));
    EXPECT_EQ(size, 10u);
}

TEST_F(GaijiHistoryTest, ACountBeyondTenAndEntriesThatCannotBeReadAreSetRight)
{
    RegWriteDWORD(kSection, QStringLiteral("CodeListHistrySize"), 4000000000u);
    const char* values[] = {"3,e000", "garbage", "3,e0001234", "7,e002", "1,f041", "", "3,110000", "3,e003"};
    for (int k = 0; k < 8; ++k)
        RegWriteString(kSection, QStringLiteral("CodeListHistry%1").arg(k), QString::fromLatin1(values[k]));
    // Entry 9 is missing altogether.
    const std::vector<KvGaijiHistoryEntry> h = LoadGaijiCodeHistory();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[1], (KvGaijiHistoryEntry{1, 0xF041}));
    SaveGaijiCodeHistory(3, 0xE004);
    uint32_t size = 0;
    ASSERT_TRUE(RegReadDWORD(kSection, QStringLiteral("CodeListHistrySize"), size));
    EXPECT_EQ(size, 4u);
    QString value;
    ASSERT_TRUE(RegReadString(kSection, QStringLiteral("CodeListHistry3"), value));
    EXPECT_EQ(value, QStringLiteral("3,e003"));
}

} // namespace
