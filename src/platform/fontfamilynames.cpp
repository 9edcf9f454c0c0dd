/*
 * Looks a family name up in a fixed table and overwrites it in place with the Japanese form. The
 * comparison covers the whole string and is case-sensitive, so "yu gothic" stays as it is.
 */
#include "platform/fontfamilynames.h"

#include <QStringView>

void LocalizeFontFamilyName(QString& name)
{
    // Both strings are zero-terminated UTF-16; the table holds no lengths, so the conversions
    // below rely on the terminator.
    struct Row {
        const char16_t* english;
        const char16_t* japanese;
    };
    // A joined name such as "A & B" matches only as one complete string, so each order of its
    // parts needs a row of its own. The mapping cannot be reversed: "Yumin" and "Yu Mincho" both
    // become "游明朝".
    static constexpr Row kRows[] = {
        {u"MS Mincho & MS PMincho", u"ＭＳ 明朝 & ＭＳ Ｐ明朝"},
        {u"MS Gothic & MS PGothic & MS UI Gothic", u"ＭＳ ゴシック & ＭＳ Ｐゴシック & MS UI Gothic"},
        {u"Meiryo & Meiryo Italic & Meiryo UI & Meiryo UI Italic",
         u"メイリオ & メイリオ イタリック & Meiryo UI & Meiryo UI Italic"},
        {u"Meiryo Bold & Meiryo Bold Italic & Meiryo UI Bold & Meiryo UI Bold Italic",
         u"メイリオ ボールド& メイリオ ボールド イタリック & Meiryo UI Bold & Meiryo UI Bold Italic"},
        {u"Yumin", u"游明朝"},
        {u"Yumin Demibold", u"游明朝 Demibold"},
        {u"Yumin Light", u"游明朝 Light"},
        {u"Yu Gothic Bold", u"游ゴシック Bold"},
        {u"Yu Gothic Light", u"游ゴシック Light"},
        {u"Yu Gothic", u"游ゴシック"},
        {u"Arphic Gyokailenmentai Heavy JIS", u"AR行楷連綿体H"},
        {u"Arphic Gyokailenmentai Light JIS", u"AR行楷連綿体L"},
        {u"Yu Mincho", u"游明朝"},
        {u"Yu Mincho Demibold", u"游明朝 Demibold"},
        {u"Yu Mincho Light", u"游明朝 Light"},
        {u"Yu Gothic Bold & Yu Gothic UI Semibold & Yu Gothic UI Bold",
         u"游ゴシック Bold & Yu Gothic UI Semibold & Yu Gothic UI Bold"},
        {u"Yu Gothic Light & Yu Gothic UI Light", u"游ゴシック Light & Yu Gothic UI Light"},
        {u"Yu Gothic Medium & Yu Gothic UI Regular", u"游ゴシック Medium & Yu Gothic UI Regular"},
        {u"Yu Gothic Regular & Yu Gothic UI Semilight", u"游ゴシック Regular & Yu Gothic UI Semilight"},
        {u"MS Gothic & MS UI Gothic & MS PGothic", u"ＭＳ ゴシック & MS UI Gothic & ＭＳ Ｐゴシック"},
        {u"Yu Mincho Regular", u"游明朝 Regular"},
        {u"Yu Gothic Bold & Yu Gothic UI Bold & Yu Gothic UI Semibold",
         u"游ゴシック Bold & Yu Gothic UI Bold & Yu Gothic UI Semibold"},
        {u"UD Digi Kyokasho N-B & UD Digi Kyokasho NP-B & UD Digi Kyokasho NK-B",
         u"UD デジタル 教科書体 N-B & UD デジタル 教科書体 NP-B & UD デジタル 教科書体 NK-B"},
        {u"UD Digi Kyokasho N-R & UD Digi Kyokasho NP-R & UD Digi Kyokasho NK-R",
         u"UD デジタル 教科書体 N-R & UD デジタル 教科書体 NP-R & UD デジタル 教科書体 NK-R"},
    };
    for (const Row& row : kRows) {
        if (name == QStringView(row.english)) {
            // Leaving at the first hit keeps the new name from being compared with later rows.
            name = QString::fromUtf16(row.japanese);
            return;
        }
    }
}
