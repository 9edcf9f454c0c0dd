#include "framework/windowsfaces.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

void SubstituteWindowsFaces()
{
    struct Face {
        const char16_t* windowsName;
        const char16_t* substitutes[3];
    };
    static constexpr Face kFaces[] = {
        {u"ＭＳ ゴシック", {u"IPAGothic", u"IPAexGothic", u"Noto Sans Mono CJK JP"}},
        {u"ＭＳ Ｐゴシック", {u"IPAPGothic", u"IPAexGothic", u"Noto Sans CJK JP"}},
        {u"MS UI Gothic", {u"IPAPGothic", u"IPAexGothic", u"Noto Sans CJK JP"}},
        {u"ＭＳ 明朝", {u"IPAMincho", u"IPAexMincho", u"Noto Serif CJK JP"}},
        {u"ＭＳ Ｐ明朝", {u"IPAPMincho", u"IPAexMincho", u"Noto Serif CJK JP"}},
    };
    for (const Face& face : kFaces) {
        const QString name = QString::fromUtf16(face.windowsName);
        if (!QFont::substitutes(name).isEmpty())
            continue;   // already registered
        QStringList substitutes;
        for (const char16_t* substitute : face.substitutes)
            substitutes << QString::fromUtf16(substitute);
        QFont::insertSubstitutions(name, substitutes);
    }

    // The desktop's interface font rarely has kana or kanji. For the captions'
    // Japanese, Qt would take the face the font configuration prefers for the
    // user's language, on many machines a Chinese collection with embedded bitmaps,
    // large to open at start and drawing the kanji in Chinese forms: the faces that
    // stand in for the Windows interface face come first.
    // The family the desktop names is often an alias ("Sans Serif"): the face it
    // resolves to stays the first, so that the captions' Latin letters do not change.
    // It is asked without font merging: a merging font of the family, made now, would
    // be kept with the configuration's fallbacks and serve every caption after.
    QFont interfaceFont = QGuiApplication::font();
    const QString interfaceFamily = interfaceFont.family();
    if (QFont::substitutes(interfaceFamily).isEmpty()) {
        interfaceFont.setStyleStrategy(QFont::NoFontMerging);
        QStringList substitutes{QFontInfo(interfaceFont).family()};
        substitutes << QFont::substitutes(QStringLiteral("MS UI Gothic"));
        QFont::insertSubstitutions(interfaceFamily, substitutes);
    }
}
