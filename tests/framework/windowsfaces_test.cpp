// The Windows faces the windows ask for resolve to the Japanese faces of their kind,
// not to whatever fontconfig prefers for an unknown name.

#include "framework/windowsfaces.h"

#include "require.h"

#include <QFont>
#include <QFontInfo>
#include <QFontDatabase>

#include <gtest/gtest.h>

TEST(WindowsFaces, EachWindowsNameResolvesToTheJapaneseFaceOfItsKind)
{
    SubstituteWindowsFaces();
    SubstituteWindowsFaces();   // a second call changes nothing
    struct Case {
        const char16_t* windowsName;
        const char* expected;   // the first substitute the test fonts have
    };
    const Case cases[] = {
        {u"ＭＳ ゴシック", "IPAGothic"},
        {u"ＭＳ Ｐゴシック", "IPAPGothic"},
        {u"MS UI Gothic", "IPAPGothic"},
        {u"ＭＳ 明朝", "IPAexMincho"},   // IPAMincho is not among the test fonts
        {u"ＭＳ Ｐ明朝", "IPAexMincho"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.windowsName);
        SCOPED_TRACE(name.toStdString());
        KV_REQUIRE(QFontDatabase::hasFamily(QString::fromLatin1(c.expected))) << c.expected << " is not installed";
        EXPECT_EQ(QFont::substitutes(name).size(), 3);
        EXPECT_EQ(QFontInfo(QFont(name)).family(), QString::fromLatin1(c.expected));
    }
}
