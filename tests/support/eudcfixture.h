#pragma once
// What the gaiji-link tests share: small fonts made by tests/platform/eudc_fonts.py,
// a font configuration that takes the program's fragment in (so fc-match and
// fc-cache, run as children, see the links), the generic families as a desktop has
// them, what fontconfig's library answers under a configuration, and the links
// section emptied.

#include "platform/eudclinks.h"
#include "platform/fontconfigptr.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace eudcfixture {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

// Makes a font with eudc_fonts.py ("gaiji" / "cff" / "ttc", then the families);
// the path, or empty with a test failure.
inline QString MakeFont(const QString& kind, const QString& fileName, const QStringList& families)
{
    const QString path = testenv::MakeTempDir(QStringLiteral("eudc")) + u'/' + fileName;
    QProcess p;
    p.start(kPython, QStringList{testenv::SourceDir() + QStringLiteral("/tests/platform/eudc_fonts.py"), kind, path}
                         + families);
    if (!p.waitForFinished(60000) || p.exitCode() != 0 || !QFileInfo::exists(path)) {
        ADD_FAILURE() << "eudc_fonts.py failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

// A program's standard output (exit code 0 expected); empty with a failure otherwise.
inline QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The generic families as a desktop's stock configuration has them, unlike the
// tests' own, around the user's configuration (where the program's fragment is):
// before it, a request that names no generic family gets "sans-serif" after its
// families; after it, each generic name adds its faces weakly (fontconfig's default
// binding), Latin faces first, and the Chinese collection, which has glyphs at
// private-use codes, follows serif and monospace as its package adds it.
inline constexpr const char* kDesktopRulesBeforeUser = R"(
  <match target="pattern">
    <test qual="all" name="family" compare="not_eq"><string>sans-serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>monospace</string></test>
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
  </match>
)";
inline constexpr const char* kDesktopRulesAfterUser = R"(
  <alias><family>sans-serif</family><prefer><family>FreeSans</family><family>IPAexGothic</family><family>WenQuanYi Zen Hei</family></prefer></alias>
  <alias><family>serif</family><prefer><family>FreeSerif</family><family>IPAexMincho</family></prefer><accept><family>AR PL UMing HK</family></accept></alias>
  <alias><family>monospace</family><prefer><family>FreeMono</family><family>IPAGothic</family></prefer><accept><family>AR PL UMing HK</family></accept></alias>
)";

// The generic names programs ask fontconfig for ("Sans" is none: the desktop's rules
// make it one).
inline QStringList GenericFamilies()
{
    return {QStringLiteral("sans-serif"), QStringLiteral("serif"), QStringLiteral("monospace"), QStringLiteral("Sans"),
            QStringLiteral("system-ui")};
}

// Points FONTCONFIG_FILE (for the children this process starts) at a configuration
// that takes in the program's fragment (this process's, or the one named): after the
// tests' own configuration, or where a desktop's reads the user's files, with the
// tests' fonts and the desktop's generic families (see above). Puts the old one back.
class FragmentConfiguration {
public:
    enum class Generic { Tests, Desktop };
    explicit FragmentConfiguration(Generic generic = Generic::Tests, const QString& fragment = EudcFragmentPath())
    {
        m_previous = qgetenv("FONTCONFIG_FILE");
        m_path = testenv::MakeTempDir(QStringLiteral("fcconf")) + QStringLiteral("/fonts.conf");
        const QString include = QStringLiteral("  <include ignore_missing=\"yes\">%1</include>\n").arg(fragment.toHtmlEscaped());
        const QByteArray text =
            generic == Generic::Desktop
                ? testenv::FontConfiguration(QString::fromUtf8(kDesktopRulesBeforeUser) + include
                                             + QString::fromUtf8(kDesktopRulesAfterUser))
                : QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                 "<fontconfig>\n  <include>%1</include>\n%2</fontconfig>\n")
                      .arg(QString::fromLocal8Bit(m_previous).toHtmlEscaped(), include)
                      .toUtf8();
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush()) {
            ADD_FAILURE() << "cannot write " << m_path.toStdString();
            return;
        }
        qputenv("FONTCONFIG_FILE", QFile::encodeName(m_path));
    }
    ~FragmentConfiguration() { qputenv("FONTCONFIG_FILE", m_previous); }
    // The configuration file.
    QString Path() const { return m_path; }

private:
    QByteArray m_previous;
    QString m_path;
};

// What fontconfig's library answers under a configuration file, read now, as a
// program started now sees it (a configuration object of its own: the process's
// stays as it was). Requests name one family and one language, as fc-match
// "FAMILY:lang=LANGUAGE" does.
class FontAnswers {
public:
    explicit FontAnswers(const QString& configFile) : m_config(FcConfigCreate())
    {
        const QByteArray file = QFile::encodeName(configFile);
        if (m_config == nullptr || !FcConfigParseAndLoad(m_config, Bytes(file), FcTrue) || !FcConfigBuildFonts(m_config))
            ADD_FAILURE() << "fontconfig cannot load " << configFile.toStdString();
    }
    ~FontAnswers()
    {
        if (m_config != nullptr)
            FcConfigDestroy(m_config);
    }
    FontAnswers(const FontAnswers&) = delete;
    FontAnswers& operator=(const FontAnswers&) = delete;

    // Every family name of the fonts shown that cover the language (all fonts when
    // it is empty), each once.
    QStringList Families(const QString& language = {}) const
    {
        FcPatternPtr pattern(FcPatternCreate());
        const QByteArray lang = language.toUtf8();
        if (!language.isEmpty())
            FcPatternAddString(pattern.get(), FC_LANG, Bytes(lang));
        FcObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, nullptr));
        FcFontSetPtr fonts(FcFontList(m_config, pattern.get(), objects.get()));
        QStringList families;
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
                const QString family = QString::fromUtf8(reinterpret_cast<const char*>(name));
                if (!families.contains(family))
                    families << family;
            }
        }
        return families;
    }
    // The best match: its first family, file and face index.
    QString Best(const QString& family, const QString& language) const
    {
        FcResult result = FcResultNoMatch;
        FcPatternPtr best(FcFontMatch(m_config, Request(family, language).get(), &result));
        return best ? Describe(best.get()) : QStringLiteral("(none)");
    }
    // The family of the first font of the fallback list (fc-match -s) with a glyph
    // for the code.
    QString FirstWith(const QString& family, const QString& language, char32_t code) const
    {
        FcResult result = FcResultNoMatch;
        FcFontSetPtr sorted(FcFontSort(m_config, Request(family, language).get(), FcTrue, nullptr, &result));
        for (int i = 0; sorted && i < sorted->nfont; ++i) {
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch
                && FcCharSetHasChar(charset, code))
                return FirstFamily(sorted->fonts[i]);
        }
        return QStringLiteral("(none)");
    }

private:
    static const FcChar8* Bytes(const QByteArray& text) { return reinterpret_cast<const FcChar8*>(text.constData()); }
    FcPatternPtr Request(const QString& family, const QString& language) const
    {
        FcPatternPtr pattern(FcPatternCreate());
        const QByteArray name = family.toUtf8();
        const QByteArray lang = language.toUtf8();
        FcPatternAddString(pattern.get(), FC_FAMILY, Bytes(name));
        FcPatternAddString(pattern.get(), FC_LANG, Bytes(lang));
        FcConfigSubstitute(m_config, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        return pattern;
    }
    static QString StringOf(FcPattern* font, const char* object)
    {
        FcChar8* text = nullptr;
        return FcPatternGetString(font, object, 0, &text) == FcResultMatch
                   ? QString::fromUtf8(reinterpret_cast<const char*>(text))
                   : QString();
    }
    static QString FirstFamily(FcPattern* font) { return StringOf(font, FC_FAMILY); }
    static QString Describe(FcPattern* font)
    {
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        return QStringLiteral("%1 (%2 #%3)").arg(FirstFamily(font), StringOf(font, FC_FILE)).arg(index);
    }

    FcConfig* m_config;
};

// Empties the links and the fragment before and after each test.
class EudcLinksTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        // A refresh still running would scan the folder as it goes.
        WaitForEudcCacheRefresh();
        RegDeleteSection(kEudcLinkSection);
        QFile::remove(EudcFragmentPath());
        QDir(EudcLinkFolder()).removeRecursively();
    }
};

} // namespace eudcfixture
