// The menu items that start an outside program (the character map, the manual's
// viewer): they start it without a shell, and a desktop that lacks it is told so
// instead of nothing happening. The programs are stand-in scripts on a PATH of the
// test's own.

#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "shell/mainframe.h"

#include "scopedenvironment.h"
#include "shellfixture.h"
#include "testenv.h"

#include <QCoreApplication>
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
        if (clock.elapsed() > 20000)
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

TEST(OutsidePrograms, TheManualGoesToTheDesktopsOpenerWhichReportsAFailure)
{
    const QString bin = testenv::MakeTempDir(QStringLiteral("bin"));
    ScopedEnvironment path{{"PATH", bin}};
    QObject owner;
    const QUrl manual = QUrl::fromLocalFile(testenv::SourceDir() + QStringLiteral("/README.md"));
    int failures = 0;
    const auto failed = [&failures] { ++failures; };

    // No opener on the system: said at once.
    EXPECT_FALSE(OpenWithDesktopOpener(manual, &owner, failed));
    EXPECT_EQ(failures, 0);

    // An opener that finds no program for the file: said when it ends.
    InstallStandIn(bin, QStringLiteral("xdg-open"), 3);
    ASSERT_TRUE(OpenWithDesktopOpener(manual, &owner, failed));
    EXPECT_TRUE(WaitFor([&] { return failures == 1; }));
    EXPECT_EQ(ArgumentsOf(bin, QStringLiteral("xdg-open")), QStringList{manual.toString()});

    // One that opens it: nothing to say.
    InstallStandIn(bin, QStringLiteral("xdg-open"), 0);
    QFile::remove(bin + QStringLiteral("/xdg-open.args"));
    ASSERT_TRUE(OpenWithDesktopOpener(manual, &owner, failed));
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(bin + QStringLiteral("/xdg-open.args")); }));
    EXPECT_TRUE(WaitFor([&] { return owner.findChildren<QProcess*>().isEmpty(); }));   // it has ended
    EXPECT_EQ(failures, 1);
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
    EXPECT_EQ(s.host.Texts(), QStringList{QStringLiteral("ヘルプを起動できませんでした。")});
    EXPECT_FALSE(QFileInfo::exists(bin + QStringLiteral("/xdg-open.args")));
}
