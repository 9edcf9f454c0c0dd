// The whole program on a virtual display with a window manager: the help a modal
// dialog opens leaves the dialog above the main window it belongs to. After ヘルプ in
// 外字のリンク, a click on the main window's title bar must not bring the main window
// over the dialog (which would hide the one window that takes input); the dialog
// stays above it and answers Escape. The screen is kept as modalhelp_after_click.png.

#include "require.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// How many of the region's pixels of a screenshot are exactly the colour.
int PixelsOf(const QImage& image, const QRect& region, QRgb colour)
{
    int count = 0;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

class ModalHelpProgram : public KvVirtualDisplayTest {};

TEST_F(ModalHelpProgram, AfterHelpAClickOnTheMainWindowLeavesItsModalDialogAboveIt)
{
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/xprop"))) << "x11-utils is not installed";
    ASSERT_TRUE(m_display.StartWindowManager());
    ASSERT_TRUE(m_display.StartProgram({}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();

    const QString title = QStringLiteral("^外字のリンク$");
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+g")}));
    const QString dialog = m_display.WaitForWindow(title, 20000);
    ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    ASSERT_TRUE(m_display.Focus(dialog));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+h")}));
    const QString help = m_display.WaitForWindow(QStringLiteral("Kanvel ヘルプ$"), 20000);
    ASSERT_FALSE(help.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);

    // The main window's title bar: just above its client area, in the middle of a
    // part the dialog and the help window leave free.
    const std::optional<QRect> mainArea = m_display.WindowGeometry(main);
    const std::optional<QRect> dialogArea = m_display.WindowGeometry(dialog);
    const std::optional<QRect> helpArea = m_display.WindowGeometry(help);
    ASSERT_TRUE(mainArea && dialogArea && helpArea);
    QPoint titleBar(mainArea->left() + 60, mainArea->top() - 8);
    for (int x = mainArea->left() + 60; x < mainArea->right() - 60; x += 20) {
        const QPoint p(x, mainArea->top() - 8);
        if (!dialogArea->adjusted(-10, -30, 10, 10).contains(p) && !helpArea->adjusted(-10, -30, 10, 10).contains(p)) {
            titleBar = p;
            break;
        }
    }
    ASSERT_GE(titleBar.y(), 0) << "the main window has no title bar on the screen";
    ASSERT_TRUE(m_display.Click(titleBar));
    QThread::msleep(1500);

    const QString shot = m_display.Screenshot(QStringLiteral("modalhelp_after_click"));
    ASSERT_FALSE(shot.isEmpty());
    const QList<qulonglong> stacking = m_display.StackingOrder();
    const qsizetype mainAt = stacking.indexOf(main.toULongLong());
    const qsizetype dialogAt = stacking.indexOf(dialog.toULongLong());
    ASSERT_GE(mainAt, 0);
    ASSERT_GE(dialogAt, 0);
    EXPECT_GT(dialogAt, mainAt) << "the main window came over its modal dialog";

    // What the screen shows: the middle of the dialog (its list) is not the main
    // window's background, which is seen beside the dialog.
    const QImage image(shot);
    const QPoint beside((mainArea->left() + dialogArea->left()) / 2, dialogArea->center().y());
    ASSERT_TRUE(image.rect().contains(beside));
    const QRect middle(dialogArea->center() - QPoint(40, 20), QSize(80, 40));
    EXPECT_LT(PixelsOf(image, middle, image.pixel(beside)), middle.width() * middle.height() / 2)
        << "the main window's background covers the dialog";

    // The dialog takes the user's keys: Escape ends it.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(m_display.WaitForWindowGone(title, 10000)) << "the dialog did not answer Escape";
}

} // namespace
