// Small text functions: numeric character references, spaces, splitting, digits and
// numbers for display, character classes, file names, and code page 932 questions.

#include "platform/exceptions.h"
#include "platform/textfunctions.h"

#include <gtest/gtest.h>

TEST(TextFunctions, NumericCharacterReferences)
{
    struct Case {
        const char16_t* text;
        qsizetype pos;
        bool found;
        uint32_t value;
        // Index of the last character that belongs to the reference, not one past it: in
        // "&#x3042;" the ";" is at 7. A caller that goes on reading has to step past it.
        qsizetype endPos;
    };
    // At least one digit is needed after "&#" or "&#x". Digits end at the first character that
    // does not fit, so "&#65x" is 65 and ends at index 3. A number too large for 32 bits stays at
    // 0xFFFFFFFF instead of wrapping round to some other character.
    const Case cases[] = {
        {u"&#x3042;", 0, true, 0x3042, 7},
        {u"a&#X20B9F;b", 1, true, 0x20B9F, 9},
        {u"&#12354", 0, true, 12354, 6},        // no ";": the last digit
        {u"&#65x", 0, true, 65, 3},
        {u"&#x;", 0, false, 0, 0},
        {u"&#;", 0, false, 0, 0},
        {u"&x", 0, false, 0, 0},
        {u"&", 0, false, 0, 0},
        {u"a&#1;", 0, false, 0, 0},              // no "&" at the position
        {u"&#99999999999999999999;", 0, true, 0xFFFFFFFFu, 22},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        qsizetype pos = c.pos;
        uint32_t value = 0;
        EXPECT_EQ(ParseNumericCharRef(text, pos, value), c.found);
        EXPECT_EQ(value, c.value);
        // The position moves only when a reference was found, so after a failure the caller still
        // stands where it began.
        EXPECT_EQ(pos, c.found ? c.endPos : c.pos);
    }
    // The text has 3 units, so 3 is already past the last one. Positions outside the text throw,
    // unlike a position inside it that has no reference, which returns false.
    qsizetype pos = 3;
    uint32_t value = 0;
    EXPECT_THROW(ParseNumericCharRef(QStringLiteral("&#1"), pos, value), InvalidArgumentException);
    pos = -1;
    EXPECT_THROW(ParseNumericCharRef(QStringLiteral("&#1"), pos, value), InvalidArgumentException);
}

TEST(TextFunctions, SmallTextFunctions)
{
    QString t = QStringLiteral(" a b \t  ");
    // Only U+0020 is trimmed: the tab stops the trimming, and the space before it stays.
    TrimTrailingSpaces(t);
    EXPECT_EQ(t, QStringLiteral(" a b \t"));
    QString spaces = QStringLiteral("   ");
    TrimTrailingSpaces(spaces);
    EXPECT_EQ(spaces, QString());
    // Spaces inside the text go as well, but the ideographic space U+3000 is kept.
    EXPECT_EQ(CopyWithoutSpaces(u" a b\u3000c "), QString::fromUtf16(u"ab\u3000c"));

    // The old entry shows that the pieces replace what the array held and are not added to it.
    CStringArray pieces = {QStringLiteral("old")};
    // Empty pieces are left out, so the index of a piece does not tell which field of the text it
    // was.
    SplitString(u"a,,b", u',', pieces);
    EXPECT_EQ(pieces, (CStringArray{QStringLiteral("a"), QStringLiteral("b")}));
    SplitString(u",a,", u',', pieces);
    EXPECT_EQ(pieces, (CStringArray{QStringLiteral("a")}));
    SplitString(u"abc", u',', pieces);
    EXPECT_EQ(pieces, (CStringArray{QStringLiteral("abc")}));
    SplitString(u"", u',', pieces);
    EXPECT_TRUE(pieces.isEmpty());

    // The full-width signs and the full stop are converted along with the digits; the full-width
    // letter is not.
    EXPECT_EQ(FullWidthToHalfWidthDigits(u"－１２．５＋０ａ"), QString::fromUtf16(u"-12.5+0ａ"));

    struct Number {
        int32_t value;
        const char* text;
    };
    // The smallest int32_t has no positive counterpart in 32 bits, so negating it in that type
    // would overflow. -999 checks that the sign is not counted as a digit when commas are placed.
    for (const Number& n : {Number{-1234567, "-1,234,567"}, Number{999, "999"}, Number{1000, "1,000"},
                            Number{0, "0"}, Number{-999, "-999"}, Number{2147483647, "2,147,483,647"},
                            Number{int32_t(-2147483647 - 1), "-2,147,483,648"}}) {
        EXPECT_EQ(FormatNumberWithCommas(n.value), QString::fromLatin1(n.text));
    }

    struct Size {
        uint64_t bytes;
        const char* text;
    };
    // The unit changes only above 1024 of the smaller one: 1024 stays in bytes and 1025 becomes
    // "1.00 KB", just as 1 << 20 is still "1024 KB". Past bytes, decimals fill the number up to
    // three digits: 1.50, 15.0, 300.
    for (const Size& s : {Size{0, "0 Bytes"}, Size{1024, "1024 Bytes"}, Size{1025, "1.00 KB"}, Size{1536, "1.50 KB"},
                          Size{15 * 1024, "15.0 KB"}, Size{1 << 20, "1024 KB"}, Size{(1 << 20) + 1, "1.00 MB"},
                          Size{uint64_t(300) << 30, "300 GB"}, Size{(uint64_t(1) << 40) * 2, "2.00 TB"}}) {
        EXPECT_EQ(FormatByteSize(s.bytes), QString::fromLatin1(s.text)) << s.bytes;
    }

    EXPECT_TRUE(IsAsciiString(u""));
    EXPECT_TRUE(IsAsciiString(u"abc\x7F"));
    EXPECT_FALSE(IsAsciiString(u"ab\u00E9"));
    // An empty text passes both checks, so a caller that needs content has to test for that
    // itself.
    EXPECT_TRUE(IsHexString(u""));
    EXPECT_TRUE(IsHexString(u"09afAF"));
    EXPECT_FALSE(IsHexString(u"0x1"));
    EXPECT_FALSE(IsHexString(u"１"));
}

TEST(TextFunctions, AnsiRepresentableAndMachineDependentCharacters)
{
    EXPECT_TRUE(IsAnsiRepresentable(u""));
    EXPECT_TRUE(IsAnsiRepresentable(u"書体名 ABC ｱ"));
    EXPECT_TRUE(IsAnsiRepresentable(u"\u2460\u2170"));    // machine dependent, still code page 932
    EXPECT_FALSE(IsAnsiRepresentable(u"\u00A5"));         // best fit only
    EXPECT_FALSE(IsAnsiRepresentable(u"\u301C"));
    EXPECT_FALSE(IsAnsiRepresentable(u"\u00E9"));
    EXPECT_FALSE(IsAnsiRepresentable(QString::fromUcs4(U"\U00020B9F")));
    EXPECT_FALSE(IsAnsiRepresentable(u"?\u00E9"));         // a default character is never a match

    EXPECT_EQ(FindMachineDependentChar(u"abc あ"), 0);
    // The first such character in the text is returned, as its Unicode value and not its Shift-JIS
    // code; 0 means there is none.
    EXPECT_EQ(FindMachineDependentChar(u"a\u2460b\u2170"), 0x2460);
    EXPECT_EQ(FindMachineDependentChar(u"\u2170"), 0x2170);   // 0xFA40
    EXPECT_EQ(FindMachineDependentChar(u"\u7E8A"), 0x7E8A);   // 0xFA5C
    EXPECT_EQ(FindMachineDependentChar(u"\u2252"), 0);        // 0x81E0 wins over row 13
    EXPECT_EQ(FindMachineDependentChar(u"\uE000"), 0);        // user-defined area
    // First and last codes of the three ranges, all inclusive. The next list has codes just
    // outside them, and an ordinary hiragana code.
    for (uint32_t code : {0x8740u, 0x879Cu, 0xED40u, 0xEEFCu, 0xFA40u, 0xFC4Bu})
        EXPECT_TRUE(IsMachineDependentShiftJIS(code)) << std::hex << code;
    for (uint32_t code : {0x873Fu, 0x879Du, 0xED3Fu, 0xEF40u, 0xFA3Fu, 0xFC4Cu, 0x82A0u})
        EXPECT_FALSE(IsMachineDependentShiftJIS(code)) << std::hex << code;
}

TEST(TextFunctions, FileNamesFromFontStringsStayInTheirFolder)
{
    struct Case {
        const char16_t* name;
        char16_t replacement;
        const char16_t* result;
        bool replaced;
    };
    // Exactly "." and ".." have their dots replaced, since these name folders, while "..." is an
    // ordinary name. In "../../etc/passwd" the dots may stay, because without the slashes they no
    // longer lead anywhere. For "/." a dot as replacement would make "..", so "_" is used for both
    // characters.
    const Case cases[] = {
        {u"MyFont-Regular", u'_', u"MyFont-Regular", false},
        {u"a/b\\c:d*e?f\"g<h>i|j", u'_', u"a_b_c_d_e_f_g_h_i_j", true},
        {u"tab\there\x7F", u'_', u"tab_here_", true},
        {u"..", u'_', u"__", true},
        {u".", u'-', u"-", true},
        {u"../../etc/passwd", u'_', u".._.._etc_passwd", true},
        {u"...", u'_', u"...", false},
        {u"a/b", u'/', u"a_b", true},      // a replacement that is itself not allowed
        {u"a/b", u'.', u"a.b", true},
        {u"/.", u'.', u"__", true},         // no dot for a name that would be all dots
        {u"書体/名", u'＿', u"書体＿名", true},
    };
    for (const Case& c : cases) {
        QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ReplaceInvalidFileNameChars(name, QChar(c.replacement)), c.replaced);
        EXPECT_EQ(name, QString::fromUtf16(c.result));
    }
    // Built piece by piece because the table's names are read as NUL-terminated strings and would
    // end at the NUL.
    QString withNul = QStringLiteral("a");
    withNul.append(QChar(0));
    withNul.append(u'b');
    EXPECT_TRUE(ReplaceInvalidFileNameChars(withNul, u'_'));
    EXPECT_EQ(withNul, QStringLiteral("a_b"));
}
