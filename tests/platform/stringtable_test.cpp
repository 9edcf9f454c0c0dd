/*
 * Checks that texts are looked up by number and that two arguments are put into a format.
 * KvFormatString takes its format from the table by id, while KvFormatText is given the format
 * itself, so its replacement rules can be tried here without depending on the table's contents.
 */
#include "platform/stringtable.h"

#include <gtest/gtest.h>

TEST(StringTable, LoadsTextsByIdWithEscapesUndone)
{
    EXPECT_EQ(KvLoadString(128), QStringLiteral("Kanvel"));
    EXPECT_EQ(KvLoadString(10001), QStringLiteral("ファイルが見つからない"));
    // "\n" in the table is a real line break in the text.
    EXPECT_EQ(KvLoadString(10016), QStringLiteral("ファイル%1のオープンに失敗しました。\n原因：%2"));
}

TEST(StringTable, MissingIdIsEmpty)
{
    EXPECT_TRUE(KvLoadString(0).isEmpty());
    EXPECT_TRUE(KvLoadString(-1).isEmpty());
    EXPECT_TRUE(KvLoadString(999999).isEmpty());
    // With no format to fill in, the arguments are dropped rather than returned.
    EXPECT_TRUE(KvFormatString(999999, QStringLiteral("a"), QStringLiteral("b")).isEmpty());
}

TEST(StringTable, FormatStringInsertsBothArguments)
{
    EXPECT_EQ(KvFormatString(10016, QStringLiteral("/tmp/a.ttf"), KvLoadString(10001)),
              QStringLiteral("ファイル/tmp/a.ttfのオープンに失敗しました。\n原因：ファイルが見つからない"));
}

TEST(StringTable, FormatTextReplacesInOnePass)
{
    struct Case { const char* what; QString format, arg1, arg2, expected; };
    // One pass means that text brought in by an argument is not searched again. In "%%1" the first
    // percent sign is kept and the "%1" after it is replaced, which gives "%a".
    const Case cases[] = {
        {"each occurrence", u"%1-%2-%1"_qs, u"a"_qs, u"b"_qs, u"a-b-a"_qs},
        {"%2 brought in by arg1 stays", u"[%1|%2]"_qs, u"x%2y"_qs, u"Z"_qs, u"[x%2y|Z]"_qs},
        {"%1 brought in by arg2 stays", u"%2"_qs, u"A"_qs, u"%1"_qs, u"%1"_qs},
        {"missing arg2 gives empty", u"%1/%2"_qs, u"a"_qs, QString(), u"a/"_qs},
        {"other percent forms kept", u"100% %3 %%1 %"_qs, u"a"_qs, u"b"_qs, u"100% %3 %a %"_qs},
        {"no placeholders", u"plain"_qs, u"a"_qs, u"b"_qs, u"plain"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KvFormatText(c.format, c.arg1, c.arg2), c.expected);
    }
}
