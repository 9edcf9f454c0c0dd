// The whole program on a virtual display, as a user of a desktop program expects it to
// behave: a menu item under the keyboard says in the status bar what it does; Help >
// Contents starts the manual's viewer at once, on its own; the Up key steps a number
// field that has spin buttons. The screens are kept in test-artifacts/
// (status_prompt_before.png, status_prompt_help.png, spin_up_grid_size.png).

#include "ipafonts.h"
#include "require.h"
#include "screenpixels.h"
#include "storedsettings.h"
#include "virtualdisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using screenpixels::Differing;
using storedsettings::StoredSetting;

class DesktopMannersProgram : public KvVirtualDisplayTest {};

TEST_F(DesktopMannersProgram, PromptsInTheStatusBarHelpAtOnceAndTheUpKeyInASpinField)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    // The user's viewer of text files: a stand-in that notes its parent process and
    // its arguments. The build's manual is its description, a text file.
    QString viewerOutput;
    m_display.InProgramHome([&] {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString script = data + QStringLiteral("/viewer.sh");
        viewerOutput = data + QStringLiteral("/viewer.out");
        QDir().mkpath(data + QStringLiteral("/applications"));
        QDir().mkpath(config);
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\n{ echo \"$PPID\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" + viewerOutput.toUtf8()
                + ".part\"\nmv \"" + viewerOutput.toUtf8() + ".part\" \"" + viewerOutput.toUtf8() + "\"\n");
        s.close();
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        QFile d(data + QStringLiteral("/applications/kvviewer.desktop"));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + script.toUtf8() + " %u\n");
        d.close();
        QFile m(config + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write("[Default Applications]\ntext/markdown=kvviewer.desktop;\ntext/plain=kvviewer.desktop;\n"
                "text/html=kvviewer.desktop;\n");
    });
    ASSERT_FALSE(viewerOutput.isEmpty());

    ASSERT_TRUE(m_display.StartProgram({ipafonts::kIpaGothic}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    const std::optional<QRect> mainRect = m_display.WindowGeometry(main);
    ASSERT_TRUE(mainRect);
    // The status bar's message, at the foot of the window, left of the zoom slider.
    const QRect statusText(mainRect->left() + 2, mainRect->bottom() - 22, mainRect->width() / 3, 20);
    const QImage before = m_display.SettledRegion(statusText, QStringLiteral("status_prompt_before"));

    // The Help menu opened from the keyboard: its first item, 目次, is under the
    // keyboard, and the status bar says what it does.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+h")}));
    const QImage prompt = m_display.SettledRegion(statusText, QStringLiteral("status_prompt_help"),
                                                  [&](const QImage& now) { return Differing(before, now) > 20; });
    EXPECT_GT(Differing(before, prompt), 20) << "no prompt in the status bar";

    // Chosen: the viewer starts at once, as a process of its own.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFileInfo::exists(viewerOutput); }, 15000))
        << "the manual's viewer did not start";
    EXPECT_LT(clock.elapsed(), 10000);
    QFile out(viewerOutput);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QStringList seen = QString::fromUtf8(out.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_NE(seen[0].toLongLong(), m_display.ProgramPid()) << "the viewer is the program's child";
    EXPECT_TRUE(seen[1].startsWith(QStringLiteral("file:///")) && seen[1].endsWith(QStringLiteral("README.md")))
        << seen[1].toStdString();

    // 編集 > オプション, the grid page: its smallest drawn spacing, 8 at first, three
    // steps up by the Up key in its field, which OK stores as 11.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+e"), QStringLiteral("o")}));
    const QString sheet = m_display.WaitForWindow(QStringLiteral("^編集オプション$"), 15000);
    QThread::msleep(500);
    ASSERT_TRUE(!sheet.isEmpty() && m_display.Focus(sheet)) << m_display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Tab"), QStringLiteral("alt+d"), QStringLiteral("Up"),
                                QStringLiteral("Up"), QStringLiteral("Up")}));
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("spin_up_grid_size")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^編集オプション$")));
    const QString ini = m_display.ProgramHome() + QStringLiteral("/config/TornvikSystem/Kanvel/14.1.0.ini");
    EXPECT_EQ(StoredSetting(ini, QStringLiteral("nViewGridSizeMin")), QStringLiteral("dword:0000000b"));

    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();
    EXPECT_EQ(m_display.ProgramExitCode(), 0);
}

} // namespace
