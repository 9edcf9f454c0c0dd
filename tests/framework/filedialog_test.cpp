// The program's file dialog among files whose opening waits (regular files under a
// lease, as /proc/kmsg is one whose read waits, and named pipes): its icon provider
// tells each one's type and icon without opening it; the dialog lists their folder,
// completes a name typed there and opens at such a file without waiting. And every
// file dialog of the program is that dialog.

#include "blockingfiles.h"
#include "sourcetexts.h"
#include "testenv.h"

#include "framework/filedialog.h"
#include "waitallowance.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class FileDialogAmongBlockingFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = testenv::MakeTempDir(QStringLiteral("blocking"));
        m_files = std::make_unique<blockingfiles::BlockingFiles>(m_folder);
        // A property of the file system the temporary folder is on, not of the setup.
        if (!m_files->Made())
            GTEST_SKIP() << "the system refuses a lease, a named pipe or a link in " << m_folder.toStdString();
        const QMimeDatabase types;
        m_unknownType = types.mimeTypeForName(QStringLiteral("application/octet-stream")).comment();
        m_fontType = types.mimeTypeForName(QStringLiteral("font/ttf")).comment();
        ASSERT_FALSE(m_unknownType.isEmpty());
        ASSERT_FALSE(m_fontType.isEmpty());
    }

    QString m_folder;
    std::unique_ptr<blockingfiles::BlockingFiles> m_files;
    QString m_unknownType;
    QString m_fontType;
};

TEST_F(FileDialogAmongBlockingFiles, TheIconProviderTellsTypeAndIconOfEachWithoutOpeningIt)
{
    struct Case {
        QString path;
        QString type;   // empty: any but a font's (a pipe is none, whatever its name)
    };
    const Case cases[] = {
        {m_files->leasedNoType, m_unknownType}, {m_files->leasedFont, m_fontType},
        {m_files->linkToLeased, m_unknownType}, {m_files->pipeNoType, {}},
        {m_files->pipeFont, {}},
    };
    const KvFileIconProvider& provider = KvFileDialog::IconProvider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString type;
        QIcon icon;
        EXPECT_TRUE(m_files->ReturnsWithoutWaiting([&] {
            const QFileInfo info(c.path);
            type = provider.type(info);
            icon = provider.icon(info);
        })) << "the provider waited to open the file";
        if (c.type.isEmpty()) {
            EXPECT_FALSE(type.isEmpty());
            EXPECT_NE(type, m_fontType);
        } else {
            EXPECT_EQ(type, c.type);
        }
        EXPECT_FALSE(icon.isNull());
    }
}

TEST_F(FileDialogAmongBlockingFiles, TheDialogListsTheirFolderAndCompletesANameTypedThereWithoutWaiting)
{
    KvFileDialog dialog(nullptr, QString(), testenv::MakeTempDir(QStringLiteral("start")));
    dialog.setViewMode(QFileDialog::Detail);   // with the type column
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(name, nullptr);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(name->completer(), nullptr);
    bool listed = false;
    int completions = 0;
    EXPECT_TRUE(m_files->ReturnsWithoutWaiting([&] {
        dialog.show();
        dialog.activateWindow();
        QTest::qWaitForWindowActive(&dialog);
        name->setFocus();
        // The completer has the folder listed, and the model asks each file's type
        // and icon as the listing comes in (it shows the three files, not the pipes).
        QTest::keyClicks(name, m_folder + QStringLiteral("/km"));
        listed = QTest::qWaitFor([&] { return model->rowCount(model->index(m_folder)) == 3; }, testenv::Allowing(3000));
        QTest::keyClicks(name, QStringLiteral("sg"));
        QTest::qWait(200);
        completions = name->completer()->completionCount();
    })) << "the dialog waited to open a file it lists";
    EXPECT_TRUE(listed) << "the folder was not listed";
    EXPECT_EQ(completions, 3) << "kmsg, kmsg link and kmsg.ttf";
    const auto typeOf = [&](const QString& path) { return model->type(model->index(path)); };
    EXPECT_EQ(typeOf(m_files->leasedNoType), m_unknownType);
    EXPECT_EQ(typeOf(m_files->leasedFont), m_fontType);
    EXPECT_NE(typeOf(m_files->pipeFont), m_fontType);
    dialog.reject();
}

TEST_F(FileDialogAmongBlockingFiles, ADialogOpenedAtOneOfThemShowsItsNameWithoutWaiting)
{
    // What a dialog shows as it opens: its folder and the name in its name field.
    struct Shown {
        QString folder;
        QString name;
    };
    const auto shownBy = [](QFileDialog& dialog) {
        return Shown{dialog.directory().absolutePath(),
                     dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text()};
    };
    // The running dialog of Qt's own functions' kind, read and cancelled once it shows.
    const auto shownByRunning = [&](const std::function<QString()>& run) {
        Shown shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                poll.stop();
                shown = shownBy(*dialog);
                dialog->reject();
            }
        });
        poll.start(20);
        EXPECT_EQ(run(), QString()) << "cancelled";
        return shown;
    };
    const std::pair<const char*, std::function<Shown(const QString&)>> ways[] = {
        {"made at the file",
         [&](const QString& path) {
             KvFileDialog dialog(nullptr, QString(), path);
             return shownBy(dialog);
         }},
        {"OpenFileName",
         [&](const QString& path) {
             return shownByRunning([&] { return KvFileDialog::OpenFileName(nullptr, QString(), path, QString()); });
         }},
        {"SaveFileName",
         [&](const QString& path) {
             return shownByRunning([&] { return KvFileDialog::SaveFileName(nullptr, QString(), path, QString()); });
         }},
    };
    for (const auto& [way, open] : ways) {
        for (const QString& path : m_files->All()) {
            SCOPED_TRACE(std::string(way) + ": " + path.toStdString());
            Shown shown;
            EXPECT_TRUE(m_files->ReturnsWithoutWaiting([&] { shown = open(path); }))
                << "the dialog waited to open the file it was opened at";
            EXPECT_EQ(shown.folder, m_folder);
            EXPECT_EQ(shown.name, QFileInfo(path).fileName());
        }
    }
}

// Only the program's file dialog lists files with a provider that never opens them:
// a dialog made of Qt's class (or by Qt's functions), or a file-system model of its
// own, would list with Qt's, on the window's thread.
TEST(FileDialogs, EveryFileDialogOfTheProgramIsTheProgramsOwn)
{
    static const QRegularExpression qtDialog(
        QStringLiteral("\\bQFileDialog::get\\w+"                        // Qt's functions
                       "|\\bnew\\s+QFileDialog\\b"                      // made by new
                       "|\\bQFileDialog\\s+\\w+\\s*[({;]"              // an object of its own
                       "|\\bQFileDialog\\s*[({]"                        // a temporary or a base
                       "|(?:public|protected|private)\\s+QFileDialog\\b"   // a class of its own
                       "|\\bQFileSystemModel\\b"));
    const QString src = sourcetexts::ProgramSourceDir();
    const QStringList own = {src + QStringLiteral("/framework/filedialog.h"),
                             src + QStringLiteral("/framework/filedialog.cpp")};
    const QStringList files = sourcetexts::ProgramSources();
    ASSERT_GT(files.size(), 100) << "the sources were not found under " << src.toStdString();
    QStringList found;
    for (const QString& path : files) {
        if (own.contains(path))
            continue;
        for (const QRegularExpressionMatch& m : qtDialog.globalMatch(sourcetexts::WithoutComments(path)))
            found << path.mid(src.size() + 1) + QStringLiteral(": ") + m.captured(0);
    }
    EXPECT_TRUE(found.isEmpty()) << "file dialogs that are not a KvFileDialog:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
