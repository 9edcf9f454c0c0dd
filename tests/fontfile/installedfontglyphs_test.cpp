// The glyph indices of installed fonts: variation sequences through the cmap and
// vertical forms through GSUB 'vert', checked against fontTools on Debian's IPAex
// Gothic, and the comparison of two fonts' glyphs for a character.

#include "installedfontoracle.h"

#include "fontfile/installedfontglyphs.h"
#include "require.h"

#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using namespace installedfontoracle;

TEST(InstalledFontGlyphs, GlyphIndexWithSelectorAndVerticalForm)
{
    KV_REQUIRE(QFileInfo::exists(kIpaexGothic) && QFileInfo::exists(kPython));
    const QJsonObject expected = Oracle(kIpaexGothic, 0x3042);
    const auto face = KvFontFace::Open({kIpaexGothic, 0});
    ASSERT_TRUE(face);

    EXPECT_EQ(GetGlyphIndexDirectWrite(face.get(), 0x3042, 0), expected[QStringLiteral("glyph")].toInt());
    const QJsonArray nonDefault = expected[QStringLiteral("nonDefault")].toArray();
    ASSERT_EQ(nonDefault.size(), 3);
    EXPECT_EQ(GetGlyphIndexDirectWrite(face.get(), uint32_t(nonDefault[0].toInt()), uint32_t(nonDefault[1].toInt())),
              nonDefault[2].toInt());
    // A sequence listed only in a default range gives the character's ordinary glyph.
    const QJsonArray defaultSeq = expected[QStringLiteral("default")].toArray();
    ASSERT_EQ(defaultSeq.size(), 3);
    EXPECT_EQ(GetGlyphIndexDirectWrite(face.get(), uint32_t(defaultSeq[0].toInt()), uint32_t(defaultSeq[1].toInt())),
              defaultSeq[2].toInt());
    // A sequence the font does not list, and a character it lacks.
    EXPECT_EQ(GetGlyphIndexDirectWrite(face.get(), 0x41, 0xE0100), 0xFFFF);
    EXPECT_EQ(GetGlyphIndexDirectWrite(face.get(), 0x10FFFD, 0), 0xFFFF);
    EXPECT_EQ(GetGlyphIndexDirectWrite(nullptr, 0x41, 0), 0xFFFF);

    // The vertical form comes from the font's GSUB 'vert'.
    const QJsonArray vert = expected[QStringLiteral("vert")].toArray();
    ASSERT_EQ(vert.size(), 3);
    const uint32_t code = uint32_t(vert[0].toInt());
    EXPECT_EQ(GetGlyphIndexDirectWrite(face.get(), code, 0, false), vert[1].toInt());
    EXPECT_EQ(GetGlyphIndexDirectWrite(face.get(), code, 0, true), vert[2].toInt());
    // Without a vertical form the glyph stays.
    EXPECT_EQ(GetGlyphIndexDirectWrite(face.get(), 0x41, 0, true), GetGlyphIndexDirectWrite(face.get(), 0x41, 0));
}

TEST(InstalledFontGlyphs, FontsMapCharDifferently)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic) && QFileInfo::exists(kIpaexGothic));
    const auto ipa = KvFontFace::Open({kIpaGothic, 0});
    const auto ipaex = KvFontFace::Open({kIpaexGothic, 0});
    ASSERT_TRUE(ipa && ipaex);
    const bool differ = ipa->GlyphOfChar(0x3042) != ipaex->GlyphOfChar(0x3042);
    EXPECT_EQ(FontsMapCharDifferently(*ipa, *ipaex, u'\u3042'), differ);
    EXPECT_FALSE(FontsMapCharDifferently(*ipa, *ipa, u'\u3042'));
    EXPECT_FALSE(FontsMapCharDifferently(*ipa, *ipaex, u'\uE7FF'));   // neither maps it
    EXPECT_FALSE(FontsMapCharDifferently(*ipa, *ipaex, char16_t(0xD842)));   // half of a pair
}

} // namespace
