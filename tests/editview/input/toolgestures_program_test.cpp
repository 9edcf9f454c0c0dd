// The whole program on a virtual display, on a copy of IPA Gothic: random clicks, drags,
// double clicks and keys over the edit window's drawing, the keys taking every drawing
// tool in turn (each tool's Ctrl+Shift shortcut, F5 for the zoom tool, N for the held
// scroll) besides the edit keys, so that every tool meets every gesture in every state
// the others leave behind: the program keeps running. A short run here; a long one by
// hand with KANVEL_RANDOM_RUN_SECONDS (KANVEL_RANDOM_SEED repeats one). The screens are
// kept in test-artifacts/ (toolgestures_*.png) to be looked at.

#include "ipafonts.h"
#include "randomgestures.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace {

// The edit window's drawing with its rulers (guides are pulled out of them), from the
// main window's corner, short of its title bar, its scroll bars and the window beyond
// (the bars' layout is fixed by the test's own fonts).
constexpr QRect kDrawing{44, 136, 446, 322};

class ToolGesturesProgram : public KvVirtualDisplayTest {};

TEST_F(ToolGesturesProgram, RandomGesturesWithEveryToolKeepTheProgramRunning)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    const QString font = testenv::MakeTempDir(QStringLiteral("toolgestures")) + QStringLiteral("/ipag.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow(60000);
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);   // the edit window fits itself after it shows
    const std::optional<QRect> window = m_display.WindowGeometry(main);
    ASSERT_TRUE(window.has_value());
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("toolgestures_before")).isEmpty());

    QStringList keys;
    // Every tool's shortcut (the letters of the drawing-tool menu), taken often.
    for (const char letter : {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q',
                              'r', 's', 't', 'u', 'z'})
        keys << QStringLiteral("ctrl+shift+%1").arg(QLatin1Char(letter));
    keys << keys;
    // The zoom tool and the zoom back, the held scroll, the mirrors and centring, and
    // the edit keys.
    keys << QStringList{QStringLiteral("F5"),     QStringLiteral("F6"),     QStringLiteral("n"),
                        QStringLiteral("ctrl+shift+v"), QStringLiteral("ctrl+shift+w"), QStringLiteral("ctrl+shift+x"),
                        QStringLiteral("ctrl+shift+y"), QStringLiteral("Escape"), QStringLiteral("Delete"),
                        QStringLiteral("ctrl+z"), QStringLiteral("ctrl+y"), QStringLiteral("ctrl+a"),
                        QStringLiteral("ctrl+c"), QStringLiteral("ctrl+x"), QStringLiteral("ctrl+v"),
                        QStringLiteral("Tab"),    QStringLiteral("shift+Tab"), QStringLiteral("Left"),
                        QStringLiteral("Up"),     QStringLiteral("ctrl+Right"), QStringLiteral("space"),
                        QStringLiteral("Menu")};
    KvRandomGestures gestures(m_display, kDrawing.translated(window->topLeft()), keys);
    const bool running = gestures.Run(KvRandomGestures::Seconds(20));
    std::cout << gestures.Log() << std::endl;
    EXPECT_TRUE(running) << gestures.Log();
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("toolgestures_after")).isEmpty());
    EXPECT_FALSE(m_display.ProgramWindows(QStringLiteral("Kanvel$")).isEmpty())
        << "the main window is gone; " << m_display.ProgramWindowTitles().toStdString();
}

} // namespace
