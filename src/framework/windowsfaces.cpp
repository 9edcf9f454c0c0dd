#include "framework/windowsfaces.h"

#include <QFont>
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
}
