// The menu items that start an outside program (the character map, the manual's
// viewer in the desktop's browser): they start it without a shell, and a desktop that
// lacks it is told so instead of nothing happening. The programs are stand-in scripts
// on a PATH of the test's own.

#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "shell/helpviewer.h"
#include "shell/mainframe.h"

#include "fifoprobe.h"
#include "scopedenvironment.h"
#include "shellfixture.h"
#include "testenv.h"
#include "testfiles.h"
#include "waitallowance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

using shelltest::ScopedEnvironment;

// A script on the given folder that writes its arguments, one a line, to
// "<name>.args" beside it and ends with the exit code.
void InstallStandIn(const QString& folder, const QString& name, int exitCode)
{
    const QString script = folder + u'/' + name;
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nPATH=/usr/bin:/bin\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + script.toUtf8() + ".part\"\nmv \""
            + script.toUtf8() + ".part\" \"" + script.toUtf8() + ".args\"\nexit " + QByteArray::number(exitCode)
            + "\n");
    f.close();
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
}

QStringList ArgumentsOf(const QString& folder, const QString& name)
{
    QFile f(folder + u'/' + name + QStringLiteral(".args"));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("(not run)")};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > testenv::Allowing(20000))
            return false;
        QTest::qWait(20);
    }
    return true;
}

const QString kNoCharMap = QStringLiteral("文字コード表を起動できません。\n文字コード表のプログラム"
                                          "（gucharmap、gnome-characters、kcharselect のいずれか）がインストールされていません。");

}   // namespace

TEST(OutsidePrograms, TheCharacterMapStartsOrItsAbsenceIsReported)
{
    shelltest::Shell s;
    const QString bin = testenv::MakeTempDir(QStringLiteral("bin"));
    ScopedEnvironment path{{"PATH", bin}};

    ASSERT_TRUE(CommandRouter().Update(kvcmd::kRunCharMap).IsEnabled());
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kRunCharMap));
    EXPECT_EQ(s.host.Texts(), QStringList{kNoCharMap});

    // The second of the known programs, when it is the one installed.
    s.host.m_messages.clear();
    InstallStandIn(bin, QStringLiteral("gnome-characters"), 0);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kRunCharMap));
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(bin + QStringLiteral("/gnome-characters.args")); }));
    EXPECT_TRUE(s.host.Texts().isEmpty());
}

namespace {

// A desktop file of an application in the data folder's applications.
void InstallApplication(const QString& dataDir, const QString& id, const QByteArray& exec, bool terminal = false)
{
    QDir().mkpath(dataDir + QStringLiteral("/applications"));
    QFile f(dataDir + QStringLiteral("/applications/") + id);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec + "\nTerminal="
            + (terminal ? "true" : "false") + "\n");
}

} // namespace

// The manual's viewer is the desktop's application for its kind of file (the user's
// choice before the installed applications' cache), else the one for web pages, else
// the system's browser; applications meant for a terminal are passed over.
TEST(OutsidePrograms, TheManualsViewerIsTheDesktopsApplicationForIt)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("desktop"));
    const QString bin = root + QStringLiteral("/bin"), config = root + QStringLiteral("/config"),
                  data = root + QStringLiteral("/data"), system = root + QStringLiteral("/system");
    for (const QString& dir : {bin, config, data, system})
        ASSERT_TRUE(QDir().mkpath(dir));
    ScopedEnvironment env{{"PATH", bin}, {"XDG_CONFIG_HOME", config}, {"XDG_CONFIG_DIRS", config}, {"XDG_DATA_HOME", data},
                          {"XDG_DATA_DIRS", system}};
    const QString manual = root + QStringLiteral("/manual.md"), page = root + QStringLiteral("/index.html");
    const QString manualUrl = QUrl::fromLocalFile(manual).toString();
    const QString pageUrl = QUrl::fromLocalFile(page).toString() + QStringLiteral("#hid-10084");
    for (const char* name : {"editor", "browser", "x-www-browser", "pager"})
        InstallStandIn(bin, QString::fromLatin1(name), 0);
    const auto viewer = [](const QString& file, const QString& url) {
        const KvHelpViewer v = FindHelpViewer(file, url);
        return QStringList{QFileInfo(v.program).fileName()} + v.arguments;
    };

    // Nothing on the desktop: none.
    QFile::remove(bin + QStringLiteral("/x-www-browser"));
    EXPECT_TRUE(FindHelpViewer(page, pageUrl).program.isEmpty());
    // The system's browser.
    InstallStandIn(bin, QStringLiteral("x-www-browser"), 0);
    EXPECT_EQ(viewer(page, pageUrl), (QStringList{QStringLiteral("x-www-browser"), pageUrl}));
    // The installed applications' browser, which takes the page's address with its
    // anchor, shows the text manual too when nothing is there for text.
    InstallApplication(system, QStringLiteral("browser.desktop"), "browser --new-window %U");
    InstallApplication(system, QStringLiteral("pager.desktop"), "pager %f", true);
    ASSERT_TRUE(testfiles::WriteFile(
        system + QStringLiteral("/applications/mimeinfo.cache"),
        "[MIME Cache]\ntext/html=browser.desktop;\ntext/plain=pager.desktop;\ntext/markdown=pager.desktop;\n"));
    EXPECT_EQ(viewer(page, pageUrl), (QStringList{QStringLiteral("browser"), QStringLiteral("--new-window"), pageUrl}));
    EXPECT_EQ(viewer(manual, manualUrl), (QStringList{QStringLiteral("browser"), QStringLiteral("--new-window"), manualUrl}));
    // The user's own choice comes first; a program the desktop file names that is not
    // installed is passed over.
    InstallApplication(data, QStringLiteral("editor.desktop"), "editor --read-only %f");
    InstallApplication(data, QStringLiteral("gone.desktop"), "not-installed %f");
    ASSERT_TRUE(testfiles::WriteFile(config + QStringLiteral("/mimeapps.list"),
                                     "[Default Applications]\ntext/markdown=gone.desktop;editor.desktop;\n"));
    EXPECT_EQ(viewer(manual, manualUrl), (QStringList{QStringLiteral("editor"), QStringLiteral("--read-only"), manual}));
    EXPECT_EQ(viewer(page, pageUrl), (QStringList{QStringLiteral("browser"), QStringLiteral("--new-window"), pageUrl}));
}

// The desktop's lists are read only as small regular files: a named pipe in the place
// of the user's choices is passed over at once instead of holding Help up, and a cache
// larger than any desktop's is passed over before it is read.
TEST(OutsidePrograms, TheManualsViewerPassesOverListsThatAreNoSmallFiles)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("desktoplists"));
    const QString bin = root + QStringLiteral("/bin"), config = root + QStringLiteral("/config"),
                  system = root + QStringLiteral("/system");
    for (const QString& dir : {bin, config, system + QStringLiteral("/applications")})
        ASSERT_TRUE(QDir().mkpath(dir));
    ScopedEnvironment env{{"PATH", bin}, {"XDG_CONFIG_HOME", config}, {"XDG_CONFIG_DIRS", config},
                          {"XDG_DATA_HOME", system}, {"XDG_DATA_DIRS", system}};
    for (const char* name : {"browser", "x-www-browser"})
        InstallStandIn(bin, QString::fromLatin1(name), 0);
    InstallApplication(system, QStringLiteral("browser.desktop"), "browser %U");
    const QString page = root + QStringLiteral("/index.html");
    const QString pipe = config + QStringLiteral("/mimeapps.list");
    ASSERT_TRUE(fifoprobe::MakeFifo(pipe));
    const QByteArray cache("[MIME Cache]\ntext/html=browser.desktop;\n");
    const QString cachePath = system + QStringLiteral("/applications/mimeinfo.cache");
    const auto viewer = [&] {
        QString program;
        EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(
            pipe, [&] { program = QFileInfo(FindHelpViewer(page, page).program).fileName(); }));
        return program;
    };
    ASSERT_TRUE(testfiles::WriteFile(cachePath, cache));
    EXPECT_EQ(viewer(), QStringLiteral("browser"));
    testfiles::WriteSparseFile(cachePath, cache, (qint64(16) << 20) + 1);
    EXPECT_EQ(viewer(), QStringLiteral("x-www-browser"));
}

// The help window's ブラウザで開く starts the desktop's viewer at once, on its own: not
// a child of the program, which neither waits for it nor ends it.
TEST(OutsidePrograms, TheManualsViewerStartsAtOnceAndDetached)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("desktop"));
    const QString bin = root + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    ScopedEnvironment env{{"PATH", bin}, {"XDG_CONFIG_HOME", root}, {"XDG_CONFIG_DIRS", root}, {"XDG_DATA_HOME", root},
                          {"XDG_DATA_DIRS", root}};
    // The manual built beside the program.
    const QString program = root + QStringLiteral("/build");
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/help")));
    ASSERT_TRUE(testfiles::WriteFile(program + QStringLiteral("/help/index.html"), "<html></html>"));
    const QString manual = FindHelpFile(program);
    ASSERT_EQ(manual, QFileInfo(program + QStringLiteral("/help/index.html")).canonicalFilePath());
    const QUrl page = HelpUrl(manual, 0x10084);
    // Nothing to show it with: said at once.
    EXPECT_EQ(StartHelpViewer(page), QStringLiteral("ヘルプを表示するプログラム（ウェブブラウザ）がありません。"));
    EXPECT_EQ(StartHelpViewer(QUrl::fromLocalFile(root + QStringLiteral("/gone.html"))),
              QStringLiteral("ヘルプのファイルがインストールされていません。"));

    // The browser writes its parent process with its arguments, once the test lets it
    // go on (or after two minutes of its own): while it waits, a viewer that waited for
    // it would not have returned.
    const QString browser = bin + QStringLiteral("/x-www-browser");
    {
        QFile f(browser);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nPATH=/usr/bin:/bin\nn=0\nwhile [ ! -e \"" + browser.toUtf8()
                + ".go\" ] && [ $n -lt 2400 ]; do sleep 0.05; n=$((n + 1)); done\n"
                  "{ echo \"$PPID\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" + browser.toUtf8()
                + ".part\"\nmv \"" + browser.toUtf8() + ".part\" \"" + browser.toUtf8() + ".args\"\n");
    }
    QFile::setPermissions(browser, QFile::permissions(browser) | QFileDevice::ExeOwner);

    EXPECT_EQ(StartHelpViewer(page), QString());
    EXPECT_FALSE(QFileInfo::exists(browser + QStringLiteral(".args"))) << "the viewer waited for the browser";
    {
        QFile go(browser + QStringLiteral(".go"));
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(browser + QStringLiteral(".args")); }));
    const QStringList seen = ArgumentsOf(bin, QStringLiteral("x-www-browser"));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_NE(seen[0].toLongLong(), QCoreApplication::applicationPid());
    EXPECT_EQ(seen[1], QUrl::fromLocalFile(manual).toString() + QStringLiteral("#hid-10084"));
}

TEST(OutsidePrograms, HelpContentsWithoutAManualOrAViewerSaySo)
{
    shelltest::Shell s;
    const QString bin = testenv::MakeTempDir(QStringLiteral("bin"));
    ScopedEnvironment path{{"PATH", bin}};
    InstallStandIn(bin, QStringLiteral("xdg-open"), 0);
    // The tests' program folder holds no manual.
    ASSERT_TRUE(FindHelpFile(QCoreApplication::applicationDirPath()).isEmpty());
    ASSERT_TRUE(CommandRouter().Update(kvcmd::kHelpFinder).IsEnabled());
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kHelpFinder));
    EXPECT_EQ(s.host.Texts(), QStringList{QStringLiteral("ヘルプを起動できませんでした。\n原因：ヘルプのファイルがインストールされていません。")});
    EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/xdg-open.args")));
}
