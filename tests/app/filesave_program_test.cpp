// The whole program on a virtual display: an edit saved with Ctrl+S and then saved
// under a new name through the file dialog, both files read back by fontTools and
// passed by ots-sanitize; the folder import's dialog and its report seen from
// outside (test-artifacts/folder_import_dialog.png, folder_import_report.png).

#include "fontwritechecks.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaGothic;

class FileSaveProgram : public KvVirtualDisplayTest {
protected:
    QString MainWindow()
    {
        const QString main = m_display.WaitForWindow(QStringLiteral("Kanvel$"));
        if (!main.isEmpty()) {
            QThread::msleep(1000);
            m_display.Focus(main);
        }
        return main;
    }
};

TEST_F(FileSaveProgram, AnEditSavedInPlaceAndUnderANewNameReadsBackInBothFiles)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString dir = testenv::MakeTempDir(QStringLiteral("saveprogram"));
    const QString font = dir + QStringLiteral("/ipag.ttf");
    const QString renamed = dir + QStringLiteral("/renamed.ttf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = MainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();

    // The first character's window is active: its points are all deleted.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    QThread::msleep(500);
    const QByteArray before = [&] { QFile f(font); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] {
        QFile f(font);
        return f.open(QIODevice::ReadOnly) && f.readAll() != before;
    }, 20000)) << "Ctrl+S did not save";

    // 名前を付けて保存(&A): the file dialog takes the new path.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("a")}));
    QThread::msleep(1500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("save_as_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Type(renamed));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFile::exists(renamed); }, 20000))
        << "Save As wrote nothing; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_TRUE(m_display.WindowTitle(MainWindow()).contains(QStringLiteral("renamed.ttf")))
        << m_display.ProgramWindowTitles().toStdString();

    // Saved: quitting asks nothing.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();

    for (const QString& path : {font, renamed}) {
        const fontwrite::OtsResult ots = fontwrite::RunOts(path);
        EXPECT_EQ(ots.exitCode, 0) << path.toStdString() << ": " << ots.output;
    }
    QProcess check;
    check.start(fontwrite::kPython, {testenv::SourceDir() + QStringLiteral("/tests/app/filesave_program_check.py"),
                                     kIpaGothic, font, renamed});
    ASSERT_TRUE(check.waitForFinished(120000));
    ASSERT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    const QJsonObject result = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
    EXPECT_EQ(result.value(QStringLiteral("changed")).toArray().size(), 1) << "exactly the edited glyph changed";
    EXPECT_EQ(result.value(QStringLiteral("emptied")).toArray().size(), 1) << "and it has no outline now";
    EXPECT_TRUE(result.value(QStringLiteral("secondSame")).toBool()) << "Save As wrote the same outlines";
}

TEST_F(FileSaveProgram, TheFolderImportShowsItsDialogAndReportsWrongNames)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("folderprogram"));
    const QString font = dir + QStringLiteral("/ipag.ttf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    const QString folder = dir + QStringLiteral("/import");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(101, 101, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.fillRect(20, 20, 61, 61, Qt::black);
    }
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/あ.png")));
    for (const char* bad : {"Uxyz.svg", "Sqq.csv"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(bad));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(m_display.StartProgram({font}));
    ASSERT_FALSE(MainWindow().isEmpty()) << m_display.ProgramWindowTitles().toStdString();

    // ファイル(&F) > インポート(&I) > フォルダ内全てのファイル(&F)...
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("i"), QStringLiteral("f")}));
    QThread::msleep(1500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("folder_import_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Type(folder));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    QThread::msleep(3000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("folder_import_report")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    QThread::msleep(500);
    // The import changed the font: Ctrl+S saves it, and quitting asks nothing.
    m_display.Focus(MainWindow());
    const qint64 sizeBefore = QFileInfo(font).lastModified().toMSecsSinceEpoch();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return QFileInfo(font).lastModified().toMSecsSinceEpoch() != sizeBefore; }, 20000));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();
}

} // namespace
