// Start-up without a usable configuration folder: the program says so and does not
// start, through the step that fixes the ini path and through the whole start-up.

#include "platform/apppaths.h"
#include "platform/host.h"
#include "platform/runtimefolder.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"

#include "fakehost.h"
#include "scopedenvironment.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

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
            EXPECT_TRUE(QFileInfo(usable + QStringLiteral("/Tornvik System/Kanvel")).isDir());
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
    QStringList shown;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->close();
        }
    });
    answer.start();
    {
        CMyApp app;
        EXPECT_FALSE(app.InitInstance({}));
        EXPECT_EQ(app.MainFrame(), nullptr);
        EXPECT_TRUE(QDir(PrivateRuntimeFolder())
                        .entryList({QStringLiteral("KanvelOpenFileInfo*")}, QDir::Files | QDir::System)
                        .isEmpty());
        app.ExitInstance();
    }
    answer.stop();
    EXPECT_EQ(shown, QStringList{kAppDataFolderFailed});
}
