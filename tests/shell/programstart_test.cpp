// Start-up without a usable configuration folder: the program says so and does not
// start, through the step that fixes the ini path and through the whole start-up; and
// the trace log asked for at start.

#include "platform/apppaths.h"
#include "platform/host.h"
#include "platform/runtimefolder.h"
#include "platform/settingsstore.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"

#include "fakehost.h"
#include "scopedenvironment.h"
#include "shellfixture.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

using shelltest::ScopedEnvironment;

const QString kAppDataFolderFailed = QStringLiteral("Application Dataフォルダの取得に失敗しました。");

// A path below a plain file: no folder can be made there, whoever runs the test.
QString PathBelowAFile(const QString& name)
{
    const QString file = testenv::MakeTempDir(QStringLiteral("blocked")) + QStringLiteral("/file");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return file + u'/' + name;
}

}   // namespace

TEST(ProgramStart, TheIniPathNeedsAConfigurationFolderThatTakesFiles)
{
    struct Case {
        const char* what;
        std::optional<QString> home, configHome;
        bool fixed;
    };
    const QString usable = testenv::MakeTempDir(QStringLiteral("config"));
    const Case cases[] = {
        {"no home and no configuration folder", std::nullopt, std::nullopt, false},
        {"no home and a relative configuration folder", std::nullopt, QStringLiteral("config"), false},
        {"a configuration folder that cannot be made", PathBelowAFile(QStringLiteral("home")),
         PathBelowAFile(QStringLiteral("config")), false},
        {"the home's default configuration folder cannot be made", PathBelowAFile(QStringLiteral("home")),
         std::nullopt, false},
        {"a usable configuration folder", std::nullopt, usable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment env{{"HOME", c.home}, {"XDG_CONFIG_HOME", c.configHome}};
        FakeHost host;
        KvAppPaths::SetIniPath(QString());
        EXPECT_EQ(FixProgramIniPath(), c.fixed);
        if (c.fixed) {
            EXPECT_TRUE(host.m_messages.empty());
            EXPECT_EQ(KvAppPaths::IniPath(), usable + QStringLiteral("/Tornvik System/Kanvel/kanvel.ini"));
            // The settings' folder is made; the ini, which is only read, gets no empty
            // folder of its own beside it.
            EXPECT_TRUE(QFileInfo(usable + QStringLiteral("/TornvikSystem/Kanvel")).isDir());
            EXPECT_EQ(QDir(usable).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("TornvikSystem")});
        } else {
            EXPECT_EQ(host.Texts(), QStringList{kAppDataFolderFailed});
            EXPECT_EQ(host.m_messages.at(0).icon, KvHost::Icon::Error);
            EXPECT_TRUE(KvAppPaths::IniPath().isEmpty());
        }
    }
    KvAppPaths::SetIniPath(QString());
}

// The whole start-up, with the program's own message box: it shows the message and
// gives up before the instance registry and the main frame exist.
TEST(ProgramStart, StartUpEndsWithTheMessageWithoutAConfigurationFolder)
{
    ScopedEnvironment env{{"HOME", std::nullopt}, {"XDG_CONFIG_HOME", PathBelowAFile(QStringLiteral("config"))}};
    shelltest::MessageBoxRecorder boxes;
    boxes.Start();
    {
        CMyApp app;
        EXPECT_FALSE(app.InitInstance({}));
        EXPECT_EQ(app.MainFrame(), nullptr);
        EXPECT_TRUE(QDir(PrivateRuntimeFolder())
                        .entryList({QStringLiteral("KanvelOpenFileInfo*")}, QDir::Files | QDir::System)
                        .isEmpty());
        app.ExitInstance();
    }
    boxes.Stop();
    EXPECT_EQ(boxes.Shown(), QStringList{kAppDataFolderFailed});
}

// The trace log asked for at start goes into the documents folder, which a fresh home
// may not have yet: the folder is made. One that cannot be made is said, with the file.
TEST(ProgramStart, TheTraceLogMakesItsDocumentsFolderOrSaysItCannot)
{
    const QString home = testenv::MakeTempDir(QStringLiteral("loghome"));
    {
        ScopedEnvironment env{{"HOME", home}, {"XDG_CONFIG_HOME", std::nullopt}};
        FakeHost host;
        const QString log = TraceLogPath();
        ASSERT_EQ(QFileInfo(log).absolutePath(), home + QStringLiteral("/Documents"));
        ASSERT_FALSE(QFileInfo::exists(home + QStringLiteral("/Documents")));
        CreateTraceLog(log);
        EXPECT_TRUE(QFileInfo(log).isFile());
        EXPECT_EQ(QFileInfo(log).size(), 0);
        EXPECT_TRUE(host.m_messages.empty());
    }
    {
        ScopedEnvironment env{{"HOME", PathBelowAFile(QStringLiteral("home"))}, {"XDG_CONFIG_HOME", std::nullopt}};
        FakeHost host;
        const QString log = TraceLogPath();
        CreateTraceLog(log);
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_TRUE(host.m_messages[0].text.startsWith(QStringLiteral("ファイル%1の").arg(log)))
            << qPrintable(host.m_messages[0].text);
    }
}
