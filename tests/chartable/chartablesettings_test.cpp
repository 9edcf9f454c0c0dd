// The character table's settings: defaults, values outside their ranges, the area
// keys of the scroll positions, and the stored window placement.

#include "chartable/chartablesettings.h"
#include "chartablesection.h"
#include "platform/settingsstore.h"

#include <gtest/gtest.h>

namespace {

using chartabletest::kSection;

// Stores raw values under the character table's keys, loads them into KvCharTableSettings or the
// window placement, and checks what comes out and what is written back. Load takes the font's
// area, which selects the scroll position keys and the default sample font, and the colour to use
// as default background. SaveOnClose writes under the same area, so a value returns only when both
// calls name the same one. The store is shared by the tests, so both sections are cleared before
// and after each.
class CharTableSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteSection(kSection); RegDeleteSection(QStringLiteral("ChrTblWindow")); }
    void TearDown() override { SetUp(); }
    // An ASSERT in a helper leaves only the helper, so a failed write is reported but the test
    // goes on.
    static void Put(const char* name, uint32_t v) { ASSERT_TRUE(RegWriteDWORD(kSection, QLatin1String(name), v)); }
};

TEST_F(CharTableSettingsTest, DefaultsWhenNothingIsStored)
{
    KvCharTableSettings s;
    s.Load(0, 0xD4D0C8);
    EXPECT_EQ(s.nFontSize, 24);
    EXPECT_EQ(s.nSampleSize, 16);
    EXPECT_EQ(s.nWidthType, 0);
    EXPECT_EQ(s.nCodeKind, 1);
    EXPECT_TRUE(s.bDispCode);
    EXPECT_EQ(s.colorBack, 0xD4D0C8u);
    // Colours keep red in the lowest byte: 0xFFC0FF is red 255, green 192, blue 255.
    EXPECT_EQ(s.colorOpenSample, 0xFFC0FFu);
    EXPECT_EQ(s.colorIVSMark, 0x808000u);
    EXPECT_EQ(s.sampleFontName, QStringLiteral("ＭＳ 明朝"));
    // Area 1 changes the default sample font. The same object is loaded again, so Load must
    // replace the earlier name.
    s.Load(1, 0);
    EXPECT_EQ(s.sampleFontName, QStringLiteral("Arial"));
}

TEST_F(CharTableSettingsTest, ValuesOutsideTheirRangesFallBackToDefaults)
{
    struct Case {
        const char* name;
        uint32_t stored;
    };
    // The numbers lie just outside what is accepted or far beyond it: width type 3 follows the
    // last valid 2, code kinds 0 and 4 enclose 1 to 3, colour 0x1000000 needs a 25th bit, and
    // scroll position 0x80000000 is negative as a signed 32-bit number.
    for (const Case& c : {Case{"CHRTBLWND_nFontSize", 0}, Case{"CHRTBLWND_nFontSize", 100000},
                          Case{"CHRTBLWND_nSampleSize", 0xFFFFFFFF}, Case{"CHRTBLWND_nWidthType", 3},
                          Case{"CHRTBLWND_nCodeKind", 0}, Case{"CHRTBLWND_nCodeKind", 4},
                          Case{"CHRTBLWND_ColorChar", 0x1000000}, Case{"CHRTBLWND_nYScrollPosJAPAN", 0x80000000}}) {
        Put(c.name, c.stored);
    }
    KvCharTableSettings s;
    s.Load(0, 0);
    EXPECT_EQ(s.nFontSize, 24);
    EXPECT_EQ(s.nSampleSize, 16);
    EXPECT_EQ(s.nWidthType, 0);
    EXPECT_EQ(s.nCodeKind, 1);
    EXPECT_EQ(s.colorChar, 0u);
    EXPECT_EQ(s.nYScrollPos, 0);
    // Values in range are kept.
    Put("CHRTBLWND_nFontSize", 512);
    Put("CHRTBLWND_nWidthType", 2);
    Put("CHRTBLWND_nCodeKind", 3);
    Put("CHRTBLWND_nYScrollPosJAPAN", 500);
    s.Load(0, 0);
    EXPECT_EQ(s.nFontSize, 512);
    EXPECT_EQ(s.nWidthType, 2);
    EXPECT_EQ(s.nCodeKind, 3);
    EXPECT_EQ(s.nYScrollPos, 500);
}

TEST_F(CharTableSettingsTest, ScrollPositionsPerAreaAndWhatClosingStores)
{
    KvCharTableSettings s;
    s.nXScrollPos = 2;
    s.nYScrollPos = 77;
    s.nCodeKind = 3;
    s.bDispVert = true;
    s.bCharBack = true;
    // The area number 2 becomes the suffix of the scroll position's key.
    s.SaveOnClose(2);   // symbol font: area 1BYTESYMBOL, no vertical flag, no sample box
    uint32_t v = 0;
    EXPECT_TRUE(RegReadDWORD(kSection, QStringLiteral("CHRTBLWND_nYScrollPos1BYTESYMBOL"), v));
    EXPECT_EQ(v, 77u);
    EXPECT_FALSE(RegReadDWORD(kSection, QStringLiteral("CHRTBLWND_nYScrollPosJAPAN"), v));
    EXPECT_TRUE(RegReadDWORD(kSection, QStringLiteral("CHRTBLWND_bDispVert"), v));
    // The flag was true in the settings but is stored as 0 for a symbol font.
    EXPECT_EQ(v, 0u);
    EXPECT_FALSE(RegReadDWORD(kSection, QStringLiteral("CHRTBLWND_bCharBack"), v));
    KvCharTableSettings back;
    back.Load(2, 0);
    EXPECT_EQ(back.nYScrollPos, 77);
    EXPECT_EQ(back.nCodeKind, 3);
    // Area 0 has no stored position, so the 77 from the previous load must give way to 0.
    back.Load(0, 0);
    EXPECT_EQ(back.nYScrollPos, 0);
    // List mode keeps the grid's positions.
    s.bListMode = true;
    s.nYScrollPos = 5;
    // Saving in list mode leaves the key alone: the 5 is not written and 77 is still read.
    s.SaveOnClose(2);
    back.Load(2, 0);
    EXPECT_EQ(back.nYScrollPos, 77);
}

TEST_F(CharTableSettingsTest, WindowPlacementNeedsAllTenFields)
{
    // Refused in turn: nine fields, a tenth that is not a number, and negative flags.
    EXPECT_FALSE(KvWindowPlacement::Parse(QStringLiteral("0,1,-1,-1,-1,-1,10,20,810")));
    EXPECT_FALSE(KvWindowPlacement::Parse(QStringLiteral("0,1,-1,-1,-1,-1,10,20,810,x")));
    EXPECT_FALSE(KvWindowPlacement::Parse(QStringLiteral("-1,1,-1,-1,-1,-1,10,20,810,620")));
    const auto p = KvWindowPlacement::Parse(QStringLiteral("2,3,-1,-1,-8,-8,10,20,810,620"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->flags, 2u);
    EXPECT_EQ(p->showCmd, 3u);
    // The last four fields are left, top, right and bottom, with the far edges exclusive: 810 - 10
    // gives the width 800 and 620 - 20 the height 600.
    EXPECT_EQ(p->NormalRect(), QRect(10, 20, 800, 600));
    EXPECT_EQ(p->Format(), QStringLiteral("2,3,-1,-1,-8,-8,10,20,810,620"));
    WriteCharTablePlacement(*p);
    QString text;
    EXPECT_TRUE(RegReadString(QStringLiteral("ChrTblWindow"), QStringLiteral("WindowPos"), text));
    EXPECT_EQ(text, QStringLiteral("2,3,-1,-1,-8,-8,10,20,810,620"));
    EXPECT_EQ(ReadCharTablePlacement()->NormalRect(), QRect(10, 20, 800, 600));
}

} // namespace
