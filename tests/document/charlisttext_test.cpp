// The character-list text file, from documents filled field by field.

#include "document/charlisttext.h"
#include "document/kanveldoc.h"

#include "glyphlookupfixture.h"

#include <QString>

#include <gtest/gtest.h>

using namespace lookupfixture;

namespace {

// 'A' 'B', a surrogate code point the font maps anyway, あ, and two characters of
// plane 2 through format 12 (one of them in a group claiming codes past U+10FFFF).
void FillFont(CKanvelDoc& doc)
{
    SetGlyphCount(doc, 10);
    UseFormat4(doc, Format4({{0x41, 0x42, uint16_t(1 - 0x41), {}},
                             {0xD800, 0xD800, uint16_t(3 - 0xD800), {}},
                             {0x3042, 0x3042, uint16_t(4 - 0x3042), {}}}));
    UseFormat12(doc, {{0x41, 0x42, 1}, {0xD800, 0xD800, 3}, {0x3042, 0x3042, 4}, {0x20000, 0x20000, 5},
                      {0x10FFFF, 0xFFFFFFFF, 6}});
}

QString AsUtf16(const std::vector<uint8_t>& bytes)
{
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    QString text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(bytes[i] | (bytes[i + 1] << 8))));
    return text;
}

}   // namespace

TEST(CharListText, UnicodeOrderIsValidUtf16WithSupplementaryCharactersAsPairs)
{
    CKanvelDoc doc;
    FillFont(doc);
    const QString text = AsUtf16(BuildCharListText(doc, {3, false, false}));
    // The mapped surrogate is left out: alone it is no character.
    EXPECT_EQ(text, QStringLiteral("AB") + QChar(0x3042) + QString::fromUcs4(U"\U00020000\U0010FFFF"));
    EXPECT_TRUE(text.isValidUtf16());
}

TEST(CharListText, ShiftJisOrderWritesOneOrTwoBytesHighFirst)
{
    CKanvelDoc doc;
    FillFont(doc);
    // U+3042 is Shift-JIS 82A0; A and B are single bytes.
    EXPECT_EQ(BuildCharListText(doc, {1, false, true}), (std::vector<uint8_t>{0x41, 0x42, 0x82, 0xA0}));
}

TEST(CharListText, OnlyGlyphsWithOutlinesWhenAsked)
{
    CKanvelDoc doc;
    FillFont(doc);
    // Glyph 2 (B) has no outline data: its loca entry equals the next one.
    doc.m_loca.offsets[3] = doc.m_loca.offsets[2];
    const QString text = AsUtf16(BuildCharListText(doc, {3, true, false}));
    EXPECT_FALSE(text.contains(QLatin1Char('B')));
    EXPECT_TRUE(text.contains(QLatin1Char('A')));
}
