// The whole program on a virtual display, started with /MakeMiddleFile: the dialog
// opens by itself, the one-character trial typed into it puts on the clipboard (read
// back with xclip) the block of the interpolated glyph, and Cancel ends the program.
// The dialog's screen is kept in test-artifacts/ (makemiddlefile_dialog.png).

#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include "document/middlefont.h"
#include "editview/outlinedrag.h"
#include "shell/makemiddlefiledlg.h"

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
        if (!p.waitForFinished(10000))
            return {};
        return p.readAllStandardOutput();
    }
};

TEST_F(MakeMiddleFileProgram, TheTrialGoesToTheClipboardAndCancelEndsTheProgram)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/xclip"))) << "xclip is missing";
    // Font 2: IPAex Gothic emboldened with fontTools.
    const QString bold = m_display.ProgramHome() + QStringLiteral("/bold.ttf");
    QProcess make;
    make.start(QStringLiteral("/usr/bin/python3"),
               {testenv::SourceDir() + QStringLiteral("/tests/document/middlefont_check.py"), QStringLiteral("make"),
                ipafonts::kIpaexGothic, bold});
    ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();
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

} // namespace
