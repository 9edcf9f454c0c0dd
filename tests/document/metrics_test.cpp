// Glyph metrics, the metrics and locks of a view's character, loca shifts and the
// upright-character classes.

#include "fakedocumentframe.h"
#include "glyphlookupfixture.h"

#include "document/kanveldoc.h"
#include "document/uprightclass.h"
#include "platform/exceptions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace lookupfixture;

namespace {

// 6 glyphs, 2 long horizontal metrics ((500, 1), (600, 2)) and trailing side bearings
// -3..-6; vertical metrics the same way ((1000, 10), (1100, 20), then 30..60).
void FillMetrics(CKanvelDoc& doc)
{
    SetGlyphCount(doc, 6);
    doc.m_hmtx.hMetrics = {{500, 1}, {600, 2}};
    doc.m_hmtx.leftSideBearings = {-3, -4, -5, -6};
    doc.m_vmtx.vMetrics = {{1000, 10}, {1100, 20}};
    doc.m_vmtx.topSideBearings = {30, 40, 50, 60};
}

} // namespace

TEST(Metrics, GlyphsPastTheLongMetricsShareTheLastAdvance)
{
    CKanvelDoc doc;
    FillMetrics(doc);
    EXPECT_EQ(doc.GetAdvanceWidth(0), 500);
    EXPECT_EQ(doc.GetAdvanceWidth(1), 600);
    EXPECT_EQ(doc.GetAdvanceWidth(5), 600);
    EXPECT_EQ(doc.GetLeftSideBearing(1), 2);
    EXPECT_EQ(doc.GetLeftSideBearing(2), -3);   // the first trailing side bearing
    EXPECT_EQ(doc.GetLeftSideBearing(5), -6);
    EXPECT_EQ(doc.GetAdvanceHeight(4), 1100);
    EXPECT_EQ(doc.GetTopSideBearing(0), 10);
    EXPECT_EQ(doc.GetTopSideBearing(3), 40);

    doc.SetAdvanceWidth(5, 700);   // the shared last long metric
    EXPECT_EQ(doc.GetAdvanceWidth(1), 700);
    EXPECT_EQ(doc.GetAdvanceWidth(3), 700);
    doc.SetLeftSideBearing(3, 33);
    EXPECT_EQ(doc.m_hmtx.leftSideBearings[1], 33);
    doc.SetLeftSideBearing(0, 11);
    EXPECT_EQ(doc.m_hmtx.hMetrics[0].lsb, 11);
    doc.SetAdvanceHeight(0, 900);
    EXPECT_EQ(doc.GetAdvanceHeight(0), 900);
    EXPECT_EQ(doc.SetTopSideBearing(4, -7), -7);
    EXPECT_EQ(doc.GetTopSideBearing(4), -7);

    // One long metric for all (a monospaced layout).
    CKanvelDoc mono;
    SetGlyphCount(mono, 8);
    mono.m_hmtx.hMetrics = {{1000, 0}};
    mono.m_hmtx.leftSideBearings.assign(7, 5);
    mono.SetAdvanceWidth(5, 512);
    for (uint16_t g = 0; g < 8; ++g)
        EXPECT_EQ(mono.GetAdvanceWidth(g), 512) << g;
}

TEST(Metrics, IndicesThatAreNoGlyphAreRefused)
{
    CKanvelDoc doc;
    FillMetrics(doc);
    for (uint16_t bad : {uint16_t(6), uint16_t(1000), kNoGlyph}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(doc.GetAdvanceWidth(bad), 0);
        EXPECT_EQ(doc.GetLeftSideBearing(bad), 0);
        EXPECT_EQ(doc.GetAdvanceHeight(bad), 0);
        EXPECT_EQ(doc.GetTopSideBearing(bad), 0);
        doc.SetAdvanceWidth(bad, 1);
        doc.SetLeftSideBearing(bad, 1);
        doc.SetAdvanceHeight(bad, 1);
        EXPECT_EQ(doc.SetTopSideBearing(bad, 1), 1);
    }
    EXPECT_EQ(doc.GetAdvanceWidth(1), 600);
    EXPECT_EQ(doc.GetLeftSideBearing(5), -6);
    EXPECT_EQ(doc.GetAdvanceHeight(1), 1100);
    EXPECT_EQ(doc.GetTopSideBearing(5), 60);

    // Tables that cover fewer glyphs than maxp counts (no vmtx at all here).
    doc.m_vmtx = {};
    doc.m_hmtx.leftSideBearings.resize(1);
    EXPECT_EQ(doc.GetAdvanceHeight(2), 0);
    EXPECT_EQ(doc.GetTopSideBearing(2), 0);
    EXPECT_EQ(doc.GetLeftSideBearing(5), 0);
    doc.SetAdvanceHeight(2, 5);
    doc.SetLeftSideBearing(5, 5);
}

namespace {

// A Japanese font: 'A' -> glyph 1, U+3001 (listed as a vertical form) -> glyph 2 with
// vertical glyph 4, U+4E00 -> glyph 3 with vertical glyph 5 (not a listed form), and
// U+3042 -> glyph 6 with vertical glyph 7, so the font is a full Japanese one.
void FillJapaneseFont(CKanvelDoc& doc)
{
    SetGlyphCount(doc, 8);
    doc.m_hmtx.hMetrics = {{1000, 0}, {500, 50}, {1000, 100}, {1000, 80}, {1000, 600}, {900, 60}, {1000, 0}, {1000, 0}};
    doc.m_vmtx.vMetrics = {{1000, 0}, {1000, 100}, {1000, 200}, {1000, 120}, {1100, 700}, {1200, 90}, {1000, 0}, {1000, 0}};
    UseFormat4(doc, Format4({{0x41, 0x41, uint16_t(1 - 0x41), {}},
                             {0x3001, 0x3001, uint16_t(2 - 0x3001), {}},
                             {0x3042, 0x3042, uint16_t(6 - 0x3042), {}},
                             {0x4E00, 0x4E00, uint16_t(3 - 0x4E00), {}}}));
    UseGsubVerticals(doc, {{2, 4}, {3, 5}, {6, 7}});
    SetTablePresent(doc, kSlotVhea);
    SetTablePresent(doc, kSlotVmtx);
    doc.m_nDefaultTop = 880;
    doc.m_nDefaultBottom = 120;
}

CCharData& ViewChar(CKanvelDoc& doc)
{
    return doc.m_arrViewData[0].m_charData;
}

} // namespace

TEST(Metrics, ViewVerticalSideBearingsAndCentre)
{
    CKanvelDoc doc;
    FillJapaneseFont(doc);

    // A character whose vertical substitute is not a listed vertical form takes the
    // substitute's vertical metrics (glyph 5: tsb 90, advance height 1200).
    doc.SetViewVerticalSideBearings(0, 0x4E00, 0, kCodeTypeUnicode, false, 800);
    EXPECT_EQ(ViewChar(doc).m_nVertTop, 890);
    EXPECT_EQ(ViewChar(doc).m_nVertBottom, 1200 - 890);
    // Its centre: half the substitute's advance, moved by the side-bearing difference.
    doc.SetViewVerticalCentre(0, 0x4E00, 0, kCodeTypeUnicode, false);
    EXPECT_EQ(ViewChar(doc).m_nVertCenter, 900 / 2 - 60 + 80);

    // A listed vertical form keeps its own glyph's metrics (glyph 2).
    doc.SetViewVerticalSideBearings(0, 0x3001, 0, kCodeTypeUnicode, false, 800);
    EXPECT_EQ(ViewChar(doc).m_nVertTop, 1000);
    EXPECT_EQ(ViewChar(doc).m_nVertBottom, 0);
    doc.SetViewVerticalCentre(0, 0x3001, 0, kCodeTypeUnicode, false);
    EXPECT_EQ(ViewChar(doc).m_nVertCenter, 500);

    // Editing vertical glyphs on their own: the horizontal glyph's metrics.
    doc.m_prefs.EditVert = 1;
    doc.SetViewVerticalSideBearings(0, 0x4E00, 0, kCodeTypeUnicode, false, 800);
    EXPECT_EQ(ViewChar(doc).m_nVertTop, 920);
    doc.SetViewVerticalCentre(0, 0x4E00, 0, kCodeTypeUnicode, false);
    EXPECT_EQ(ViewChar(doc).m_nVertCenter, 500);
    doc.m_prefs.EditVert = 0;

    // The vertical form itself: the view's glyph, and half its advance width.
    ViewChar(doc).m_nGlyphIndex = 4;
    doc.SetViewVerticalSideBearings(0, 0x3001, 0, kCodeTypeUnicode, true, 0);
    EXPECT_EQ(ViewChar(doc).m_nVertTop, 700);
    EXPECT_EQ(ViewChar(doc).m_nVertBottom, 400);
    doc.SetViewVerticalCentre(0, 0x3001, 0, kCodeTypeUnicode, true);
    EXPECT_EQ(ViewChar(doc).m_nVertCenter, 500);

    // A code without a glyph reads no metrics (nothing past the arrays).
    doc.SetViewVerticalSideBearings(0, 0x5000, 0, kCodeTypeUnicode, false, 800);
    EXPECT_EQ(ViewChar(doc).m_nVertTop, 800);

    // Without vhea or vmtx every character gets the document's defaults.
    SetTablePresent(doc, kSlotVhea, false);
    doc.SetViewVerticalSideBearings(0, 0x4E00, 0, kCodeTypeUnicode, false, 800);
    EXPECT_EQ(ViewChar(doc).m_nVertTop, 880);
    EXPECT_EQ(ViewChar(doc).m_nVertBottom, 120);
}

TEST(Metrics, LocksOfTheViewCharacter)
{
    struct Case {
        const char* what;
        uint32_t code;
        bool vertical;
        uint16_t viewGlyph;
        std::function<void(CKanvelDoc&)> change;
        int32_t widthLock;
        int32_t lock1;
        int32_t lock2;
    };
    const Case cases[] = {
        {"Latin letter", 0x41, false, 1, {}, 0, 1, 1},
        {"kanji with a substitute", 0x4E00, false, 3, {}, 0, 0, 0},
        {"listed vertical form", 0x3001, false, 2, {}, 0, 1, 1},
        {"vertical glyph", 0x3001, true, 4, {}, 1, 0, 1},
        {"kanji without a substitute", 0x4E00, false, 3, [](CKanvelDoc& d) { d.m_gsub.vertPairs.erase(d.m_gsub.vertPairs.begin() + 1); }, 1, 1, 1},
        // Without a vertical kana the font's own substitutes decide the vertical forms.
        {"no vertical kana", 0x4E00, false, 3, [](CKanvelDoc& d) { d.m_gsub.vertPairs.pop_back(); }, 1, 1, 1},
        {"edit vertical glyphs", 0x4E00, false, 3, [](CKanvelDoc& d) { d.m_prefs.EditVert = 1; }, 0, 1, 1},
        {"monospaced", 0x41, false, 1, [](CKanvelDoc& d) { d.m_bMonospaced = 1; }, 1, 1, 1},
        {"new fixed-width font", 0x41, false, 1, [](CKanvelDoc& d) { d.m_bFixedWidth = 1; }, 1, 1, 1},
        {"Western font", 0x4E00, false, 3, [](CKanvelDoc& d) { d.m_nFontKind = 1; }, 0, 1, 1},
        {"no vmtx", 0x4E00, false, 3, [](CKanvelDoc& d) { SetTablePresent(d, kSlotVmtx, false); }, 0, 1, 1},
        {"beyond the BMP", 0x20B9F, false, kNoGlyph, {}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc doc;
        FillJapaneseFont(doc);
        if (c.change)
            c.change(doc);
        ViewChar(doc).m_nGlyphIndex = c.viewGlyph;
        doc.UpdateViewVerticalFlags(0, c.code, 0, kCodeTypeUnicode, c.vertical);
        EXPECT_EQ(ViewChar(doc).m_bWidthLock, c.widthLock);
        EXPECT_EQ(ViewChar(doc).m_bVertMetricsLock, c.lock1);
        EXPECT_EQ(ViewChar(doc).m_bVertCenterLock, c.lock2);
    }
}

TEST(Metrics, InitViewMetricsSetsEverythingAndViewIndicesAreChecked)
{
    CKanvelDoc doc;
    FillJapaneseFont(doc);
    doc.m_nFontKind = 1;
    ViewChar(doc).m_nGlyphIndex = 1;
    doc.InitViewMetrics(0, 0x41, 0, kCodeTypeUnicode, false, 700, 512);
    EXPECT_EQ(ViewChar(doc).m_nVertTop, 800);
    EXPECT_EQ(ViewChar(doc).m_nVertCenter, 250);
    EXPECT_EQ(ViewChar(doc).m_bVertMetrics, 0);   // not a Japanese font
    EXPECT_EQ(ViewChar(doc).m_nAdvanceWidth, 512);
    EXPECT_EQ(ViewChar(doc).m_bWidthLock, 0);

    EXPECT_THROW(doc.InitViewMetrics(1, 0x41, 0, kCodeTypeUnicode, false, 0, 0), InvalidArgumentException);
    EXPECT_THROW(doc.SetViewVerticalCentre(-1, 0x41, 0, kCodeTypeUnicode, false), InvalidArgumentException);
    EXPECT_THROW(doc.ResetViewUndo(3), InvalidArgumentException);

    CViewData& view = doc.m_arrViewData[0];
    view.m_arrUndo.resize(4);
    view.m_nUndoPos = 3;
    view.m_charData.m_nCode = 0x41;
    doc.ResetViewUndo(0);
    ASSERT_EQ(view.m_arrUndo.size(), 1u);
    EXPECT_EQ(view.m_arrUndo[0].m_nCode, 0x41);
    EXPECT_EQ(view.m_nUndoPos, 0);
}

TEST(Metrics, LocaEntriesAfterAGlyphMoveInTheirOwnUnits)
{
    for (bool longFormat : {true, false}) {
        SCOPED_TRACE(longFormat);
        CKanvelDoc doc;
        SetGlyphCount(doc, 4);
        doc.m_loca.longFormat = longFormat;
        doc.m_loca.offsets = {0, 8, 16, 24, 32};
        UseFormat4(doc, Format4({{0x41, 0x44, uint16_t(0 - 0x41), {}}}));
        doc.ShiftLocaAfterGlyph(0x42, 0, kCodeTypeUnicode, false, 8);   // glyph 1 grew by 8 bytes
        const uint32_t step = longFormat ? 8 : 4;
        EXPECT_EQ(doc.m_loca.offsets, (std::vector<uint32_t>{0, 8, 16 + step, 24 + step, 32 + step}));
        doc.ShiftLocaAfterGlyph(0x42, 0, kCodeTypeUnicode, false, -8);
        EXPECT_EQ(doc.m_loca.offsets, (std::vector<uint32_t>{0, 8, 16, 24, 32}));
        doc.ShiftLocaAfterGlyph(0x50, 0, kCodeTypeUnicode, false, 8);   // no glyph: nothing moves
        doc.ShiftLocaAfterGlyph(0x44, 0, kCodeTypeUnicode, false, 4);   // the last glyph moves the end
        EXPECT_EQ(doc.m_loca.offsets.back(), longFormat ? 36u : 34u);
        doc.m_loca.offsets.resize(2);   // a loca shorter than numGlyphs + 1
        doc.ShiftLocaAfterGlyph(0x41, 0, kCodeTypeUnicode, false, 4);
    }
}

TEST(Metrics, UprightClassesHoldTheFixedRowsAndTheJapaneseRepertoire)
{
    struct Row {
        uint32_t first;
        uint32_t last;
        uint8_t value;
    };
    const Row rows[] = {
        {0x0020, 0x007E, 0x07}, {0x00F8, 0x017F, 0x07}, {0x0180, 0x0191, 0x01}, {0x01CD, 0x01DC, 0x03},
        {0x03C2, 0x03C2, 0x07}, {0x0410, 0x044F, 0x00}, {0x2100, 0x2102, 0x06}, {0x2491, 0x249B, 0x02},
        {0x3000, 0x30FF, 0x00}, {0x4E00, 0x9FFF, 0x00}, {0xFF61, 0xFF9F, 0x07},
    };
    for (const Row& r : rows) {
        for (uint32_t cp = r.first; cp <= r.last; ++cp)
            ASSERT_EQ(UprightCharClass(cp), r.value) << std::hex << cp;
    }
    // Characters of JIS X 0208 outside those rows, and the full-width forms.
    for (uint32_t cp : {0x00A7u, 0x00D7u, 0x0391u, 0x03B1u, 0x0401u, 0x2015u, 0x2500u, 0xFF01u, 0xFF5Eu, 0x301Cu, 0xAC00u})
        EXPECT_EQ(UprightCharClass(cp), 0) << std::hex << cp;
    // A Latin letter outside the rows has a width of its own; an enclosed number does not.
    EXPECT_TRUE(HasOwnAdvanceWidth(UprightCharClass(0x00C0)));
    EXPECT_FALSE(HasOwnAdvanceWidth(UprightCharClass(0x2460)));
    EXPECT_EQ(UprightCharClass(0x10000), 0);
    EXPECT_EQ(UprightCharClass(0xFFFFFFFF), 0);
}

TEST(Metrics, DragCopiesOfTheActiveEditWindowAreEmptied)
{
    CKanvelDoc doc;
    doc.m_arrViewData.resize(2);
    CViewData& view = doc.m_arrViewData[1];
    view.m_arrDragPoints.resize(3);
    view.m_arrPreDragPoints.resize(3);
    EXPECT_FALSE(doc.ClearActiveViewDragCopies());   // no edit window
    EXPECT_EQ(view.m_arrDragPoints.size(), 3u);
    FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
    frame.m_activeView = 1;
    EXPECT_TRUE(doc.ClearActiveViewDragCopies());
    EXPECT_TRUE(view.m_arrDragPoints.empty());
    EXPECT_TRUE(view.m_arrPreDragPoints.empty());
}
