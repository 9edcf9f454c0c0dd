// The Japanese forms of the desktop's English family names.

#include "platform/fontfamilynames.h"

#include <gtest/gtest.h>

// Passes English family names through LocalizeFontFamilyName, which changes its argument in place,
// and compares the results, including names it has to leave alone.
TEST(FontFamilyNames, AreLocalized)
{
    struct Case {
        const char16_t* name;
        const char16_t* result;
    };
    // Bold stays Latin after Yu Gothic but is translated after Meiryo, and the Meiryo UI names
    // remain as they are, so a name cannot be translated word by word.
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
