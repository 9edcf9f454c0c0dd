// The whole program on a virtual display, its file dialogs before a folder of files
// whose opening waits (regular files under a lease the test holds, as /proc/kmsg is a
// file whose read waits, and named pipes). With a character edited and not saved, the
// user types the folder and the start of a name into the dialogs of ファイル > 開く,
// インポート > CSVファイル and ツール > 補助線 > ファイルから読み込む, so that the
// completer lists the folder: each dialog still closes at Escape, the window shows
// again what it showed before, and quitting still asks about the edit
// (test-artifacts/filedialogs_*.png).

#include "blockingfiles.h"
#include "ipafonts.h"
#include "require.h"
#include "screenpixels.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class FileDialogsProgram : public KvVirtualDisplayTest {
protected:
    std::string Windows() const { return "windows:\n" + m_display.ProgramWindowTitles().toStdString(); }
};

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(FileDialogsProgram, EachDialogAnswersWhileANameIsTypedAmongFilesWhoseOpeningWaits)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    const QString folder = testenv::MakeTempDir(QStringLiteral("blockingprogram"));
    blockingfiles::BlockingFiles files(folder);
    // A property of the file system the temporary folder is on, not of the setup.
    if (!files.Made())
        GTEST_SKIP() << "the system refuses a lease, a named pipe or a link in " << folder.toStdString();
    const QString font = m_display.ProgramHome() + QStringLiteral("/ipag.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);

    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow(60000);
    ASSERT_FALSE(main.isEmpty()) << Windows();
    const std::optional<QRect> area = m_display.WindowGeometry(main);
    ASSERT_TRUE(area.has_value());
    // The edit: the first character's points deleted.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    const QImage before = m_display.SettledRegion(*area, QStringLiteral("filedialogs_before"));
    ASSERT_FALSE(before.isNull());
    // The window as it was, but for a caret or a status text (a stuck dialog covers
    // far more of it).
    const int unchanged = before.width() * before.height() / 50;

    const struct {
        const char* name;
        QStringList keys;
    } dialogs[] = {
        {"open", {QStringLiteral("ctrl+o")}},
        {"import_csv", {QStringLiteral("alt+f"), QStringLiteral("i"), QStringLiteral("l")}},
        {"guides", {QStringLiteral("alt+t"), QStringLiteral("l"), QStringLiteral("o")}},
    };
    const QString title = QStringLiteral("^開く$");
    for (const auto& [name, keys] : dialogs) {
        SCOPED_TRACE(name);
        const QString shot = QStringLiteral("filedialogs_%1").arg(QString::fromLatin1(name));
        ASSERT_TRUE(m_display.Focus(main));
        ASSERT_TRUE(m_display.Keys(keys));
        const QString dialog = m_display.WaitForWindow(title, 15000);
        ASSERT_FALSE(dialog.isEmpty()) << Windows();
        QThread::msleep(800);
        // The name field has the focus: the folder and the start of a name, which the
        // completer lists the folder for.
        ASSERT_TRUE(m_display.Focus(dialog));
        ASSERT_TRUE(m_display.Type(folder + QStringLiteral("/km")));
        QThread::msleep(1500);
        EXPECT_FALSE(m_display.Screenshot(shot + QStringLiteral("_typed")).isEmpty());
        // Escape closes the completer's list where it shows, and then the dialog.
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
        if (!m_display.WaitForWindowGone(title, 2000))
            ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
        const bool closed = m_display.WaitForWindowGone(title, 10000);
        if (!closed)
            files.LetGo();   // the program goes on, to end with the test
        ASSERT_TRUE(closed) << "the dialog did not answer: the program waits to open a file it lists; " << Windows();
        const QImage after = m_display.SettledRegion(*area, shot + QStringLiteral("_closed"), [&](const QImage& part) {
            return screenpixels::Differing(part, before) <= unchanged;
        });
        const int differing = screenpixels::Differing(after, before);
        EXPECT_TRUE(differing >= 0 && differing <= unchanged) << differing << " pixels of the window changed";
    }

    // The program answers the menu, and the edit is still there: quitting asks about
    // it; いいえ ends the program without saving.
    ASSERT_TRUE(m_display.Focus(main));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    const QString question = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    ASSERT_FALSE(question.isEmpty()) << "quitting asked nothing: the edit was lost; " << Windows();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("filedialogs_question")).isEmpty());
    ASSERT_TRUE(m_display.Focus(question));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("n")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << Windows();
    EXPECT_TRUE(m_display.ProgramExitedNormally());
    EXPECT_EQ(m_display.ProgramExitCode(), 0);
    EXPECT_TRUE(Contents(font) == Contents(ipafonts::kIpaGothic)) << "the font was written";
}

} // namespace
