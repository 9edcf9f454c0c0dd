// The whole program on a virtual display runs 一括コピー: the menu opens the dialog,
// the source and destination are typed into it, OK and the usage notice's OK start
// the copy, and the destination then holds IPAex Gothic's glyphs (checked through
// fontTools). The screens are kept in test-artifacts/ (batchcopy_dialog.png,
// batchcopy_notice.png, batchcopy_done.png) to be looked at. A copy of one range
// into a font the program made keeps that font's names.

#include "fontwritechecks.h"
#include "ipafonts.h"
#include "programrun.h"
#include "require.h"
#include "testfiles.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class BatchCopyProgram : public KvVirtualDisplayTest {
protected:
    // Starts the program without a font, opens ファイル(&F) > 一括コピー(&Y)... and types
    // the source and the destination; the dialog keeps the focus in the destination.
    void OpenDialogWithFiles(const QString& source, const QString& dest)
    {
        ASSERT_TRUE(m_display.StartProgram({}));
        const QString main = m_display.WaitForMainWindow();
        ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        m_display.Focus(main);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("y")}));
        const QString dialog = m_display.WaitForWindow(QStringLiteral("^一括コピー$"));
        ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        m_display.Focus(dialog);
        QThread::msleep(300);
        // The source field has the focus; three tabs pass its two buttons (browse and
        // the installed fonts) to the destination.
        ASSERT_TRUE(m_display.Type(source));
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")}));
        ASSERT_TRUE(m_display.Type(dest));
    }
};

TEST_F(BatchCopyProgram, TheDialogFilledFromTheKeyboardCopiesTheFont)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/python3"))) << "python3 is missing";
    const QString dest = testenv::MakeTempDir(QStringLiteral("batchcopyprogram")) + QStringLiteral("/copied.ttf");
    OpenDialogWithFiles(ipafonts::kIpaexGothic, dest);
    if (HasFatalFailure())
        return;
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("batchcopy_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));

    const QString notice = m_display.WaitForWindow(QStringLiteral("フォントの使用許諾条件について"));
    ASSERT_FALSE(notice.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("batchcopy_notice")).isEmpty());
    m_display.Focus(notice);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));

    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFileInfo::exists(dest); }, 60000))
        << m_display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^一括コピー$")));
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("batchcopy_done")).isEmpty());
    EXPECT_TRUE(m_display.ProgramRunning());

    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"),
                {testenv::SourceDir() + QStringLiteral("/tests/document/batchcopy_check.py"), ipafonts::kIpaexGothic,
                 dest});
    ASSERT_TRUE(check.waitForFinished(120000));
    const QJsonObject result = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
    EXPECT_GT(result.value(QStringLiteral("compared")).toInt(), 7000);
    EXPECT_EQ(result.value(QStringLiteral("bad_points")).toInt(-1), 0);
}

TEST_F(BatchCopyProgram, ARangeCopiedIntoAFontOfTheProgramsOwnKeepsItsNames)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString dest = testenv::MakeTempDir(QStringLiteral("batchcopynames")) + QStringLiteral("/made.ttf");
    const programrun::ProgramRun made =
        programrun::Run(programrun::GlyphTool(), {QStringLiteral("copy"), QStringLiteral("--range"),
                                                  QStringLiteral("41-42"), ipafonts::kIpaexGothic, dest});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QByteArray before = testfiles::ReadAll(dest);
    const QJsonArray names = fontwrite::NameRecords(dest);
    ASSERT_GE(names.size(), 20);

    OpenDialogWithFiles(ipafonts::kIpaexGothic, dest);
    if (HasFatalFailure())
        return;
    // 先頭ｺｰﾄﾞ(&T), then back past the same-code box and the two range fields to
    // すべての文字コード, which is cleared; then the range U+3042 to U+3042.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
                                QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("space"),
                                QStringLiteral("Tab"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(m_display.Type(QStringLiteral("3042")));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Tab"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(m_display.Type(QStringLiteral("3042")));
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("batchcopy_range_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));

    const QString notice = m_display.WaitForWindow(QStringLiteral("フォントの使用許諾条件について"));
    ASSERT_FALSE(notice.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    m_display.Focus(notice);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return testfiles::ReadAll(dest) != before; }, 60000))
        << m_display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^一括コピー$")));
    EXPECT_TRUE(m_display.ProgramRunning());

    // あ joined A and B with the source's contours, and the names are those the font had.
    EXPECT_EQ(fontwrite::NameRecords(dest), names);
    const QString contours = fontwrite::RunForOutput(
        fontwrite::kPython,
        {QStringLiteral("-c"),
         QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                        "for p in sys.argv[1:]:\n    f = TTFont(p)\n"
                        "    print(f['glyf'][f.getBestCmap()[0x3042]].numberOfContours)\n"),
         dest, ipafonts::kIpaexGothic});
    const QStringList counts = contours.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(counts.size(), 2) << contours.toStdString();
    EXPECT_GT(counts[0].toInt(), 0);
    EXPECT_EQ(counts[0], counts[1]);
    const fontwrite::OtsResult ots = fontwrite::RunOts(dest);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
}

} // namespace
