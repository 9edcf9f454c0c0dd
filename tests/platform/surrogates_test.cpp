// UTF-16 surrogate arithmetic, and texts cut without splitting a pair.

#include "platform/surrogates.h"

#include <gtest/gtest.h>

TEST(Surrogates, Arithmetic)
{
    // 0x10000 + (0xD840 - 0xD800) * 0x400 + (0xDC0B - 0xDC00) = 0x2000B.
    EXPECT_EQ(SurrogatesToCodePoint(0xD840, 0xDC0B), 0x2000Bu);
    EXPECT_EQ(SurrogatesToCodePoint(0xDBFF, 0xDFFF), 0x10FFFFu);
    // A low surrogate in first place, or a second unit that is no low surrogate, gives 0.
    EXPECT_EQ(SurrogatesToCodePoint(0xDC00, 0xD800), 0u);
    EXPECT_EQ(SurrogatesToCodePoint(0xD800, 0x41), 0u);

    // Both start at 1 so that the 0 written to high for a character of a single unit can be seen.
    uint16_t high = 1;
    uint16_t low = 1;
    CodePointToSurrogates(0x3042, high, low);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(low, 0x3042);
    CodePointToSurrogates(0x2000B, high, low);
    EXPECT_EQ(high, 0xD840);
    EXPECT_EQ(low, 0xDC0B);
    CodePointToSurrogates(0x110000, high, low);   // outputs unchanged
    EXPECT_EQ(high, 0xD840);
    EXPECT_EQ(low, 0xDC0B);

    EXPECT_EQ(CodePointsToUTF16(0x845B, 0xE0100), QString::fromUcs4(U"\u845B\U000E0100"));
    EXPECT_EQ(CodePointsToUTF16(0x845B, 0), QString::fromUtf16(u"\u845B"));
    // A 0 adds no character, so the result is empty and not a text of two NULs.
    EXPECT_EQ(CodePointsToUTF16(0, 0), QString());
    // A value past 0x10FFFF is left out, and the other one is still converted.
    EXPECT_EQ(CodePointsToUTF16(0x110000, 0x41), QStringLiteral("A"));
    EXPECT_EQ(CodePointsToUTF16(0x20B9F, 0).size(), 2);
}

TEST(Surrogates, CutsNeverSplitAPair)
{
    const QString pair = QString::fromUcs4(U"\U0002000B");
    struct Case {
        const char* what;
        QString text;
        // Counts UTF-16 units, not characters. "ab" and a pair make 4 units; a cut at 3 would
        // leave a lone high surrogate, so only 2 are kept.
        qsizetype maxUnits;
        QString result;
    };
    const Case cases[] = {
        {"short enough", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"cut", QStringLiteral("abcd"), 3, QStringLiteral("abc")},
        {"a pair across the cut is left out", QStringLiteral("ab") + pair, 3, QStringLiteral("ab")},
        {"a pair before the cut stays", pair + QStringLiteral("cd"), 3, pair + QStringLiteral("c")},
        {"a whole pair that fits", QStringLiteral("a") + pair, 3, QStringLiteral("a") + pair},
        {"nothing kept", pair, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CutWithoutSplittingPair(c.text, c.maxUnits), c.result);
    }
}
