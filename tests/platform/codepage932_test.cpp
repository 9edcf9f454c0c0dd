#include "platform/codepage932.h"

#include "testbytes.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <optional>
#include <vector>

namespace {


// The bytes of a code: one byte below 0x100, else lead and trail.
QByteArray CodeBytes(uint16_t code)
{
    return code < 0x100 ? ByteString({code}) : ByteString({code >> 8, code & 0xFF});
}

// Groups of double-byte codes in the order their codes are preferred by the encoder.
enum Group { kJisX0208 = 1, kNecRow13 = 2, kIbm = 3, kNecSelectedIbm = 4, kUserDefined = 5, kOther = 6 };

Group GroupOf(uint16_t code)
{
    const int lead = code >> 8;
    if ((lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA))
        return kJisX0208;
    if (lead == 0x87)
        return kNecRow13;
    if (lead >= 0xFA && lead <= 0xFC)
        return kIbm;
    if (lead >= 0xED && lead <= 0xEE)
        return kNecSelectedIbm;
    if (lead >= 0xF0 && lead <= 0xF9)
        return kUserDefined;
    return kOther;
}

std::vector<uint16_t> AllDoubleByteCodes()
{
    std::vector<uint16_t> codes;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (Cp932IsLeadByte(uint8_t(lead)) && Cp932IsTrailByte(uint8_t(trail)))
                codes.push_back(uint16_t(lead << 8 | trail));
        }
    }
    return codes;
}

// glibc's converter, for the cross-check where it agrees with Windows.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    bool ok() const { return m_cd != iconv_t(-1); }
    std::optional<QByteArray> Convert(QByteArray in)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char out[16];
        char* inPtr = in.data();
        size_t inLeft = size_t(in.size());
        char* outPtr = out;
        size_t outLeft = sizeof out;
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return std::nullopt;
        return QByteArray(out, qsizetype(sizeof out - outLeft));
    }

private:
    iconv_t m_cd;
};

} // namespace

TEST(CodePage932, RowsWhereWindowsDiffersFromOtherConvertersDecodeAsWindows)
{
    struct Case {
        uint16_t code;
        char32_t unicode;
    };
    const Case cases[] = {
        // JIS X 0208 cells where Windows chose other characters than the plain JIS mapping.
        {0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x8161, 0x2225}, {0x817C, 0xFF0D},
        {0x8191, 0xFFE0}, {0x8192, 0xFFE1}, {0x81CA, 0xFFE2},
        // NEC row 13.
        {0x8740, 0x2460}, {0x8754, 0x2160}, {0x875F, 0x3349}, {0x877E, 0x337B}, {0x8780, 0x301D},
        {0x8790, 0x2252}, {0x879C, 0x222A},
        // NEC-selected IBM extensions.
        {0xED40, 0x7E8A}, {0xEEEF, 0x2170}, {0xEEF9, 0xFFE2}, {0xEEFC, 0xFF02},
        // IBM extensions.
        {0xFA40, 0x2170}, {0xFA4A, 0x2160}, {0xFA54, 0xFFE2}, {0xFA55, 0xFFE4}, {0xFA5C, 0x7E8A},
        {0xFC4B, 0x9ED1},
        // User-defined area, in code order.
        {0xF040, 0xE000}, {0xF07E, 0xE03E}, {0xF080, 0xE03F}, {0xF0FC, 0xE0BB}, {0xF140, 0xE0BC},
        {0xF9FC, 0xE757},
        // Single bytes.
        {0x5C, 0x5C}, {0x7E, 0x7E}, {0x80, 0x80}, {0xA0, 0xF8F0}, {0xA1, 0xFF61}, {0xDF, 0xFF9F},
        {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.code, 16).toStdString());
        EXPECT_EQ(Cp932DecodeCode(c.code), c.unicode);
        const std::optional<QString> text = Cp932ToUnicode(CodeBytes(c.code));
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, QString(QChar(char16_t(c.unicode))));
    }
}

TEST(CodePage932, ExtensionRowsHaveExactlyTheWindowsCells)
{
    auto defined = [](uint16_t code) { return Cp932DecodeCode(code) != 0; };
    // NEC row 13: 0x875E, 0x8776-0x877D and everything after 0x879C are gaps.
    for (int code = 0x8740; code <= 0x87FC; ++code) {
        if (!Cp932IsTrailByte(uint8_t(code & 0xFF)))
            continue;
        const bool gap = code == 0x875E || (code >= 0x8776 && code <= 0x877D) || code > 0x879C;
        EXPECT_EQ(defined(uint16_t(code)), !gap) << std::hex << code;
    }
    // NEC-selected IBM extensions: all of 0xED40-0xEEFC but 0xEEED and 0xEEEE.
    for (int code = 0xED40; code <= 0xEEFC; ++code) {
        if (Cp932IsTrailByte(uint8_t(code & 0xFF))) {
            EXPECT_EQ(defined(uint16_t(code)), code != 0xEEED && code != 0xEEEE) << std::hex << code;
        }
    }
    // IBM extensions: 0xFA40-0xFC4B, nothing after.
    for (int code = 0xFA40; code <= 0xFCFC; ++code) {
        if (Cp932IsTrailByte(uint8_t(code & 0xFF))) {
            EXPECT_EQ(defined(uint16_t(code)), code <= 0xFC4B) << std::hex << code;
        }
    }
    // Lead bytes without any code.
    for (int lead : {0x85, 0x86, 0xEB, 0xEC, 0xEF}) {
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            EXPECT_FALSE(defined(uint16_t(lead << 8 | trail))) << std::hex << lead << trail;
    }

    std::map<Group, int> counts;
    for (uint16_t code : AllDoubleByteCodes())
        counts[GroupOf(code)] += defined(code) ? 1 : 0;
    EXPECT_EQ(counts[kJisX0208], 6879);   // the whole JIS X 0208 repertoire
    EXPECT_EQ(counts[kNecRow13], 83);
    EXPECT_EQ(counts[kNecSelectedIbm], 374);
    EXPECT_EQ(counts[kIbm], 388);
    EXPECT_EQ(counts[kUserDefined], 1880);
    EXPECT_EQ(counts[kOther], 0);
}

TEST(CodePage932, EveryCodeRoundTripsOrGivesWayToAPreferredDuplicate)
{
    int roundTrips = 0;
    for (uint16_t code : AllDoubleByteCodes()) {
        const char32_t u = Cp932DecodeCode(code);
        if (u == 0)
            continue;
        const uint16_t back = Cp932EncodeChar(u);
        ASSERT_NE(back, 0) << std::hex << code;
        ASSERT_EQ(Cp932DecodeCode(back), u) << std::hex << code;
        if (back == code) {
            ++roundTrips;
            continue;
        }
        // Only a duplicate in a preferred group, or the lower code of the same group, may win.
        const bool preferred = GroupOf(back) < GroupOf(code) || (GroupOf(back) == GroupOf(code) && back < code);
        EXPECT_TRUE(preferred) << std::hex << code << " gave way to " << back;
        // JIS X 0208 and the user-defined area never give way.
        EXPECT_NE(GroupOf(code), kJisX0208) << std::hex << code;
        EXPECT_NE(GroupOf(code), kUserDefined) << std::hex << code;
    }
    // Giving way: 9 cells of row 13 (to JIS X 0208), 15 IBM cells (to JIS X 0208 or row 13)
    // and every NEC-selected cell (to the IBM extensions).
    EXPECT_EQ(roundTrips, 9604 - 9 - 15 - 374);

    // Whole strings: the JIS X 0208 repertoire and the user-defined area, Shift-JIS ->
    // Unicode -> Shift-JIS, byte for byte.
    QByteArray jis;
    QByteArray userDefined;
    for (uint16_t code : AllDoubleByteCodes()) {
        if (Cp932DecodeCode(code) == 0)
            continue;
        if (GroupOf(code) == kJisX0208)
            jis += CodeBytes(code);
        else if (GroupOf(code) == kUserDefined)
            userDefined += CodeBytes(code);
    }
    for (const QByteArray& bytes : {jis, userDefined}) {
        const std::optional<QString> text = Cp932ToUnicode(bytes);
        ASSERT_TRUE(text.has_value());
        const Cp932Result back = UnicodeToCp932(*text);
        EXPECT_FALSE(back.usedDefaultChar);
        EXPECT_EQ(back.bytes, bytes);
    }
}

TEST(CodePage932, DuplicatesEncodeToThePreferredCode)
{
    struct Case {
        char32_t unicode;
        uint16_t code;
    };
    const Case cases[] = {
        {0x2252, 0x81E0},   // not NEC 0x8790
        {0x2261, 0x81DF}, {0x2235, 0x81E6},   // not 0x8791 / 0x879A, 0xFA5B
        {0xFFE2, 0x81CA},   // not 0xEEF9, 0xFA54
        {0x2160, 0x8754},   // NEC row 13 before IBM 0xFA4A
        {0x3231, 0x878A}, {0x2116, 0x8782}, {0x2121, 0x8784},
        {0x2170, 0xFA40},   // IBM before NEC-selected 0xEEEF
        {0xFFE4, 0xFA55}, {0xFF07, 0xFA56}, {0xFF02, 0xFA57}, {0x7E8A, 0xFA5C},
        {0xFF5E, 0x8160}, {0x2225, 0x8161}, {0xFF0D, 0x817C}, {0xFFE0, 0x8191}, {0xFFE1, 0x8192},
        {0x0080, 0x80}, {0xF8F0, 0xA0}, {0xF8F1, 0xFD}, {0xF8F2, 0xFE}, {0xF8F3, 0xFF},
        {0x005C, 0x5C}, {0x007E, 0x7E}, {0xFF61, 0xA1}, {0xE000, 0xF040}, {0xE757, 0xF9FC},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp932EncodeChar(c.unicode), c.code) << std::hex << uint32_t(c.unicode);
        const Cp932Result r = UnicodeToCp932(QString(QChar(char16_t(c.unicode))));
        EXPECT_FALSE(r.usedDefaultChar);
        EXPECT_EQ(r.bytes, CodeBytes(c.code));
    }
}

TEST(CodePage932, CharactersWithoutACodeAreRefusedWithoutBestFit)
{
    // U+00A5 and U+203E are best-fitted to 0x5C and 0x7E by other converters; the others
    // are the plain JIS mappings of cells Windows gives to other characters.
    for (char32_t u : {0x00A5, 0x203E, 0x301C, 0x2016, 0x2212, 0x00A2, 0x00A3, 0x00AC, 0x0100, 0xE758, 0xD800,
                       0xDC00, 0xFFFF, 0x1F600}) {
        EXPECT_EQ(Cp932EncodeChar(u), 0) << std::hex << uint32_t(u);
    }
    const Cp932Result yen = UnicodeToCp932(u"A\u00A5B\u203E");
    EXPECT_TRUE(yen.usedDefaultChar);
    EXPECT_EQ(yen.bytes, QByteArray("A?B?"));

    EXPECT_EQ(UnicodeToCp932(u"x\u00A5", '_').bytes, QByteArray("x_"));
    // A pair above U+FFFF is one character; a lone surrogate is one too.
    const Cp932Result pair = UnicodeToCp932(QString::fromUcs4(U"\U0001F600a"));
    EXPECT_TRUE(pair.usedDefaultChar);
    EXPECT_EQ(pair.bytes, QByteArray("?a"));
    EXPECT_EQ(UnicodeToCp932(QString(QChar(0xD800)) + u'b').bytes, QByteArray("?b"));
    // A question mark in the text is not the default character.
    const Cp932Result question = UnicodeToCp932(u"?");
    EXPECT_FALSE(question.usedDefaultChar);
    // NUL is a character like any other.
    const Cp932Result nul = UnicodeToCp932(QStringView(u"a\0b", 3));
    EXPECT_FALSE(nul.usedDefaultChar);
    EXPECT_EQ(nul.bytes, QByteArray("a\0b", 3));
}

TEST(CodePage932, InvalidSequencesAreRefusedOrMarked)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char16_t* lossy;
    };
    const Case cases[] = {
        {"lead byte before a space", ByteString({0x81, 0x20}), u"\u30FB "},
        {"lead byte at the end", ByteString({'A', 0x81}), u"A\u30FB"},
        {"trail byte 0x7F", ByteString({0x81, 0x7F}), u"\u30FB\x7F"},
        {"trail byte 0xFD", ByteString({0x81, 0xFD}), u"\u30FB\uF8F1"},
        {"undefined cell of row 2", ByteString({0x81, 0xAD, 'B'}), u"\u30FBB"},
        {"lead byte without codes", ByteString({0x85, 0x40}), u"\u30FB"},
        {"gap of the NEC-selected rows", ByteString({0xEE, 0xED}), u"\u30FB"},
        {"after the IBM extensions", ByteString({0xFC, 0x4C}), u"\u30FB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Cp932ToUnicode(c.bytes).has_value());
        EXPECT_EQ(Cp932ToUnicodeLossy(c.bytes), QString::fromUtf16(c.lossy));
    }
    EXPECT_EQ(Cp932DecodeCode(0x81), 0u);      // a lone lead byte
    EXPECT_EQ(Cp932DecodeCode(0x8120), 0u);    // no trail byte
    EXPECT_EQ(Cp932DecodeCode(0x2041), 0u);    // no lead byte
    EXPECT_EQ(Cp932ToUnicode(QByteArray()), QString());
    const QByteArray text = ByteString({0x82, 0xA0, 'a', 0xB1, 0x93, 0xFA, 0xFA, 0x40, 0xF0, 0x40});
    EXPECT_EQ(Cp932ToUnicode(text), QString::fromUtf16(u"あaｱ日\u2170\uE000"));
}

// glibc's "CP932" decodes every double-byte code as Windows does (it differs only on the
// single bytes 0x80, 0xA0, 0xFD-0xFF, which it refuses), so it checks the whole table.
TEST(CodePage932, DoubleByteDecodingAgreesWithGlibc)
{
    Iconv glibc("UTF-16LE", "CP932");
    if (!glibc.ok())
        GTEST_SKIP() << "glibc has no CP932 converter";
    int compared = 0;
    for (uint16_t code : AllDoubleByteCodes()) {
        const std::optional<QByteArray> theirs = glibc.Convert(CodeBytes(code));
        const char32_t ours = Cp932DecodeCode(code);
        if (!theirs) {
            EXPECT_EQ(ours, 0u) << std::hex << code;
            continue;
        }
        ASSERT_EQ(theirs->size(), 2) << std::hex << code;
        EXPECT_EQ(ours, char32_t(uint8_t((*theirs)[0]) | uint8_t((*theirs)[1]) << 8)) << std::hex << code;
        ++compared;
    }
    EXPECT_EQ(compared, 9604);
}

// glibc's "CP932" encoder picks the same codes among duplicates; it differs only where it
// best-fits (characters that no code decodes to) and on the single bytes it lacks.
TEST(CodePage932, EncodingAgreesWithGlibcButForItsBestFits)
{
    Iconv glibc("CP932", "UTF-16LE");
    if (!glibc.ok())
        GTEST_SKIP() << "glibc has no CP932 converter";
    const std::map<char32_t, std::pair<uint16_t, uint16_t>> expectedDifferences = {
        // character: (ours, glibc)
        {0x0080, {0x80, 0}}, {0xF8F0, {0xA0, 0}}, {0xF8F1, {0xFD, 0}}, {0xF8F2, {0xFE, 0}}, {0xF8F3, {0xFF, 0}},
        {0x00A5, {0, 0x5C}}, {0x203E, {0, 0x7E}}, {0x00A2, {0, 0x8191}}, {0x00A3, {0, 0x8192}},
        {0x00AC, {0, 0x81CA}}, {0x2014, {0, 0x815C}}, {0x2016, {0, 0x8161}}, {0x2212, {0, 0x817C}},
        {0x301C, {0, 0x8160}},
    };
    std::map<char32_t, std::pair<uint16_t, uint16_t>> differences;
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QByteArray utf16 = ByteString({int(u & 0xFF), int(u >> 8)});
        const std::optional<QByteArray> theirs = glibc.Convert(utf16);
        uint16_t theirCode = 0;
        if (theirs && theirs->size() == 1)
            theirCode = uint8_t((*theirs)[0]);
        else if (theirs && theirs->size() == 2)
            theirCode = uint16_t(uint8_t((*theirs)[0]) << 8 | uint8_t((*theirs)[1]));
        const uint16_t ours = Cp932EncodeChar(u);
        if (ours != theirCode)
            differences[u] = {ours, theirCode};
    }
    EXPECT_EQ(differences, expectedDifferences);
}
