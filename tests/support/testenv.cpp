/*
 * Gives the test process a throw-away home, a fixed set of fonts and the paths of the source and
 * build trees, mostly by setting environment variables that Qt and fontconfig read later.
 * IsolateHome comes first: it creates the temporary folder held in g_home, which
 * FontConfiguration, IsolateFonts and MakeTempDir use without checking for it. The variables must
 * be in place before the application object exists and before fontconfig loads its configuration.
 * RemoveHome ends it by deleting the folder with everything the tests wrote there.
 */
#include "testenv.h"

#include "require.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace testenv {
namespace {

// Owns the folder on disk: resetting or replacing the pointer deletes the whole tree. Null before
// IsolateHome and after RemoveHome.
std::unique_ptr<QTemporaryDir> g_home;

// Replaces a value already set (the last argument, 1). setenv copies the text, so the temporary
// byte array may go right after the call.
void SetEnv(const char* name, const QString& value)
{
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}

// The font packages of scripts/setup.sh, file by file.
constexpr const char* kTestFontFiles[] = {
    // fonts-ipafont-gothic, fonts-ipaexfont
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf",
    "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf",
    // fonts-noto-cjk
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc",
    // fonts-wqy-zenhei, fonts-arphic-uming
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/arphic/uming.ttc",
    // fonts-freefont-ttf
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansOblique.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansBoldOblique.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerifBold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerifItalic.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerifBoldItalic.ttf",
    "/usr/share/fonts/truetype/freefont/FreeMono.ttf",
    "/usr/share/fonts/truetype/freefont/FreeMonoBold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeMonoOblique.ttf",
    "/usr/share/fonts/truetype/freefont/FreeMonoBoldOblique.ttf",
};

// Where a requested face is missing, the families fontconfig falls back on: Japanese
// faces of the list above, the fixed-pitch one for fixed-pitch requests (the program
// asks for its Windows faces, which no Debian machine has).
constexpr const char* kTestFontAliases = R"(
  <alias binding="same"><family>sans-serif</family><prefer><family>IPAexGothic</family><family>Noto Sans CJK JP</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>IPAexMincho</family><family>Noto Serif CJK JP</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>IPAGothic</family><family>FreeMono</family></prefer></alias>
  <alias binding="same"><family>system-ui</family><prefer><family>IPAexGothic</family></prefer></alias>
)";

} // namespace

// The files of the table that this machine has, in the table's order; a missing package shortens
// the list and is no error here.
QStringList TestFontFiles()
{
    QStringList files;
    for (const char* file : kTestFontFiles) {
        if (QFileInfo::exists(QString::fromLatin1(file)))
            files << QString::fromLatin1(file);
    }
    return files;
}

// Works by exclusion: the reject rule drops every path with a dot in it, and the accept globs,
// which win over it in fontconfig, bring back the listed files. Files that are not installed may
// stay in the globs, since they match nothing.
QByteArray FontConfiguration(const QString& genericRules)
{
    QString accepted;
    for (const char* file : kTestFontFiles)
        accepted += QStringLiteral("      <glob>%1</glob>\n").arg(QString::fromLatin1(file));
    // Fonts a test installs for the user (the temporary install) live in its home.
    accepted += QStringLiteral("      <glob>%1/*</glob>\n").arg(g_home->path().toHtmlEscaped());
    // Both texts go in with one arg call, which fills %1 and %2 in a single pass, so a percent
    // sign inside a path is not taken for a placeholder.
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
               "  <dir>/usr/share/fonts</dir>\n  <dir prefix=\"xdg\">fonts</dir>\n"
               "  <cachedir>/var/cache/fontconfig</cachedir>\n  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
               "  <selectfont>\n    <acceptfont>\n%1    </acceptfont>\n"
               // Every other file; the folders (no dot in their names) stay, or
               // fontconfig would not look into them.
               "    <rejectfont><glob>*.*</glob></rejectfont>\n  </selectfont>\n%2"
               // Debian's defaults, fixed here so that the machine's own settings do not count.
               "  <match target=\"font\">\n"
               "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
               "    <edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>\n"
               "    <edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const></edit>\n"
               "    <edit name=\"rgba\" mode=\"assign\"><const>none</const></edit>\n"
               "    <edit name=\"lcdfilter\" mode=\"assign\"><const>lcddefault</const></edit>\n"
               "  </match>\n</fontconfig>\n")
        .arg(accepted, genericRules)
        .toUtf8();
}

// Aborts when the file cannot be written, as the tests would otherwise run with the machine's own
// fonts and measure different glyphs.
void IsolateFonts()
{
    const QByteArray conf = FontConfiguration(QString::fromLatin1(kTestFontAliases));
    const QString path = g_home->path() + QStringLiteral("/fonts.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(conf) < 0)
        std::abort();
    // Closing flushes QFile's buffer, so the file is complete before the variable names it.
    file.close();
    SetEnv("FONTCONFIG_FILE", path);
    ::unsetenv("FONTCONFIG_PATH");
}

void IsolateHome()
{
    // A second call makes the new folder first and then deletes the earlier one with its contents.
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kanvel-test-XXXXXX"));
    if (!g_home->isValid())
        std::abort();
    const QString home = g_home->path();
    // The runtime folder is then limited to its owner (0700), as the XDG rules demand of
    // XDG_RUNTIME_DIR.
    for (const char* sub : {"config", "data", "cache", "state", "runtime", "home"})
        QDir(home).mkpath(QString::fromLatin1(sub));
    ::chmod((home + QStringLiteral("/runtime")).toLocal8Bit().constData(), 0700);
    SetEnv("HOME", home + QStringLiteral("/home"));
    SetEnv("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    SetEnv("XDG_DATA_HOME", home + QStringLiteral("/data"));
    SetEnv("XDG_CACHE_HOME", home + QStringLiteral("/cache"));
    SetEnv("XDG_STATE_HOME", home + QStringLiteral("/state"));
    SetEnv("XDG_RUNTIME_DIR", home + QStringLiteral("/runtime"));
    // A platform chosen by the caller stays, so that a test can also run on a real or virtual
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        SetEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
}

// Empties the configuration folder between tests. It is removed whole and made again under the
// same path, so XDG_CONFIG_HOME stays right.
void ResetSettings()
{
    if (!g_home)
        return;
    QDir config(g_home->path() + QStringLiteral("/config"));
    config.removeRecursively();
    QDir().mkpath(config.path());
}

// The environment keeps naming the deleted folder; afterwards HomeDir gives an empty string and
// ResetSettings does nothing.
void RemoveHome()
{
    g_home.reset();
}

bool StrictRequirements()
{
    // Only the exact text "0" turns it off: "false" or "00" still counts as strict.
    const QByteArray strict = qgetenv("KANVEL_TESTS_STRICT");
    return !strict.isEmpty() && strict != "0";
}

// The folder HOME names, one level below the temporary root, beside the config and data folders.
QString HomeDir()
{
    return g_home ? g_home->path() + QStringLiteral("/home") : QString();
}

// Read anew at each call; a variable set to nothing counts as unset and gives the path compiled
// in.
QString SourceDir()
{
    const QString fromEnv = qEnvironmentVariable("KANVEL_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(KANVEL_SOURCE_DIR_DEFAULT) : fromEnv;
}

QString BinaryDir()
{
    const QString fromEnv = qEnvironmentVariable("KANVEL_BINARY_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(KANVEL_BINARY_DIR_DEFAULT) : fromEnv;
}

QString MakeTempDir(const QString& prefix)
{
    // One counter serves all prefixes, so names never repeat within a process: "a" then "b" give
    // tmp/a-1 and tmp/b-2. The folders go with the home, and callers need not delete them.
    static int counter = 0;
    const QString path = g_home->path() + QStringLiteral("/tmp/%1-%2").arg(prefix).arg(++counter);
    QDir().mkpath(path);
    return path;
}

} // namespace testenv
