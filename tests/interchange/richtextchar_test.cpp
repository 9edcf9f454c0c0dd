// The character rich text names: the first font of the font table and the first
// character after "\f0", with the refusals of text of any other shape.

#include "interchange/richtextchar.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The face goes in front of the ";" that ends a font entry, and the body follows the blank that
// ends "\fs20", so its first byte is where the character is looked for. The closing brace is the
// last byte of the result, which the padding test below relies on.
QByteArray Rtf(const QByteArray& face, const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fnil\\fcharset128 " + face + ";}}\\f0\\fs20 " + body + "}";
}

} // namespace

TEST(RichTextChar, ReadsTheFontAndTheFirstCharacter)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        KvRichTextChar want;
    };
    // "ＭＳ 明朝"-style names come as code page 932 bytes: IPA明朝 is "IPA" + 96BE 92A9.
    const QByteArray ipaMincho = "IPA\\'96\\'be\\'92\\'a9";
    const std::vector<Case> cases{
        {"a plain letter", Rtf("Arial", "A"), {128, QStringLiteral("Arial"), 'A', false}},
        {"a Shift-JIS pair", Rtf(ipaMincho, "\\'88\\'9f"), {128, QStringLiteral("IPA明朝"), 0x889F, false}},
        {"a Unicode escape", Rtf("Arial", "\\u12354?"), {128, QStringLiteral("Arial"), 0x3042, true}},
        {"a surrogate pair", Rtf("Arial", "\\u-10176?\\u-9205?"), {128, QStringLiteral("Arial"), 0x2000B, true}},
        {"a lone high surrogate", Rtf("Arial", "\\u-10176?x"), {128, QStringLiteral("Arial"), 0xD840, true}},
        {"a lead byte without a trail byte", Rtf("Arial", "\\'88"), {128, QStringLiteral("Arial"), 0x88, false}},
    };
    for (const Case& c : cases) {
        const std::optional<KvRichTextChar> got = ParseRichTextChar(c.rtf);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->charSet, c.want.charSet) << c.name;
        EXPECT_EQ(got->faceName, c.want.faceName) << c.name;
        EXPECT_EQ(got->code, c.want.code) << c.name;
        EXPECT_EQ(got->unicode, c.want.unicode) << c.name;
    }
}

TEST(RichTextChar, FaceNamesAreCutTo31UnitsAndLongTextIsRefused)
{
    // Exactly 31 characters come back whole, and 60 come back as their first 31, so a long name
    // shortens the result but does not refuse the text.
    const QByteArray name31(31, 'F');
    const std::optional<KvRichTextChar> fits = ParseRichTextChar(Rtf(name31, "A"));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->faceName, QString(name31));
    const std::optional<KvRichTextChar> cut = ParseRichTextChar(Rtf(QByteArray(60, 'G'), "A"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->faceName, QString(31, 'G'));

    // 511 characters are read; 512 are not.
    QByteArray padded = Rtf("Arial", "A");
    // The blanks go in behind the "A" and before the closing brace, so the character and the shape
    // stay the same and the length alone decides the result.
    padded.insert(padded.size() - 1, QByteArray(511 - padded.size(), ' '));
    ASSERT_EQ(padded.size(), 511);
    EXPECT_TRUE(ParseRichTextChar(padded));
    padded.insert(padded.size() - 1, ' ');
    EXPECT_FALSE(ParseRichTextChar(padded));
    // A zero byte ends the text, however long the block.
    EXPECT_TRUE(ParseRichTextChar(Rtf("Arial", "A") + QByteArray(1, '\0') + QByteArray(2000, 'x')));
}

TEST(RichTextChar, TextOfAnotherShapeIsRefused)
{
    // Rows broken off early matter as much as malformed ones: "\f0 AB" already holds a character,
    // yet it is refused because no brace closes the text.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"empty", QByteArray()},
        {"no character set", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 A}"},
        {"no space after the character set", "{\\rtf1{\\fonttbl{\\f0\\fcharset0"},
        {"no semicolon after the face", "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial}}\\f0 A}"},
        {"no \\f0 after the table", "{\\rtf1{\\fonttbl{\\f1\\fcharset0 Arial;}}\\f1 A}"},
        {"the text ends in the control words", "{\\rtf1{\\fonttbl{\\fcharset0 Arial;}}\\f0\\fs20"},
        {"the text ends before its close", "{\\rtf1{\\fonttbl{\\fcharset0 Arial;}}\\f0 AB"},
        {"an empty character", "{\\rtf1{\\fonttbl{\\fcharset0 Arial;}}\\f0 }"},
        {"a control word where the text begins", Rtf("Arial", "\\lang1041 B")},
    };
    for (const auto& [name, rtf] : cases)
        EXPECT_FALSE(ParseRichTextChar(rtf)) << name;
}
