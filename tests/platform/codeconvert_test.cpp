/*
 * Checks the conversions between Shift-JIS, JIS, Unicode, code page 1252 and big-endian UTF-16,
 * first for single codes and then for whole byte strings. The single-code functions report refusal
 * with 0, so the tables mix valid codes with inputs just outside each range. JIS and Shift-JIS are
 * also run against each other over the whole 94 by 94 grid, which ties the two directions
 * together. The string conversions don't refuse bad input: towards UTF-16 it yields substitute
 * units, towards Shift-JIS it is dropped.
 */
#include "platform/codeconvert.h"

#include "platform/codepage932.h"

#include "testbytes.h"

#include <gtest/gtest.h>


TEST(CodeConvert, SingleCharactersBetweenShiftJISJISAndUnicode)
{
    struct Case {
        uint32_t sjis;
        uint16_t unicode;
    };
    // 0x182A0 is 0x82A0 with a higher bit set: an implementation that cut its argument to 16 bits
    // would return U+3042 instead of 0.
    const Case toUnicode[] = {
        {0x82A0, 0x3042}, {0xB1, 0xFF71}, {0x41, 0x41}, {0x8160, 0xFF5E}, {0xFA40, 0x2170}, {0xF040, 0xE000},
        {0xA0, 0xF8F0},
        {0x81, 0}, {0x8540, 0}, {0x817F, 0}, {0x8120, 0}, {0x10000, 0}, {0x182A0, 0},   // refused
    };
    for (const Case& c : toUnicode)
        EXPECT_EQ(ShiftJISToUnicodeChar(c.sjis), c.unicode) << std::hex << c.sjis;

    struct FromUnicode {
        uint32_t unit;
        int count;
        uint32_t code;
    };
    const FromUnicode fromUnicode[] = {
        {0x3042, 2, 0x82A0}, {0x41, 1, 0x41}, {0xFF71, 1, 0xB1}, {0x2170, 2, 0xFA40}, {0x2252, 2, 0x81E0},
        {0, 1, 0},
        // No code: 0 bytes and code 0, never the default character.
        {0x00A5, 0, 0}, {0x301C, 0, 0}, {0xD800, 0, 0}, {0x10000, 0, 0}, {0x20B9F, 0, 0},
    };
    for (const FromUnicode& c : fromUnicode) {
        // Starts as junk so that a refused character passes only if the call itself writes 0. The
        // count must be checked too: U+0000 and a refusal both give code 0, but with counts 1 and
        // 0.
        uint32_t code = 0xDEAD;
        EXPECT_EQ(UnicodeCharToShiftJIS(c.unit, code), c.count) << std::hex << c.unit;
        EXPECT_EQ(code, c.code) << std::hex << c.unit;
    }

    EXPECT_EQ(JISToUnicodeChar(0x2422), 0x3042);
    EXPECT_EQ(JISToUnicodeChar(0x2D21), 0x2460);   // NEC row 13
    EXPECT_EQ(JISToUnicodeChar(0x7C71), 0x2170);   // NEC-selected rows
    EXPECT_EQ(JISToUnicodeChar(0x41), 0);          // a one-byte code is no JIS code
    EXPECT_EQ(JISToUnicodeChar(0x2F21), 0);        // row 15 has no characters
    EXPECT_EQ(JISToUnicodeChar(0x12422), 0);
}

TEST(CodeConvert, ShiftJISAndJISArithmetic)
{
    struct Case {
        uint32_t sjis;
        uint32_t jis;
    };
    // Each lead byte covers two rows, and a trail byte from 0x9F up selects the second. For
    // 0x82A0, (0x82 - 0x81) * 2 + 0x21 is row 0x23, the trail moves it to 0x24, and the cell is
    // 0xA0 - 0x7E = 0x22, giving 0x2422.
    const Case cases[] = {
        {0x8140, 0x2121}, {0x82A0, 0x2422}, {0x889F, 0x3021}, {0x9FFC, 0x5E7E}, {0xE040, 0x5F21},
        {0xEAA4, 0x7426}, {0x8780, 0x2D60}, {0xEEEF, 0x7C71}, {0xEEFC, 0x7C7E},
        // IBM extensions through their NEC equivalents.
        {0xFA40, 0x7C71},   // as 0xEEEF
        {0xFA4A, 0x2D35},   // as 0x8754
        {0xFA58, 0x2D6A},   // as 0x878A
        {0xFA5C, 0x7921},   // as 0xED40
        {0xFC4B, 0x7C6E},   // as 0xEEEC
        // No row and cell.
        {0xF040, 0}, {0xFC4C, 0}, {0x41, 0}, {0xB1, 0}, {0x8120, 0}, {0x817F, 0}, {0x10000, 0},
        // Not a code: a shift by an IBM run would land on a valid one.
        {0xFAFD, 0}, {0xFA7F, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftJISToJIS(c.sjis), c.jis) << std::hex << c.sjis;

    EXPECT_EQ(JISToShiftJIS(0x2422), 0x82A0u);
    EXPECT_EQ(JISToShiftJIS(0x7E7E), 0xEFFCu);
    // After the one-byte 0x41, the values break one bound each: cell too low, row too low, cell
    // too high, row too high, more than 16 bits.
    for (uint32_t bad : {0x41u, 0x2120u, 0x207Eu, 0x217Fu, 0x7F21u, 0x12422u})
        EXPECT_EQ(JISToShiftJIS(bad), 0u) << std::hex << bad;

    // Every row and cell goes to Shift-JIS and back.
    for (uint32_t row = 0x21; row <= 0x7E; ++row) {
        for (uint32_t cell = 0x21; cell <= 0x7E; ++cell) {
            const uint32_t jis = row << 8 | cell;
            const uint32_t sjis = JISToShiftJIS(jis);
            ASSERT_TRUE(Cp932IsLeadByte(uint8_t(sjis >> 8)) && Cp932IsTrailByte(uint8_t(sjis))) << std::hex << jis;
            ASSERT_EQ(ShiftJISToJIS(sjis), jis) << std::hex << jis;
        }
    }
    // Every IBM extension lands on the NEC code of the same character.
    for (uint32_t sjis = 0xFA40; sjis <= 0xFC4B; ++sjis) {
        const uint16_t u = ShiftJISToUnicodeChar(sjis);
        if (u == 0)
            continue;
        // The two codes differ as numbers, so they are compared through the character they decode
        // to.
        EXPECT_EQ(JISToUnicodeChar(ShiftJISToJIS(sjis)), u) << std::hex << sjis;
    }
}

TEST(CodeConvert, CodePage1252Rows)
{
    EXPECT_EQ(Cp1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(Cp1252ToUnicode(0x9F), 0x178u);
    EXPECT_EQ(Cp1252ToUnicode(0x99), 0x2122u);
    int rows = 0;
    for (uint32_t b = 0; b < 0x100; ++b) {
        const uint32_t u = Cp1252ToUnicode(b);
        if (u == 0)
            continue;
        ++rows;
        EXPECT_EQ(UnicodeToCp1252(u), b);
    }
    // The 32 bytes 0x80 to 0x9F less the seven of them refused below.
    EXPECT_EQ(rows, 25);
    for (uint32_t b : {0x81u, 0x8Du, 0x8Eu, 0x8Fu, 0x90u, 0x9Du, 0x9Eu, 0x41u, 0xA0u, 0x180u})
        EXPECT_EQ(Cp1252ToUnicode(b), 0u) << std::hex << b;
    EXPECT_EQ(UnicodeToCp1252(0x41), 0u);
}

TEST(CodeConvert, ShiftJISBytesToUTF16BE)
{
    struct Case {
        const char* what;
        QByteArray sjis;
        QByteArray utf16be;
    };
    // A stray byte becomes 0xFEC0 plus its value, as 0x81 gives 0xFF41, and the byte after it is
    // read afresh. An undefined pair is consumed whole and gives a single zero unit.
    const Case cases[] = {
        {"ASCII, kanji, katakana", ByteString({'A', 0x82, 0xA0, 0xB1}), ByteString({0, 'A', 0x30, 0x42, 0xFF, 0x71})},
        {"lead byte at the end", ByteString({0x81}), ByteString({0xFF, 0x41})},
        {"lead byte before no trail byte", ByteString({0x81, 0x20}), ByteString({0xFF, 0x41, 0, 0x20})},
        {"undefined pair", ByteString({0x85, 0x40}), ByteString({0, 0})},
        {"single byte 0x80", ByteString({0x80}), ByteString({0xFF, 0x40})},
        {"empty", QByteArray(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShiftJISToUTF16BE(c.sjis), c.utf16be);
    }
}

TEST(CodeConvert, UTF16BEToShiftJISLeavesOutUnmappableUnitsAndStaysWithinItsBound)
{
    // U+00A5 and both surrogate halves vanish without a substitute character.
    const QByteArray text = ByteString({0x30, 0x42, 0, 'A', 0, 0xA5, 0xD8, 0x3D, 0xDE, 0x00, 0xFF, 0x71, 0x30});
    EXPECT_EQ(UTF16BEToShiftJIS(text), ByteString({0x82, 0xA0, 'A', 0xB1}));   // the odd last byte is ignored
    EXPECT_EQ(UTF16BEToShiftJIS(text, 3), ByteString({0x82, 0xA0, 'A'}));
    EXPECT_EQ(UTF16BEToShiftJIS(ByteString({0x30, 0x42, 0x30, 0x44}), 3), ByteString({0x82, 0xA0}));   // no half character
    EXPECT_EQ(UTF16BEToShiftJIS(text, 0), QByteArray());

    // A name record of the largest size into a 512-byte buffer never passes it.
    QByteArray huge;
    // 32767 units make 65534 bytes, the largest even length a 16-bit field can hold.
    for (int i = 0; i < 32767; ++i)
        huge += ByteString({0x30, 0x42});
    EXPECT_EQ(UTF16BEToShiftJIS(huge, 512).size(), 512);
    EXPECT_EQ(UTF16BEToShiftJIS(huge).size(), 65534);
}
