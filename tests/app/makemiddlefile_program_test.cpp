// The whole program on a virtual display, started with /MakeMiddleFile: the dialog
// opens by itself, the one-character trial typed into it puts on the clipboard (read
// back with xclip) the block of the interpolated glyph, and Cancel ends the program.
// The dialog's screen is kept in test-artifacts/ (makemiddlefile_dialog.png).
// Started plainly, the command is chosen from the File menu and builds the whole font
// into the file the save dialog takes (makemiddlefile_menu.png, _whole.png).

#include "fakehost.h"
#include "fontwritechecks.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include "document/kanveldoc.h"
#include "document/middlefont.h"
#include "editview/outlinedrag.h"
#include "shell/makemiddlefiledlg.h"
#include "waitallowance.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kMiddleDialogTitle = QStringLiteral("^２つのフォントから中間フォントを作成$");

class MakeMiddleFileProgram : public KvVirtualDisplayTest {
protected:
    QByteArray ReadClipboard(const QString& target)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.Display());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"), target});
        if (!p.waitForFinished(testenv::Allowing(10000)))
            return {};
        return p.readAllStandardOutput();
    }

    // IPAex Gothic emboldened with fontTools, into the program's home.
    QString MakeBoldFont()
    {
        const QString bold = m_display.ProgramHome() + QStringLiteral("/bold.ttf");
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"),
                   {testenv::SourceDir() + QStringLiteral("/tests/document/middlefont_check.py"),
                    QStringLiteral("make"), ipafonts::kIpaexGothic, bold});
        if (!make.waitForFinished(120000) || make.exitCode() != 0) {
            ADD_FAILURE() << make.readAllStandardError().toStdString();
            return {};
        }
        return bold;
    }
};

TEST_F(MakeMiddleFileProgram, TheTrialGoesToTheClipboardAndCancelEndsTheProgram)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/xclip"))) << "xclip is missing";
    // Font 2: IPAex Gothic emboldened with fontTools.
    const QString bold = MakeBoldFont();
    ASSERT_FALSE(bold.isEmpty());
    // The dialog opens on the settings of the last run: both fonts and the trial.
    m_display.InProgramHome([&] {
        KvMakeMiddleFields f;
        f.font1Path = ipafonts::kIpaexGothic;
        f.font2Path = bold;
        f.rateText = QStringLiteral("250");
        f.targetType = 1;
        WriteMakeMiddleSettings(f);
    });
    ASSERT_TRUE(m_display.StartProgram({QStringLiteral("/MakeMiddleFile")}));
    const QString dialog = m_display.WaitForWindow(kMiddleDialogTitle, 30000);
    ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    m_display.Focus(dialog);
    // 文字(&C): あ as its hexadecimal code, then OK.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+c")}));
    ASSERT_TRUE(m_display.Type(QStringLiteral("3042")));
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("makemiddlefile_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));

    std::optional<KvOutlineBlock> block;
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] {
            block = DecodeOutlineBlock(ReadClipboard(kOutlineMimeFormat));
            return block.has_value();
        },
        20000));
    ASSERT_TRUE(block.has_value()) << m_display.ProgramWindowTitles().toStdString();
    // The same glyph interpolated here, every point selected as the block holds it.
    KvMiddleTrial trial;
    std::vector<CGlyphPoint> want;
    ASSERT_EQ(trial.Build(ipafonts::kIpaexGothic, bold, QStringLiteral("3042"), false, 250, false,
                          want),
              QString());
    EXPECT_EQ(block->unitsPerEm, 2048);
    ASSERT_EQ(block->points.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(block->points[i].x, want[i].x) << i;
        EXPECT_EQ(block->points[i].y, want[i].y) << i;
    }

    // The notice, then Cancel: an instance started for the command ends with it.
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    QThread::msleep(500);
    m_display.Focus(m_display.WaitForWindow(kMiddleDialogTitle, 10000));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << "still running; windows:\n"
                                                    << m_display.ProgramWindowTitles().toStdString();
    EXPECT_EQ(m_display.ProgramExitCode(), 0);
}

TEST_F(MakeMiddleFileProgram, TheFileMenuBuildsTheWholeFontIntoTheFileTheSaveDialogTakes)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize or fontTools is missing";
    const QString bold = MakeBoldFont();
    ASSERT_FALSE(bold.isEmpty());
    // Font 1 in a folder of the user's, where the build's log may go.
    const QString font1 = m_display.ProgramHome() + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, font1));
    const QString output = m_display.ProgramHome() + QStringLiteral("/middle.ttf");
    m_display.InProgramHome([&] {
        KvMakeMiddleFields f;
        f.font1Path = font1;
        f.font2Path = bold;
        f.rateText = QStringLiteral("50");
        f.targetType = 0;
        WriteMakeMiddleSettings(f);
    });
    ASSERT_TRUE(m_display.StartProgram({}));
    ASSERT_FALSE(m_display.WaitForMainWindow().isEmpty()) << m_display.ProgramWindowTitles().toStdString();

    // ファイル: the item is the third from the end (before 全終了 and アプリケーションの終了).
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f")}));
    QThread::msleep(800);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up")}));
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("makemiddlefile_menu")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    const QString dialog = m_display.WaitForWindow(kMiddleDialogTitle, 30000);
    ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    m_display.Focus(dialog);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("makemiddlefile_whole")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));

    // The save dialog takes the output's path; the build writes it whole.
    QThread::msleep(1500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(m_display.Type(output));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFile::exists(output); }, 120000))
        << "nothing built; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("makemiddlefile_done")).isEmpty());
    EXPECT_TRUE(m_display.ProgramRunning());

    const fontwrite::OtsResult ots = fontwrite::RunOts(output);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
    // あ as the trial interpolates it at the same rate.
    KvMiddleTrial trial;
    std::vector<CGlyphPoint> want;
    ASSERT_EQ(trial.Build(font1, bold, QStringLiteral("3042"), false, 50, false, want), QString());
    FakeHost host;
    CKanvelDoc built;
    ASSERT_TRUE(built.OnOpenDocument(output));
    std::vector<CGlyphPoint> got;
    built.ReadGlyphOfIndex(got, built.FindGlyphIndex(0x3042, 0, kCodeTypeUnicode, false), built.m_fontFile.Reader());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
    }
}

} // namespace
