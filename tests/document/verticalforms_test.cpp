// Which characters have vertical forms: the built-in lists of a full Japanese font,
// and the font's own substitutes otherwise.

#include "fakedocumentframe.h"
#include "glyphlookupfixture.h"

#include "platform/codeconvert.h"
#include "document/kanveldoc.h"
#include "document/verticalforms.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lookupfixture;

namespace {

constexpr uint16_t kHiraganaAGlyph = 300;

// A full Japanese font in which every listed character has a vertical glyph: entry i
// of the Unicode list is glyph 1 + i with vertical glyph 400 + i, U+3042 is glyph 300
// with vertical glyph 700.
void FillFullJapaneseFont(CKanvelDoc& doc)
{
    SetGlyphCount(doc, 1000);
    const auto list = VerticalFormUnicodeList();
    std::vector<sfnt_cmap_Format12_Group> groups;
    std::vector<CLMT_vert> pairs;
    for (size_t i = 0; i < list.size(); ++i) {
        groups.push_back({list[i], list[i], uint32_t(1 + i)});
        pairs.push_back({uint16_t(1 + i), uint16_t(400 + i)});
    }
    groups.push_back({0x3042, 0x3042, kHiraganaAGlyph});
    pairs.push_back({kHiraganaAGlyph, 700});
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.startCharCode < b.startCharCode; });
    UseFormat12(doc, groups);
    UseGsubVerticals(doc, pairs);
    doc.BuildGlyphToCodeMap();
}

// The pair of the list entry with this code.
CLMT_vert& PairOf(CKanvelDoc& doc, uint16_t code)
{
    const auto list = VerticalFormUnicodeList();
    const size_t i = size_t(std::find(list.begin(), list.end(), code) - list.begin());
    return doc.m_gsub.vertPairs.at(i);
}

} // namespace

TEST(VerticalForms, BuiltInListsKeepTheirOrder)
{
    const auto unicode = VerticalFormUnicodeList();
    const auto sjis = VerticalFormShiftJISList();
    EXPECT_EQ(unicode.size(), 225u);
    EXPECT_EQ(sjis.size(), 119u);
    EXPECT_TRUE(std::is_sorted(sjis.begin(), sjis.end()));
    // Ascending but for U+337F before U+337B-U+337E.
    const auto at337F = std::find(unicode.begin(), unicode.end(), 0x337F);
    ASSERT_NE(at337F, unicode.end());
    EXPECT_EQ(*(at337F + 1), 0x337B);
    EXPECT_EQ(*(at337F - 1), 0x3357);
    EXPECT_TRUE(std::is_sorted(unicode.begin(), at337F + 1));
    EXPECT_TRUE(std::is_sorted(at337F + 1, unicode.end()));
    // Every Shift-JIS entry is a character of the Unicode list.
    for (uint16_t code : sjis)
        EXPECT_NE(std::find(unicode.begin(), unicode.end(), ShiftJISToUnicodeChar(code)), unicode.end()) << std::hex << code;
}

TEST(VerticalForms, NextAndPreviousInAFullJapaneseFontFollowTheListOrder)
{
    CKanvelDoc doc;
    FillFullJapaneseFont(doc);
    ASSERT_TRUE(doc.IsFullJapaneseFont());
    auto next = [&](uint32_t code, int32_t type = kCodeTypeUnicode) { return doc.GetNextVerticalFormCode(code, type, 0); };
    auto prev = [&](uint32_t code, int32_t type = kCodeTypeUnicode) { return doc.GetPrevVerticalFormCode(code, type, 0); };
    // U+337B-U+337E are never reached going forward from below them, U+337F never
    // going backward from above it.
    EXPECT_EQ(next(0x337A), 0x337Fu);
    EXPECT_EQ(next(0x337F), 0xFE45u);
    EXPECT_EQ(prev(0xFE45), 0x337Eu);
    EXPECT_EQ(prev(0x337B), 0x3357u);
    EXPECT_EQ(next(0x0000), 0x2010u);
    EXPECT_EQ(next(0xFFE3), 0u);
    EXPECT_EQ(prev(0x2010), 0u);
    EXPECT_EQ(next(0x3001, kCodeTypeFont), 0x3002u);   // the font's code is Unicode here

    // An entry without a vertical glyph is passed over.
    PairOf(doc, 0x254B).vertGlyph = 2000;
    EXPECT_EQ(next(0x2542), 0x3001u);
    EXPECT_EQ(prev(0x3001), 0x2542u);

    // Shift-JIS and JIS go through the Shift-JIS list, without a glyph test.
    EXPECT_EQ(next(0x8144, kCodeTypeShiftJIS), 0x8146u);
    EXPECT_EQ(next(0x8100, kCodeTypeShiftJIS), 0x8141u);
    EXPECT_EQ(next(0x878F, kCodeTypeShiftJIS), 0u);
    EXPECT_EQ(prev(0x8141, kCodeTypeShiftJIS), 0u);
    EXPECT_EQ(prev(0x8780, kCodeTypeShiftJIS), 0x877Eu);
    EXPECT_EQ(next(0x2125, kCodeTypeJIS), 0x2127u);   // 0x8144 -> 0x8146 as JIS
    EXPECT_EQ(prev(0x2127, kCodeTypeJIS), 0x2125u);
}

TEST(VerticalForms, ListsAndQueriesOfAFullJapaneseFont)
{
    CKanvelDoc doc;
    FillFullJapaneseFont(doc);
    CWordArray codes;
    doc.GetVerticalFormCodesUnicode(codes);
    const auto list = VerticalFormUnicodeList();
    EXPECT_TRUE(std::equal(codes.begin(), codes.end(), list.begin(), list.end()));   // list order

    // Every Shift-JIS entry: each stands for a character with a vertical glyph.
    doc.GetVerticalFormCodesShiftJIS(codes);
    const auto sjisList = VerticalFormShiftJISList();
    EXPECT_TRUE(std::equal(codes.begin(), codes.end(), sjisList.begin(), sjisList.end()));
    CWordArray jis;
    doc.GetVerticalFormCodesJIS(jis);
    ASSERT_EQ(jis.size(), codes.size());
    for (size_t i = 0; i < jis.size(); ++i)
        EXPECT_EQ(jis[i], ShiftJISToJIS(codes[i])) << i;

    EXPECT_TRUE(doc.HasVerticalForm(0x3001, kCodeTypeUnicode, 0));
    EXPECT_TRUE(doc.HasVerticalForm(0x8141, kCodeTypeShiftJIS, 0));
    EXPECT_FALSE(doc.HasVerticalForm(0x3042, kCodeTypeUnicode, 0));   // a vertical glyph, but no listed form
    EXPECT_FALSE(doc.HasVerticalForm(0, kCodeTypeUnicode, 0));
    PairOf(doc, 0x3001).vertGlyph = 2000;
    EXPECT_FALSE(doc.HasVerticalForm(0x3001, kCodeTypeUnicode, 0));
    doc.GetVerticalFormCodesShiftJIS(codes);
    EXPECT_EQ(codes.size(), sjisList.size() - 1);   // 0x8141 is U+3001
    EXPECT_EQ(codes.front(), 0x8142);
}

TEST(VerticalForms, FontsWithoutVerticalDataHaveNone)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 10);
    UseFormat12(doc, {{0x3001, 0x3002, 1}, {0x3042, 0x3042, 3}});
    doc.BuildGlyphToCodeMap();
    EXPECT_FALSE(doc.IsFullJapaneseFont());
    CWordArray codes{1, 2};
    doc.GetVerticalFormCodesUnicode(codes);
    EXPECT_TRUE(codes.empty());
    doc.GetVerticalFormCodesShiftJIS(codes);
    EXPECT_TRUE(codes.empty());
    doc.GetVerticalFormCodesJIS(codes);
    EXPECT_TRUE(codes.empty());
    for (int32_t type : {kCodeTypeUnicode, kCodeTypeShiftJIS, kCodeTypeJIS}) {
        EXPECT_EQ(doc.GetNextVerticalFormCode(0x20, type, 0), 0u);
        EXPECT_EQ(doc.GetPrevVerticalFormCode(0xFFFF, type, 0), 0u);
    }
    EXPECT_FALSE(doc.HasVerticalForm(0x3001, kCodeTypeUnicode, 0));
}

TEST(VerticalForms, OtherFontsUseTheirOwnSubstitutes)
{
    CKanvelDoc doc;
    SetGlyphCount(doc, 20);
    UseFormat12(doc, {{0x41, 0x42, 1}, {0xFF08, 0xFF08, 3}, {0xFF5B, 0xFF5B, 5}, {0x20B9F, 0x20B9F, 4}});
    UseGsubVerticals(doc, {{3, 10}, {1, 11}, {4, 12}, {3, 13}, {5, 14}, {2, 30}});   // glyph 30 does not exist
    doc.BuildGlyphToCodeMap();
    ASSERT_FALSE(doc.IsFullJapaneseFont());

    CWordArray codes;
    doc.GetVerticalFormCodesUnicode(codes);
    EXPECT_EQ(codes, (CWordArray{0x41, 0xFF08, 0xFF5B}));   // sorted, once each, within the BMP
    doc.GetVerticalFormCodesShiftJIS(codes);
    EXPECT_EQ(codes, (CWordArray{0x41, 0x8169, 0x8169, 0x816F}));
    doc.GetVerticalFormCodesJIS(codes);
    EXPECT_EQ(codes, (CWordArray{0x41, 0x214A, 0x214A, 0x2150}));

    EXPECT_EQ(doc.GetNextVerticalFormCode(0x41, kCodeTypeUnicode, 0), 0xFF08u);
    EXPECT_EQ(doc.GetNextVerticalFormCode(0xFF5B, kCodeTypeUnicode, 0), 0x20B9Fu);
    EXPECT_EQ(doc.GetPrevVerticalFormCode(0xFF08, kCodeTypeUnicode, 0), 0x41u);
    EXPECT_EQ(doc.GetPrevVerticalFormCode(0x41, kCodeTypeUnicode, 0), 0u);
    EXPECT_EQ(doc.GetNextVerticalFormCode(0x8169, kCodeTypeShiftJIS, 0), 0x816Fu);
    EXPECT_EQ(doc.GetPrevVerticalFormCode(0x2150, kCodeTypeJIS, 0), 0x214Au);

    EXPECT_TRUE(doc.HasVerticalForm(0xFF08, kCodeTypeUnicode, 0));
    EXPECT_TRUE(doc.HasVerticalForm(0x8169, kCodeTypeShiftJIS, 0));
    EXPECT_FALSE(doc.HasVerticalForm(0x42, kCodeTypeUnicode, 0));   // its substitute is no glyph
    EXPECT_FALSE(doc.HasVerticalForm(0x43, kCodeTypeUnicode, 0));

    // With mort, its pairs decide and GSUB is not asked.
    SetTablePresent(doc, kSlotMort);
    doc.m_mort.pairs = {{5, 15}};
    doc.BuildGlyphToCodeMap();
    doc.GetVerticalFormCodesUnicode(codes);
    EXPECT_EQ(codes, (CWordArray{0xFF5B}));
    EXPECT_FALSE(doc.HasVerticalForm(0xFF08, kCodeTypeUnicode, 0));
}

TEST(VerticalForms, LastContourStateOfTheActiveEditWindow)
{
    CKanvelDoc doc;
    EXPECT_EQ(doc.GetLastContourState(), 3);   // no edit window
    FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
    frame.m_activeView = 0;
    std::vector<CGlyphPoint>& points = doc.m_arrViewData[0].m_charData.m_arrPoints;
    EXPECT_EQ(doc.GetLastContourState(), 0);
    points = {CGlyphPoint(int16_t(0), int16_t(0), uint16_t(kPointOnCurve | kPointContourStart)),
              CGlyphPoint(int16_t(100), int16_t(0), kPointOnCurve),
              CGlyphPoint(int16_t(100), int16_t(100), uint16_t(kPointOnCurve | kPointContourEnd))};
    EXPECT_EQ(doc.GetLastContourState(), 1);
    points.push_back(CGlyphPoint(int16_t(200), int16_t(0), uint16_t(kPointOnCurve | kPointContourStart)));
    EXPECT_EQ(doc.GetLastContourState(), 2);
}
