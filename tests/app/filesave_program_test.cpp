// The whole program on a virtual display: an edit saved with Ctrl+S and then saved
// under a new name through the file dialog, both files read back by fontTools and
// passed by ots-sanitize; a link to nothing refused by Save As; the folder import's
// dialog and its report seen from outside: a folder of every kind of file it takes imported, saved and each glyph
// compared with its file (test-artifacts/folder_import_dialog.png,
// folder_import_report.png, folder_import_done.png).

#include "fontwritechecks.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using ipafonts::kIpaGothic;

class FileSaveProgram : public KvVirtualDisplayTest {
protected:
    QString MainWindow() { return m_display.WaitForMainWindow(); }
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
    // The title follows once the program has taken the new path.
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return m_display.WindowTitle(main).contains(QStringLiteral("renamed.ttf")); }, 10000))
        << m_display.ProgramWindowTitles().toStdString();

    // Saved: quitting asks nothing. (Without a window manager the closed file dialog
    // hands the keyboard to nobody: the main window is given it.)
    ASSERT_TRUE(m_display.Focus(main));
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

// A link to nothing typed into the save dialog: refused with the open error, and the
// file it points to is never made (test-artifacts/save_as_dangling.png).
TEST_F(FileSaveProgram, SaveAsOntoALinkToNothingIsRefusedAndMakesNoFile)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("saveasdangling"));
    const QString font = dir + QStringLiteral("/ipag.ttf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("elsewhere")));
    const QString nothing = dir + QStringLiteral("/elsewhere/never.ttf");
    const QString link = dir + QStringLiteral("/dangling.ttf");
    ASSERT_TRUE(QFile::link(nothing, link));
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = MainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();

    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("a")}));
    QThread::msleep(1500);
    ASSERT_TRUE(m_display.Type(link));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    const QString refusal = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    ASSERT_FALSE(refusal.isEmpty()) << "Save As showed nothing; " << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("save_as_dangling")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(nothing));
    EXPECT_TRUE(QDir(dir + QStringLiteral("/elsewhere")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    m_display.Focus(refusal);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^Kanvel$")));
    EXPECT_TRUE(m_display.WindowTitle(MainWindow()).contains(QStringLiteral("ipag.ttf")))
        << m_display.ProgramWindowTitles().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(nothing));
    EXPECT_TRUE(m_display.ProgramRunning());
}

// Every kind of file the folder import takes, each named by its character, and two
// wrong names: the report lists exactly those (folder_import_report.png), and every glyph of the saved font keeps
// its strokes and gains a shape that agrees with its file (see
// folderimport_program_check.py for the measure: the intersection over union of the
// two shapes' coverage, each normalised to its own bounding box, at least 0.97).
TEST_F(FileSaveProgram, TheFolderImportBringsEveryKindOfFileIntoTheSavedFont)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(QFile::exists(fontwrite::kPython)) << "Debian's python3 is missing";
    const QString glyphtool = testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool");
    KV_REQUIRE(QFile::exists(glyphtool)) << "glyphtool is not built";
    KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        << "rsvg-convert or ImageMagick's convert is missing";
    const QString icons = QStringLiteral("/usr/share/icons/Adwaita/scalable/");
    const QString important = icons + QStringLiteral("emblems/emblem-important-symbolic.svg");
    const QString play = icons + QStringLiteral("actions/media-playback-start-symbolic.svg");
    KV_REQUIRE(QFile::exists(important) && QFile::exists(play)) << "the Adwaita icon theme is not installed";

    const QString dir = testenv::MakeTempDir(QStringLiteral("folderprogram"));
    const QString font = dir + QStringLiteral("/ipag.ttf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    const QString folder = dir + QStringLiteral("/import");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString metafiles = testenv::SourceDir() + QStringLiteral("/tests/interchange/data/metafiles/");
    // あ: a black square on white, traced.
    QImage picture(101, 101, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.fillRect(20, 20, 61, 61, Qt::black);
    }
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/あ.png")));
    // 字: a glyph-point list the program wrote itself, of the heart drawing.
    QProcess tool;
    tool.start(glyphtool, {QStringLiteral("import"), font, metafiles + QStringLiteral("heart.svg"), folder + QStringLiteral("/U5B57.csv")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // 亜 (Shift-JIS 889F): the circle metafile; い and う: two icons.
    ASSERT_TRUE(QFile::copy(metafiles + QStringLiteral("circle.emf"), folder + QStringLiteral("/S889F.emf")));
    ASSERT_TRUE(QFile::copy(important, folder + QStringLiteral("/U3044.svg")));
    ASSERT_TRUE(QFile::copy(play, folder + QStringLiteral("/U3046.svg")));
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
    // The report box lists the two wrong names, "Sqq のファイル名が間違えています。" and
    // "Uxyz ...", and nothing else: Qt copies a message box's text only on Windows, so
    // that is seen in the screenshot.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    QThread::msleep(1000);
    // The last character imported (う) in its window, the drawing's outline in full.
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("folder_import_done")).isEmpty());

    // The import changed the font: Ctrl+S saves it, and quitting asks nothing.
    m_display.Focus(MainWindow());
    const qint64 savedBefore = QFileInfo(font).lastModified().toMSecsSinceEpoch();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return QFileInfo(font).lastModified().toMSecsSinceEpoch() != savedBefore; }, 20000));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();

    // Each file against what it became; the metafile against its SVG twin, the same
    // circle drawn by rsvg-convert.
    QProcess check;
    check.start(fontwrite::kPython,
                {testenv::SourceDir() + QStringLiteral("/tests/app/folderimport_program_check.py"), kIpaGothic, font,
                 QStringLiteral("3042:png:") + folder + QStringLiteral("/あ.png"),
                 QStringLiteral("5B57:csv:") + folder + QStringLiteral("/U5B57.csv"),
                 QStringLiteral("4E9C:svg:") + metafiles + QStringLiteral("circle.svg"),
                 QStringLiteral("3044:svg:") + important, QStringLiteral("3046:svg:") + play});
    ASSERT_TRUE(check.waitForFinished(120000));
    ASSERT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    const QByteArray output = check.readAllStandardOutput();
    std::printf("agreement: %s\n", output.constData());
    const QJsonObject result = QJsonDocument::fromJson(output).object();
    for (const char* code : {"U+3042", "U+5B57", "U+4E9C", "U+3044", "U+3046"}) {
        SCOPED_TRACE(code);
        const QJsonObject glyph = result.value(QLatin1String(code)).toObject();
        EXPECT_TRUE(glyph.value(QStringLiteral("kept")).toBool()) << "the glyph's own strokes are kept";
        EXPECT_GE(glyph.value(QStringLiteral("added")).toInt(), 1);
        EXPECT_GE(glyph.value(QStringLiteral("iou")).toDouble(), 0.97);
    }
}

} // namespace
