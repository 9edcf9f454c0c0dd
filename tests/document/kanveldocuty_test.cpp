/*
 * Checks small free functions for font data: searches and sorts over arrays, table checksums and
 * fixed-point numbers, and conversions of text, file names and character codes. Each test builds
 * its own data and shares none with the others, but within a test a step may work on what the
 * previous one left. Where many inputs go through one function, a table of cases is looped over.
 * Exact lookups and updates of a sorted array return -1 when there is nothing to do, while a
 * negative count or a position outside the text throws InvalidArgumentException.
 */
#include "document/kanveldocuty.h"
#include "fontfile/fontnumbers.h"

#include "geometry/dbpoint.h"

#include "testbytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


TEST(KanvelDocUty, SortedArraySearchesAndUpdates)
{
    // The steps build on each other, and a returned index is the position at the time of that
    // call. 6 goes in at 2 but is later removed from 3, because 0 was put in front meanwhile.
    CDWordArray a = {1, 5, 9};
    EXPECT_EQ(InsertSortedUnique(a, 5), -1);
    EXPECT_EQ(a, (CDWordArray{1, 5, 9}));
    EXPECT_EQ(InsertSortedUnique(a, 6), 2);
    EXPECT_EQ(InsertSortedUnique(a, 0x80000000u), 4);   // unsigned: after the small values
    EXPECT_EQ(InsertSortedUnique(a, 0), 0);
    EXPECT_EQ(a, (CDWordArray{0, 1, 5, 6, 9, 0x80000000u}));
    CDWordArray empty;
    EXPECT_EQ(InsertSortedUnique(empty, 7), 0);

    EXPECT_EQ(FindSortedDWord(a, 9), 4);
    EXPECT_EQ(FindSortedDWord(a, 8), -1);
    EXPECT_EQ(FindSortedDWord(CDWordArray(), 8), -1);
    EXPECT_EQ(FindSortedWord(CWordArray{2, 4, 0xFFFF}, 0xFFFF), 2);
    EXPECT_EQ(FindSortedWord(CWordArray{2, 4}, 3), -1);

    EXPECT_EQ(RemoveSortedDWord(a, 6), 3);
    EXPECT_EQ(RemoveSortedDWord(a, 6), -1);
    EXPECT_EQ(a, (CDWordArray{0, 1, 5, 9, 0x80000000u}));

    const uint16_t words[] = {10, 20, 20, 30};
    // The result is the first position whose value is not below the one sought: 20 gives 1, the
    // first of two equal entries, and 31 gives 4, the count, which is not a valid index.
    EXPECT_EQ(LowerBoundWord(words, 4, 20), 1);
    EXPECT_EQ(LowerBoundWord(words, 4, 31), 4);
    EXPECT_EQ(LowerBoundWord(words, 4, 0), 0);
    // A null pointer is accepted with a count of 0, but not with a count of 3.
    EXPECT_EQ(LowerBoundWord(nullptr, 0, 5), 0);
    EXPECT_THROW((void)LowerBoundWord(words, -1, 5), InvalidArgumentException);
    EXPECT_THROW((void)LowerBoundWord(nullptr, 3, 5), InvalidArgumentException);
}

TEST(KanvelDocUty, Sorts)
{
    CDWordArray d = {0xFFFFFFFFu, 3, 0x80000000u, 1};
    SortDWordArray(d);
    EXPECT_EQ(d, (CDWordArray{1, 3, 0x80000000u, 0xFFFFFFFFu}));

    // By Shift-JIS code: U+FF71 (0xB1) before U+3042 (0x82A0) before U+4E9C (0x889F);
    // characters without a code (U+00A5, U+20B9F) count as 0 and come first.
    CDWordArray s = {0x4E9C, 0x3042, 0x20B9F, 0xFF71, 0x00A5, 0x41};
    // Between the two characters that count as 0 the character value decides: U+00A5 comes out
    // before U+20B9F although it went in after it.
    SortDWordArrayByShiftJIS(s);
    EXPECT_EQ(s, (CDWordArray{0x00A5, 0x20B9F, 0x41, 0xFF71, 0x3042, 0x4E9C}));

    CWordArray w = {3, 0xFFFF, 1};
    SortWordArray(w, false);
    EXPECT_EQ(w, (CWordArray{1, 3, 0xFFFF}));
    SortWordArray(w, true);
    EXPECT_EQ(w, (CWordArray{0xFFFF, 3, 1}));

    // UTF-16 units, unit by unit: a surrogate (0xD8xx) sorts before U+FF21.
    CStringArray strings = {QStringLiteral("b"), QStringLiteral("ab"), QStringLiteral("a"),
                            QString::fromUtf16(u"\uFF21"), QString::fromUcs4(U"\U00020B9F"), QStringLiteral("B")};
    // U+20B9F begins with the unit 0xD842, which is below 0xFF21, so it comes first although its
    // code point is the larger one.
    SortStringArray(strings);
    EXPECT_EQ(strings, (CStringArray{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("ab"),
                                     QStringLiteral("b"), QString::fromUcs4(U"\U00020B9F"),
                                     QString::fromUtf16(u"\uFF21")}));
}

TEST(KanvelDocUty, PointSortsNeverBreakOnNearTiesOrNaN)
{
    // Values within 1e-11 of each other are "equal": any order among them is right, but
    // the sort must still be a valid sort (a tolerant comparison is not a strict weak order).
    std::vector<tagDBPOINT> points;
    // This makes three clusters, at 0, 1 and 2, each with seven different x values at most 6e-12
    // apart.
    for (int i = 0; i < 200; ++i)
        points.push_back({(i % 7) * 1e-12 + (i % 3), double(i)});
    points.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0});
    SortDBPointsByX(points.data(), qsizetype(points.size()));
    // The loop stops before the last element, because the NaN belongs there and an ordered
    // comparison with it is false.
    for (size_t i = 1; i + 1 < points.size(); ++i)
        EXPECT_LE(points[i - 1].x, points[i].x);
    EXPECT_TRUE(std::isnan(points.back().x));

    tagDBPOINT guide[] = {{5, 3}, {1, -2}, {0, 7}, {2, 1e-12}, {4, 0}};
    SortDBPointsByY(guide, 5);
    EXPECT_EQ(guide[0].y, -2);
    EXPECT_EQ(guide[4].y, 7);
    EXPECT_LE(guide[1].y, guide[2].y);
    EXPECT_LE(guide[2].y, guide[3].y);

    std::vector<CDBPoint> objects = {{3, 0}, {1, 0}, {2, 0}};
    SortDBPointsByX(objects.data(), 3);
    EXPECT_EQ(objects[0].x, 1);
    EXPECT_EQ(objects[2].x, 3);
    EXPECT_THROW(SortDBPointsByX(guide, -1), InvalidArgumentException);
}

TEST(KanvelDocUty, ChecksumAndNumbers)
{
    // Big-endian 32-bit words are added up, the last one filled with zero bytes: 0x00000001 +
    // 0x02000000.
    EXPECT_EQ(CalcTableChecksum(Bytes({0, 0, 0, 1, 2})), 0x02000001u);
    EXPECT_EQ(CalcTableChecksum(QByteArray()), 0u);
    EXPECT_EQ(CalcTableChecksum(nullptr, 0), 0u);
    EXPECT_EQ(CalcTableChecksum(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2})), 1u);   // modulo 2^32
    EXPECT_EQ(CalcTableChecksum(Bytes({1, 2, 3})), 0x01020300u);
    const uint8_t be[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ReadUInt32BE(be), 0x12345678u);

    EXPECT_EQ(SwapBytePairs(Bytes({0, 'A', 0x30, 0x42})), Bytes({'A', 0, 0x42, 0x30}));
    // An odd length is filled up with a zero byte before the last pair is swapped, so the result
    // is one byte longer than the input.
    EXPECT_EQ(SwapBytePairs(Bytes({1, 2, 3})), Bytes({2, 1, 0, 3}));
    EXPECT_EQ(SwapBytePairs(QByteArray()), QByteArray());

    EXPECT_EQ(DoubleToFixed(-1.5), -98304);
    EXPECT_EQ(uint32_t(DoubleToFixed(-1.5)), 0xFFFE8000u);
    // 0.99 of the smallest step gives 0: the fraction is cut off, not rounded.
    EXPECT_EQ(DoubleToFixed(1.0 / 65536 * 0.99), 0);
    EXPECT_EQ(DoubleToFixed(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_DOUBLE_EQ(FixedToDouble(0x00018000), 1.5);
    // The results equal the high 16 bits plus bit 15. For -1.75, 0xFFFE4000, the high half is -2
    // and bit 15 is clear, so it stays -2; for -0.5 the sum is -1 + 1 = 0.
    EXPECT_EQ(FixedToIntRounded(0x00018000), 2);
    EXPECT_EQ(FixedToIntRounded(int32_t(0xFFFF8000u)), 0);   // -0.5
    EXPECT_EQ(FixedToIntRounded(int32_t(0xFFFE4000u)), -2);  // -1.75: bit 15 clear
    EXPECT_EQ(FixedToIntRounded(0x00017FFF), 1);

    EXPECT_EQ(MulF2Dot14(300, int16_t(0xC000)), -300);
    // 0x4000 is 1.0, so 0x6000 is 1.5 and the exact products are 4.5 and -4.5. Both lose the half
    // towards zero, where an arithmetic shift alone would give -5 for the second.
    EXPECT_EQ(MulF2Dot14(3, 0x6000), 4);
    EXPECT_EQ(MulF2Dot14(-3, 0x6000), -4);
    EXPECT_EQ(MulF2Dot14(100, int16_t(0x8000)), -200);
    EXPECT_EQ(MulF2Dot14(32767, 0x4000), 32767);

    EXPECT_EQ(FloorLog2(0), 0);
    EXPECT_EQ(FloorLog2(1), 0);
    EXPECT_EQ(FloorLog2(2), 1);
    EXPECT_EQ(FloorLog2(3), 1);
    EXPECT_EQ(FloorLog2(0xFFFF), 15);

    // These are the seconds from the start of 1904, where font dates begin, to the start of 1970;
    // the last case goes back to 1904 itself.
    EXPECT_EQ(UnixTimeToLongDateTime(0), 2082844800);
    EXPECT_EQ(UnixTimeToLongDateTime(1700000000), 1700000000LL + 2082844800LL);
    EXPECT_EQ(UnixTimeToLongDateTime(-2082844800), 0);
}

TEST(KanvelDocUty, NumericCharacterReferences)
{
    struct Case {
        const char16_t* text;
        qsizetype pos;
        bool found;
        uint32_t value;
        qsizetype endPos;
    };
    // endPos is the index of the reference's last character, not the one after it: in "&#x3042;"
    // the ";" is at 7. A number too large for 32 bits gives 0xFFFFFFFF, but all its digits are
    // still consumed, so the position reaches the ";" at 22.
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
        EXPECT_EQ(pos, c.found ? c.endPos : c.pos);
    }
    // The text has three characters, so 3 is just past its end. That throws, whereas a position
    // inside the text without a "&" only gives false.
    qsizetype pos = 3;
    uint32_t value = 0;
    EXPECT_THROW(ParseNumericCharRef(QStringLiteral("&#1"), pos, value), InvalidArgumentException);
    pos = -1;
    EXPECT_THROW(ParseNumericCharRef(QStringLiteral("&#1"), pos, value), InvalidArgumentException);
}

TEST(KanvelDocUty, SmallTextFunctions)
{
    QString t = QStringLiteral(" a b \t  ");
    TrimTrailingSpaces(t);
    // Only U+0020 is trimmed: the tab stops it here, and the ideographic space survives in the
    // copy below.
    EXPECT_EQ(t, QStringLiteral(" a b \t"));
    QString spaces = QStringLiteral("   ");
    TrimTrailingSpaces(spaces);
    EXPECT_EQ(spaces, QString());
    EXPECT_EQ(CopyWithoutSpaces(u" a b\u3000c "), QString::fromUtf16(u"ab\u3000c"));

    // The old entry shows that the result is replaced, not appended to. Empty pieces are left out,
    // so ",a," gives one piece and an empty text none.
    CStringArray pieces = {QStringLiteral("old")};
    SplitString(u"a,,b", u',', pieces);
    EXPECT_EQ(pieces, (CStringArray{QStringLiteral("a"), QStringLiteral("b")}));
    SplitString(u",a,", u',', pieces);
    EXPECT_EQ(pieces, (CStringArray{QStringLiteral("a")}));
    SplitString(u"abc", u',', pieces);
    EXPECT_EQ(pieces, (CStringArray{QStringLiteral("abc")}));
    SplitString(u"", u',', pieces);
    EXPECT_TRUE(pieces.isEmpty());

    // Signs and the full stop are converted along with the digits, but the letter stays
    // full-width.
    EXPECT_EQ(FullWidthToHalfWidthDigits(u"－１２．５＋０ａ"), QString::fromUtf16(u"-12.5+0ａ"));

    struct Number {
        int32_t value;
        const char* text;
    };
    // The lowest value is written as a difference because 2147483648 does not fit a 32-bit int.
    // For the same reason its digits cannot be had by negating it in 32 bits.
    for (const Number& n : {Number{-1234567, "-1,234,567"}, Number{999, "999"}, Number{1000, "1,000"},
                            Number{0, "0"}, Number{-999, "-999"}, Number{2147483647, "2,147,483,647"},
                            Number{int32_t(-2147483647 - 1), "-2,147,483,648"}}) {
        EXPECT_EQ(FormatNumberWithCommas(n.value), QString::fromLatin1(n.text));
    }

    struct Size {
        uint64_t bytes;
        const char* text;
    };
    // The next unit starts only above 1024 of the current one: 1024 stays in bytes and 1 << 20 is
    // 1024 KB. Values below 1000 in the larger units show three significant digits, hence 1.00,
    // 15.0 and 300.
    for (const Size& s : {Size{0, "0 Bytes"}, Size{1024, "1024 Bytes"}, Size{1025, "1.00 KB"}, Size{1536, "1.50 KB"},
                          Size{15 * 1024, "15.0 KB"}, Size{1 << 20, "1024 KB"}, Size{(1 << 20) + 1, "1.00 MB"},
                          Size{uint64_t(300) << 30, "300 GB"}, Size{(uint64_t(1) << 40) * 2, "2.00 TB"}}) {
        EXPECT_EQ(FormatByteSize(s.bytes), QString::fromLatin1(s.text)) << s.bytes;
    }

    EXPECT_TRUE(IsAsciiString(u""));
    EXPECT_TRUE(IsAsciiString(u"abc\x7F"));
    EXPECT_FALSE(IsAsciiString(u"ab\u00E9"));
    EXPECT_TRUE(IsHexString(u""));
    EXPECT_TRUE(IsHexString(u"09afAF"));
    EXPECT_FALSE(IsHexString(u"0x1"));
    EXPECT_FALSE(IsHexString(u"１"));
}

TEST(KanvelDocUty, AnsiRepresentableAndMachineDependentCharacters)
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
    // With two such characters in the text, the first one is returned.
    EXPECT_EQ(FindMachineDependentChar(u"a\u2460b\u2170"), 0x2460);
    EXPECT_EQ(FindMachineDependentChar(u"\u2170"), 0x2170);   // 0xFA40
    EXPECT_EQ(FindMachineDependentChar(u"\u7E8A"), 0x7E8A);   // 0xFA5C
    EXPECT_EQ(FindMachineDependentChar(u"\u2252"), 0);        // 0x81E0 wins over row 13
    EXPECT_EQ(FindMachineDependentChar(u"\uE000"), 0);        // user-defined area
    // These are both ends of the ranges 0x8740 to 0x879C, 0xED40 to 0xEEFC and 0xFA40 to 0xFC4B;
    // the next list takes codes just outside them and the ordinary 0x82A0.
    for (uint32_t code : {0x8740u, 0x879Cu, 0xED40u, 0xEEFCu, 0xFA40u, 0xFC4Bu})
        EXPECT_TRUE(IsMachineDependentShiftJIS(code)) << std::hex << code;
    for (uint32_t code : {0x873Fu, 0x879Du, 0xED3Fu, 0xEF40u, 0xFA3Fu, 0xFC4Cu, 0x82A0u})
        EXPECT_FALSE(IsMachineDependentShiftJIS(code)) << std::hex << code;
}

TEST(KanvelDocUty, FileNamesFromFontStringsStayInTheirFolder)
{
    struct Case {
        const char16_t* name;
        char16_t replacement;
        const char16_t* result;
        bool replaced;
    };
    // One or two dots alone would name a folder, so they are replaced; three dots, or dots beside
    // other characters, stay. The replacement is checked too: '/' gives way to '_', and so does
    // '.' where it would turn "/." into "..".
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
    // Built piece by piece because fromUtf16 without a length, as used for the table, stops at the
    // first zero unit.
    QString withNul = QStringLiteral("a");
    withNul.append(QChar(0));
    withNul.append(u'b');
    EXPECT_TRUE(ReplaceInvalidFileNameChars(withNul, u'_'));
    EXPECT_EQ(withNul, QStringLiteral("a_b"));
}

TEST(KanvelDocUty, RtfEscapes)
{
    struct Case {
        const char* what;
        QByteArray rtf;
        QByteArray bytes;
        bool metUnicode;
    };
    const Case cases[] = {
        {"plain", "abc", "abc", false},
        {"hexadecimal byte", "\\'82\\'a0x", Bytes({0x82, 0xA0, 'x'}), false},
        {"\\u drops its fallback character", "\\u12354?z", Bytes({0x30, 0x42, 'z'}), true},
        {"negative \\u", "\\u-3 a", Bytes({0xFF, 0xFD, 'a'}), true},
        {"signed six characters", "\\u-32768?", Bytes({0x80, 0x00}), true},
        {"\\u at the end of the text", "\\u65", Bytes({0x00, 0x41}), true},
        {"long number: six digits count", "\\u1234567890 b", Bytes({0xE2, 0x40, 'b'}), true},   // 123456
        {"\\u without digits is the letter", "\\ul", "ul", false},
        {"escaped specials", "\\\\\\{\\}", "\\{}", false},
        {"\\' without hexadecimal digits", "\\'zz", "'zz", false},
        {"\\' cut short", "\\'8", "'8", false},
        {"backslash at the end", "ab\\", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray out = "stale";
        EXPECT_EQ(UnescapeRtfText(c.rtf, out), c.metUnicode);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(KanvelDocUty, FontFamilyNamesAreLocalized)
{
    struct Case {
        const char16_t* name;
        const char16_t* result;
    };
    // Names are replaced wherever they stand in the text, so a list joined with & needs one call.
    // Meiryo UI stays as it is although it begins with Meiryo.
    const Case cases[] = {
        {u"Yu Gothic", u"游ゴシック"},
        {u"Yu Gothic Bold", u"游ゴシック Bold"},
        {u"MS Mincho & MS PMincho", u"ＭＳ 明朝 & ＭＳ Ｐ明朝"},
        {u"Meiryo Bold & Meiryo Bold Italic & Meiryo UI Bold & Meiryo UI Bold Italic",
         u"メイリオ ボールド& メイリオ ボールド イタリック & Meiryo UI Bold & Meiryo UI Bold Italic"},
        {u"UD Digi Kyokasho N-R & UD Digi Kyokasho NP-R & UD Digi Kyokasho NK-R",
         u"UD デジタル 教科書体 N-R & UD デジタル 教科書体 NP-R & UD デジタル 教科書体 NK-R"},
        {u"yu gothic", u"yu gothic"},   // exact comparison
        {u"IPAGothic", u"IPAGothic"},
    };
    for (const Case& c : cases) {
        QString name = QString::fromUtf16(c.name);
        LocalizeFontFamilyName(name);
        EXPECT_EQ(name, QString::fromUtf16(c.result));
    }
}

TEST(KanvelDocUty, SurrogateArithmetic)
{
    // The sum is 0x10000 + 0x40 * 0x400 + 0x0B = 0x2000B. A swapped or incomplete pair gives 0.
    EXPECT_EQ(SurrogatesToCodePoint(0xD840, 0xDC0B), 0x2000Bu);
    EXPECT_EQ(SurrogatesToCodePoint(0xDBFF, 0xDFFF), 0x10FFFFu);
    EXPECT_EQ(SurrogatesToCodePoint(0xDC00, 0xD800), 0u);
    EXPECT_EQ(SurrogatesToCodePoint(0xD800, 0x41), 0u);

    // Starting at 1 shows that high is really set to 0 for a character that needs no pair.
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
    // A zero or out-of-range value adds nothing to the text, so 0x110000 followed by 0x41 leaves
    // just "A".
    EXPECT_EQ(CodePointsToUTF16(0x845B, 0), QString::fromUtf16(u"\u845B"));
    EXPECT_EQ(CodePointsToUTF16(0, 0), QString());
    EXPECT_EQ(CodePointsToUTF16(0x110000, 0x41), QStringLiteral("A"));
    EXPECT_EQ(CodePointsToUTF16(0x20B9F, 0).size(), 2);
}
