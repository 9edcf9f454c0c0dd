// The Windows faces the windows ask for resolve to the Japanese faces of their kind,
// not to whatever fontconfig prefers for an unknown name.

#include "framework/windowsfaces.h"

#include "require.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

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

namespace {

// The face that draws a character in the interface font.
QString InterfaceFaceDrawing(QChar character)
{
    QTextLayout layout(QString(character), QGuiApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.size() == 1 ? runs.front().rawFont().familyName() : QString();
}

} // namespace

TEST(WindowsFaces, CaptionsDrawTheirJapaneseInTheJapaneseInterfaceFace)
{
    SubstituteWindowsFaces();
    KV_REQUIRE(QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) << "IPAPGothic is not installed";
    QFont unmerged = QGuiApplication::font();
    unmerged.setStyleStrategy(QFont::NoFontMerging);
    const QString latinFace = QFontInfo(unmerged).family();
    // The test fonts' interface face has no kanji or kana: they come from another face.
    ASSERT_FALSE(QRawFont::fromFont(unmerged).supportsCharacter(QChar(0x5B57)));

    // Family names as the font configuration matched them, in any letter case.
    EXPECT_EQ(InterfaceFaceDrawing(u'A').toCaseFolded(), latinFace.toCaseFolded());
    EXPECT_EQ(InterfaceFaceDrawing(u'字').toCaseFolded(), QStringLiteral("ipapgothic"));
    EXPECT_EQ(InterfaceFaceDrawing(u'あ').toCaseFolded(), QStringLiteral("ipapgothic"));
}
