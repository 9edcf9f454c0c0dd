// The whole program on a virtual display of 1600 by 1000 pixels under a window
// manager, with fresh settings: the help window and the character table, opened for
// the first time, lie wholly on the screen with their frames (they opened partly below
// its bottom edge). The screen is kept as test-artifacts/new_windows_on_screen.png.

#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;

TEST(NewWindowsOnScreenProgram, TheHelpWindowAndTheCharacterTableOpenOnTheScreen)
{
    KV_REQUIRE(KvVirtualDisplay::MissingTools().isEmpty())
        << "not installed: " << KvVirtualDisplay::MissingTools().join(QStringLiteral(", ")).toStdString();
    KV_REQUIRE(QFileInfo(KvVirtualDisplay::BuiltProgram()).isExecutable()) << "the program is not built";
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    const QSize screenSize(1600, 1000);
    KvVirtualDisplay display;
    ASSERT_TRUE(display.Start(screenSize)) << "Xvfb did not start";
    ASSERT_TRUE(display.StartWindowManager()) << "openbox did not start";
    ASSERT_TRUE(display.StartProgram({kIpaexGothic}));
    const QString main = display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << display.ProgramWindowTitles().toStdString();

    // ヘルプ > 目次 (F1), then 表示 > 文字一覧.
    ASSERT_TRUE(display.Keys({QStringLiteral("F1")}));
    const QString help = display.WaitForWindow(QStringLiteral("Kanvel ヘルプ"));
    ASSERT_FALSE(help.isEmpty()) << display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(display.Focus(main));
    ASSERT_TRUE(display.Keys({QStringLiteral("alt+v"), QStringLiteral("h")}));
    const QString table = display.WaitForWindow(QStringLiteral(" - 文字一覧"));
    ASSERT_FALSE(table.isEmpty()) << display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);   // let the window manager settle the frames
    EXPECT_FALSE(display.Screenshot(QStringLiteral("new_windows_on_screen")).isEmpty());

    const QRect screen(QPoint(0, 0), screenSize);
    for (const QString& window : {help, table}) {
        SCOPED_TRACE(display.WindowTitle(window).toStdString());
        const std::optional<QRect> inside = display.WindowGeometry(window);
        ASSERT_TRUE(inside.has_value());
        EXPECT_TRUE(screen.contains(*inside)) << "at " << inside->x() << "," << inside->y() << " size "
                                              << inside->width() << "x" << inside->height();
        // Its frame too: the title bar above, the border below.
        EXPECT_GE(inside->top(), 10);
        EXPECT_LE(inside->bottom(), screen.bottom() - 2);
    }
}

// On a screen of 1024 by 768 with fresh settings the main window opens whole, its status
// bar above the screen's bottom edge (it opened 1024 by 768 inside its frame). The screen
// is kept as test-artifacts/main_window_on_small_screen.png.
TEST(NewWindowsOnScreenProgram, TheMainWindowFitsAScreenOf1024By768)
{
    KV_REQUIRE(KvVirtualDisplay::MissingTools().isEmpty())
        << "not installed: " << KvVirtualDisplay::MissingTools().join(QStringLiteral(", ")).toStdString();
    KV_REQUIRE(QFileInfo(KvVirtualDisplay::BuiltProgram()).isExecutable()) << "the program is not built";
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    const QSize screenSize(1024, 768);
    KvVirtualDisplay display;
    ASSERT_TRUE(display.Start(screenSize)) << "Xvfb did not start";
    ASSERT_TRUE(display.StartWindowManager()) << "openbox did not start";
    ASSERT_TRUE(display.StartProgram({kIpaexGothic}));
    const QString main = display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);   // let the window manager settle the frame
    EXPECT_FALSE(display.Screenshot(QStringLiteral("main_window_on_small_screen")).isEmpty());
    // The window's size as the server has it, with room for the frame's title bar and
    // borders (the position xdotool reports of a framed window counts the frame twice).
    const std::optional<QRect> inside = display.WindowGeometry(main);
    ASSERT_TRUE(inside.has_value());
    EXPECT_LE(inside->width(), screenSize.width() - 4) << "size " << inside->width() << "x" << inside->height();
    EXPECT_LE(inside->height(), screenSize.height() - 20) << "size " << inside->width() << "x" << inside->height();
}

} // namespace
