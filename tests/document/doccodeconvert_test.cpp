// The document's code converters: every code type read for every font kind, and the
// Shift-JIS, JIS and Unicode round trips over the whole JIS X 0208 repertoire and the
// user-defined area (the character converters' own rows are in codeconvert_test).

#include "platform/codeconvert.h"
#include "document/kanveldoc.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kJapanese = 0;
constexpr int32_t kWestern = 1;
constexpr int32_t kSymbol = 2;

} // namespace

TEST(DocCodeConvert, CodesReadForEachFontKind)
{
    CKanvelDoc doc;
    struct Case {
        const char* what;
        uint32_t code;
        int32_t codeType;
        int32_t fontKind;
        bool symbolCmapEmpty;
        uint32_t unicode;
    };
    const Case cases[] = {
        {"half-width katakana", 0xB1, kCodeTypeShiftJIS, kJapanese, false, 0xFF71},
        {"hiragana", 0x82A0, kCodeTypeShiftJIS, kJapanese, false, 0x3042},
        {"ASCII", 0x41, kCodeTypeShiftJIS, kJapanese, false, 0x41},
        {"single byte 0x80 through code page 932", 0x80, kCodeTypeShiftJIS, kJapanese, false, 0x80},
        {"undefined double byte", 0x8540, kCodeTypeShiftJIS, kJapanese, false, 0},
        {"JIS hiragana", 0x2422, kCodeTypeJIS, kJapanese, false, 0x3042},
        {"JIS one byte", 0x41, kCodeTypeJIS, kJapanese, false, 0x41},
        {"symbol font code", 0x41, kCodeTypeFont, kSymbol, false, 0xF041},
        {"symbol font code, empty symbol cmap", 0x41, kCodeTypeFont, kSymbol, true, 0x41},
        {"symbol font code above a byte", 0x141, kCodeTypeFont, kSymbol, false, 0x141},
        {"symbol font Shift-JIS byte", 0x41, kCodeTypeShiftJIS, kSymbol, false, 0xF041},
        {"symbol font Shift-JIS byte, empty cmap", 0x41, kCodeTypeShiftJIS, kSymbol, true, 0x41},
        {"symbol font control byte, empty cmap", 0x0D, kCodeTypeShiftJIS, kSymbol, true, 0x0D},
        {"symbol font double byte", 0x82A0, kCodeTypeShiftJIS, kSymbol, false, 0x3042},
        {"Western euro", 0x80, kCodeTypeShiftJIS, kWestern, false, 0x20AC},
        {"Western byte without a row", 0x8E, kCodeTypeShiftJIS, kWestern, false, 0x8E},
        {"Western Latin-1 byte", 0xE9, kCodeTypeShiftJIS, kWestern, false, 0xE9},
        {"Western double byte", 0x82A0, kCodeTypeShiftJIS, kWestern, false, 0x3042},
        {"Unicode stays", 0x20B9F, kCodeTypeUnicode, kSymbol, false, 0x20B9F},
        {"no such code type", 0x41, 4, kJapanese, false, 0},
        {"negative code type", 0x41, -1, kJapanese, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.m_bSymbolCmapEmpty = c.symbolCmapEmpty ? 1 : 0;
        EXPECT_EQ(doc.CodeToUnicode(c.code, c.codeType, c.fontKind), c.unicode);
    }
}

TEST(DocCodeConvert, ShiftJISAndJISOfCodesOfEveryType)
{
    CKanvelDoc doc;
    struct Case {
        const char* what;
        uint32_t code;
        int32_t codeType;
        int32_t fontKind;
        uint32_t sjis;
        uint32_t jis;
    };
    const Case cases[] = {
        {"hiragana", 0x3042, kCodeTypeUnicode, kJapanese, 0x82A0, 0x2422},
        {"font code is Unicode", 0x3042, kCodeTypeFont, kJapanese, 0x82A0, 0x2422},
        {"ASCII", 0x41, kCodeTypeUnicode, kJapanese, 0x41, 0x41},
        {"half-width katakana", 0xFF71, kCodeTypeUnicode, kJapanese, 0xB1, 0xB1},
        {"no Shift-JIS code", 0x20B9F, kCodeTypeUnicode, kJapanese, 0, 0},
        {"user-defined area", 0xE000, kCodeTypeUnicode, kJapanese, 0xF040, 0},
        {"symbol area", 0xF041, kCodeTypeUnicode, kSymbol, 0x41, 0x41},
        {"symbol font, outside its area", 0xFF01, kCodeTypeUnicode, kSymbol, 0x8149, 0x212A},
        {"Western euro", 0x20AC, kCodeTypeUnicode, kWestern, 0x80, 0x80},
        {"Western Latin-1", 0xE9, kCodeTypeUnicode, kWestern, 0xE9, 0xE9},
        {"Western kana", 0x3042, kCodeTypeUnicode, kWestern, 0x82A0, 0x2422},
        {"Shift-JIS stays", 0x82A0, kCodeTypeShiftJIS, kJapanese, 0x82A0, 0x2422},
        {"IBM extension", 0xFA40, kCodeTypeShiftJIS, kJapanese, 0xFA40, 0x7C71},   // as 0xEEEF
        {"Shift-JIS byte", 0xB1, kCodeTypeShiftJIS, kJapanese, 0xB1, 0xB1},
        {"JIS stays", 0x2422, kCodeTypeJIS, kJapanese, 0x82A0, 0x2422},
        {"JIS byte", 0x41, kCodeTypeJIS, kJapanese, 0x41, 0x41},
        {"JIS out of rows", 0x7F21, kCodeTypeJIS, kJapanese, 0, 0x7F21},
        {"no such code type", 0x3042, 5, kJapanese, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(doc.CodeToShiftJIS(c.code, c.codeType, c.fontKind), c.sjis);
        EXPECT_EQ(doc.CodeToJIS(c.code, c.codeType, c.fontKind), c.jis);
    }
}

// A symbol font's one-byte codes are U+F020..U+F0FF. Taking 0xF000 off every code
// from U+F020 up would turn the code points above that area into values that are no
// Shift-JIS or JIS code at all (U+FF21 into 0xEF21, whose trail byte 0x21 no lead byte
// takes; U+F100 into 0x100; U+20B9F into 0x11B9F), and would hide the real code of a
// character the font maps besides its symbols. Only the area is shifted; every other
// code point converts as in any other font.
TEST(DocCodeConvert, SymbolFontShiftsOnlyItsOwnArea)
{
    CKanvelDoc doc;
    struct Case {
        const char* what;
        uint32_t unicode;
        uint32_t sjis;
        uint32_t jis;
    };
    const Case cases[] = {
        {"first code of the area", 0xF020, 0x20, 0x20},
        {"last code of the area", 0xF0FF, 0xFF, 0xFF},
        {"just below the area", 0xF01F, 0, 0},
        {"just above the area: not 0x100", 0xF100, 0, 0},
        {"full-width A: not 0xEF21", 0xFF21, 0x8260, 0x2341},
        {"full-width exclamation: not 0xEF01", 0xFF01, 0x8149, 0x212A},
        {"hiragana", 0x3042, 0x82A0, 0x2422},
        {"beyond the plane: not 0x11B9F", 0x20B9F, 0, 0},
    };
    auto isShiftJISCode = [](uint32_t c) {
        if (c < 0x100)
            return true;
        const uint32_t lead = c >> 8, trail = c & 0xFF;
        return c <= 0xFFFF && ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && trail >= 0x40
               && trail <= 0xFC && trail != 0x7F;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int32_t codeType : {kCodeTypeUnicode, kCodeTypeFont}) {
            const uint32_t sjis = doc.CodeToShiftJIS(c.unicode, codeType, kSymbol);
            EXPECT_EQ(sjis, c.sjis);
            EXPECT_TRUE(isShiftJISCode(sjis)) << std::hex << sjis;
            EXPECT_EQ(doc.CodeToJIS(c.unicode, codeType, kSymbol), c.jis);
        }
    }
}

TEST(DocCodeConvert, WholeJISX0208RepertoireAndUserAreaRoundTrip)
{
    CKanvelDoc doc;
    // Rows 1-8 and 16-84 of JIS X 0208 (rows 9-15 and 85-94 hold no characters of the
    // standard; row 13 is the NEC extension).
    int characters = 0;
    for (uint32_t row = 0x21; row <= 0x74; ++row) {
        if (row >= 0x29 && row <= 0x2F)
            continue;
        for (uint32_t cell = 0x21; cell <= 0x7E; ++cell) {
            const uint32_t jis = row << 8 | cell;
            const uint32_t sjis = doc.CodeToShiftJIS(jis, kCodeTypeJIS, kJapanese);
            ASSERT_NE(sjis, 0u) << std::hex << jis;
            const uint32_t u = doc.CodeToUnicode(sjis, kCodeTypeShiftJIS, kJapanese);
            if (u == 0)
                continue;   // an empty cell
            ++characters;
            ASSERT_EQ(doc.CodeToUnicode(jis, kCodeTypeJIS, kJapanese), u) << std::hex << jis;
            ASSERT_EQ(doc.CodeToShiftJIS(u, kCodeTypeUnicode, kJapanese), sjis) << std::hex << u;
            ASSERT_EQ(doc.CodeToJIS(u, kCodeTypeUnicode, kJapanese), jis) << std::hex << u;
            ASSERT_EQ(doc.CodeToJIS(sjis, kCodeTypeShiftJIS, kJapanese), jis) << std::hex << sjis;
        }
    }
    EXPECT_EQ(characters, 6879);   // the characters of JIS X 0208:1997

    // The user-defined area: 10 lead bytes of 188 codes each, U+E000..U+E757 in order.
    uint32_t expected = 0xE000;
    for (uint32_t lead = 0xF0; lead <= 0xF9; ++lead) {
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const uint32_t sjis = lead << 8 | trail;
            const uint32_t u = doc.CodeToUnicode(sjis, kCodeTypeShiftJIS, kJapanese);
            ASSERT_EQ(u, expected) << std::hex << sjis;
            ASSERT_EQ(doc.CodeToShiftJIS(u, kCodeTypeUnicode, kJapanese), sjis) << std::hex << u;
            EXPECT_EQ(doc.CodeToJIS(u, kCodeTypeUnicode, kJapanese), 0u);   // no row and cell
            ++expected;
        }
    }
    EXPECT_EQ(expected, 0xE758u);
}
