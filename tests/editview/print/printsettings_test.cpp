// The print settings record: the stored values read back clamped, and the dialog's
// range check with its messages, fills and refusals.

#include "editview/printsettings.h"

#include "platform/settingsstore.h"

#include <gtest/gtest.h>

// Three rounds run against one stored section: first empty, then written by Save, then overwritten
// with bad numbers. Their order matters, because each round starts from what the one before left
// in the store.
TEST(PrintSettings, StoredValuesAreReadBackClampedToTheirRanges)
{
    const QString section = QStringLiteral("PrintDlg");
    // Without this, values left by an earlier run would be loaded and the default checks below
    // could fail.
    RegDeleteSection(section);
    KvPrintSettings defaults;
    defaults.Load();
    EXPECT_EQ(defaults.nMarginTop, 17);
    EXPECT_EQ(defaults.bPrintFill, 1);

    KvPrintSettings written;
    written.nPrintType = kPrintTypeSingle;
    written.nCodeKind = kPrintOrderUnicode;
    written.strStaCode = QStringLiteral("3042");
    written.strEndPage = QStringLiteral("9");
    written.nMarginLeft = 22;
    written.Save();
    // A fresh object does the reading, so the expected values can't simply be the members set on
    // the one that saved.
    KvPrintSettings read;
    read.Load();
    EXPECT_EQ(read.nPrintType, kPrintTypeSingle);
    EXPECT_EQ(read.nCodeKind, kPrintOrderUnicode);
    EXPECT_EQ(read.strStaCode, QStringLiteral("3042"));
    EXPECT_EQ(read.strEndPage, QStringLiteral("9"));
    EXPECT_EQ(read.nMarginLeft, 22);

    // A hand-edited store: choices outside their lists fall back to their defaults,
    // flags become 0 or 1, margins are held to 0..1000.
    struct Bad {
        const char* name;
        uint32_t value;
    };
    // Read as signed 32-bit numbers, 0xFFFFFFF6 is -10, so the left margin must come back as 0,
    // and 0xFFFFFFFF is -1, below the first choice. 0x80000000 is negative too but not zero, so as
    // a flag it must become 1.
    const Bad bad[] = {{"PrintType", 7},        {"PrintSize", 0xFFFFFFFF}, {"CodeKind", 3},
                       {"PrintCharKind", 9},    {"PrintPageKind", 2},      {"PrintFill", 5},
                       {"MarginLeft", 0xFFFFFFF6}, {"MarginRight", 5000},  {"PrintFontName", 0x80000000}};
    // These replace what Save stored. PrintType held a valid single and must now come back as
    // list, which shows that a bad choice yields the default and not the last good value.
    for (const Bad& b : bad)
        ASSERT_TRUE(RegWriteDWORD(section, QLatin1String(b.name), b.value));
    KvPrintSettings clamped;
    clamped.Load();
    EXPECT_EQ(clamped.nPrintType, kPrintTypeList);
    EXPECT_EQ(clamped.nPrintSize, 0);
    EXPECT_EQ(clamped.nCodeKind, kPrintOrderShiftJIS);
    EXPECT_EQ(clamped.nPrintCharKind, kPrintCharsAll);
    EXPECT_EQ(clamped.nPrintPageKind, 0);
    EXPECT_EQ(clamped.bPrintFill, 1);
    EXPECT_EQ(clamped.nMarginLeft, 0);
    EXPECT_EQ(clamped.nMarginRight, 1000);
    EXPECT_EQ(clamped.bPrintFontName, 1);
}

TEST(PrintSettings, RangeCheckRefusesWithTheDialogsMessages)
{
    // The numbers go straight into the settings: 1 in chars or pages selects a range, and order is
    // 0 for Shift-JIS, 1 for JIS, 2 for Unicode. In accepted rows focus is not compared.
    struct Case {
        const char* what;
        int chars;
        const char* sta;
        const char* end;
        int pages;
        const char* staPage;
        const char* endPage;
        int order;
        bool eudc;
        const char* message;   // empty: accepted
        int focus;
    };
    const char* kBad = "入力データが不適当です。";
    // Two rows guard against wrapping at 32 bits: 100003042 would shrink to 0x3042, which lies
    // above the start 0x3000, and page 4294967297 would become 1, so both would pass as good
    // ranges. "30zz" counts as 0x30, not above 0x31.
    const Case cases[] = {
        {"no code range", 1, "", "", 0, "", "", 0, false, "印刷文字範囲を指定してください。", kIdcPrintStaCode},
        {"an empty end code takes the start", 1, "3042", "", 0, "", "", 0, false, "", 0},
        {"start code above the end", 1, "30FF", "3000", 0, "", "", 0, false,
         "印刷範囲 文字 範囲指定の開始コードが終了コードより大きいです。", kIdcPrintStaCode},
        {"reading stops at a non-digit", 1, "30zz", "31", 0, "", "", 0, false, "", 0},
        {"seven hex digits", 1, "1003042", "1003042", 0, "", "", 0, false, kBad, kIdcPrintStaCode},
        {"nine hex digits that would wrap", 1, "3000", "100003042", 0, "", "", 0, false, kBad, kIdcPrintEndCode},
        {"above U+10FFFF", 1, "110000", "110000", 0, "", "", 0, false, kBad, kIdcPrintStaCode},
        {"leading zeros are no digits", 1, "00000003042", "10FFFF", 0, "", "", 0, false, "", 0},
        {"a range is not checked when all are printed", 0, "zzz", "1", 0, "", "", 0, false, "", 0},
        {"no page range", 0, "", "", 1, "", "", 0, false, "印刷ページ範囲を指定してください。", kIdcPrintStaPage},
        {"pages 0 to 5", 0, "", "", 1, "0", "5", 0, false, "印刷範囲 ページは0より大きな値を設定してください。",
         kIdcPrintStaPage},
        {"pages 5 to 2", 0, "", "", 1, "5", "2", 0, false,
         "印刷範囲 ページ指定の開始番号が終了番号より大きいです。", kIdcPrintStaPage},
        {"a page number past an int", 0, "", "", 1, "1", "4294967297", 0, false, kBad, kIdcPrintEndPage},
        {"a negative first page", 0, "", "", 1, "-3", "", 0, false,
         "印刷範囲 ページは0より大きな値を設定してください。", kIdcPrintStaPage},
        {"JIS order for gaiji", 0, "", "", 0, "", "", 1, true, "外字は「JISコード順」に印刷できません。",
         kIdcPrintCodeKind},
        {"Shift-JIS order for gaiji", 0, "", "", 0, "", "", 0, true, "", 0},
        {"Unicode order for gaiji", 0, "", "", 0, "", "", 2, true, "", 0},
        {"JIS order outside gaiji", 0, "", "", 0, "", "", 1, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check writes filled-in values into its argument, so each row needs its own settings.
        KvPrintSettings s;
        s.nPrintCharKind = c.chars;
        s.strStaCode = QString::fromLatin1(c.sta);
        s.strEndCode = QString::fromLatin1(c.end);
        s.nPrintPageKind = c.pages;
        s.strStaPage = QString::fromLatin1(c.staPage);
        s.strEndPage = QString::fromLatin1(c.endPage);
        s.nCodeKind = c.order;
        const std::optional<KvPrintRangeRefusal> r = ValidatePrintRanges(s, c.eudc);
        if (*c.message == 0) {
            // The message is streamed only if the expectation fails, when r does hold a refusal,
            // so an empty r is never dereferenced.
            EXPECT_FALSE(r.has_value()) << qPrintable(r->message);
            continue;
        }
        // Has to stop the test here, since the next lines dereference r.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
        EXPECT_EQ(r->focusId, c.focus);
    }
    // The empty edit of a pair is filled from the other one and stays so.
    KvPrintSettings filled;
    // Both ranges are switched on, one lacking its end and the other its start, so one call covers
    // filling in both directions.
    filled.nPrintCharKind = kPrintCharsRange;
    filled.strStaCode = QStringLiteral("3042");
    filled.nPrintPageKind = 1;
    filled.strEndPage = QStringLiteral("4");
    EXPECT_FALSE(ValidatePrintRanges(filled, false).has_value());
    EXPECT_EQ(filled.strEndCode, QStringLiteral("3042"));
    EXPECT_EQ(filled.strStaPage, QStringLiteral("4"));
}
