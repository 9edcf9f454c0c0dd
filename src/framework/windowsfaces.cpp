#include "framework/windowsfaces.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QString>
#include <QStringList>

namespace {

// The installed faces of each Windows name, best first, found once the substitutes
// are registered.
QHash<QString, QStringList>& InstalledFacesOfWindowsNames()
{
    static QHash<QString, QStringList> faces;
    return faces;
}

} // namespace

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

    // Only the installed faces are named: for a family it has no font of, Qt asks the
    // font configuration for that family's fallbacks before it tries the next face.
    const QStringList installed = QFontDatabase::families();
    const auto installedOf = [&installed](const QStringList& names) {
        QStringList faces;
        for (const QString& name : names) {
            if (installed.contains(name, Qt::CaseInsensitive) && !faces.contains(name, Qt::CaseInsensitive))
                faces << name;
        }
        return faces;
    };
    QHash<QString, QStringList>& facesOf = InstalledFacesOfWindowsNames();
    for (const Face& face : kFaces) {
        const QString name = QString::fromUtf16(face.windowsName);
        facesOf.insert(name, installedOf(QFont::substitutes(name)));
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
    // A font that names several faces is the one made here, by an earlier call.
    QFont interfaceFont = QGuiApplication::font();
    const QString interfaceFamily = interfaceFont.family();
    if (QFont::substitutes(interfaceFamily).isEmpty() && interfaceFont.families().size() <= 1) {
        interfaceFont.setStyleStrategy(QFont::NoFontMerging);
        QStringList substitutes{QFontInfo(interfaceFont).family()};
        substitutes << QFont::substitutes(QStringLiteral("MS UI Gothic"));
        QFont::insertSubstitutions(interfaceFamily, substitutes);
        // The interface font itself names those faces, as a Windows face's font does
        // (see WindowsFaceFont); all else of it (size, weight) stays the desktop's.
        QFont named = QGuiApplication::font();
        named.setFamilies(installedOf(substitutes));
        QGuiApplication::setFont(named);
    }
}

QFont WindowsFaceFont(const QString& windowsName)
{
    QFont font(windowsName);
    const QStringList faces = InstalledFacesOfWindowsNames().value(windowsName);
    if (!faces.isEmpty())
        font.setFamilies(faces);
    return font;
}
