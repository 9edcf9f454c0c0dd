// The whole program on a virtual display with the related-character window: opened
// through the View menu on 海 in IPAex Mincho, a relative double-clicked opens in its
// own edit window, and Ctrl+PageDown moves the active window on while the list follows.
// The screens are kept in test-artifacts/ (relationship_open.png,
// relationship_opened_relative.png, relationship_next.png) to be looked at.

#include "platform/settingsstore.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kIpaexMincho = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf");

class RelationshipProgram : public KvVirtualDisplayTest {};

// Pixels that differ between two screens outside (inside) a window's rectangle.
int ChangedPixels(const QImage& a, const QImage& b, const QRect& window, bool inside)
{
    if (a.isNull() || a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (window.contains(x, y) == inside && a.pixel(x, y) != b.pixel(x, y))
                ++n;
        }
    }
    return n;
}
int ChangedOutside(const QImage& a, const QImage& b, const QRect& window)
{
    return ChangedPixels(a, b, window.adjusted(-8, -40, 8, 8), false);
}
int ChangedInside(const QImage& a, const QImage& b, const QRect& window)
{
    return ChangedPixels(a, b, window, true);
}

TEST_F(RelationshipProgram, OpensOnTheCharacterAndOpensARelativeInItsOwnWindow)
{
    KV_REQUIRE(QFile::exists(kIpaexMincho)) << "IPAex Mincho (fonts-ipaexfont-mincho) is not installed";
    const QString font = testenv::MakeTempDir(QStringLiteral("relationshipprogram")) + QStringLiteral("/ipaexm.ttf");
    ASSERT_TRUE(QFile::copy(kIpaexMincho, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    m_display.InProgramHome([] {
        RegWriteDWORD(QStringLiteral("BushuRelationshipWnd"), QStringLiteral("NewWindow"), 1);
        RegWriteDWORD(QStringLiteral("BushuRelationshipWnd"), QStringLiteral("DispCode"), 1);
    });

    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);

    // 海 through 文字指定 (Ctrl+T), by its Unicode code.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+t")}));
    const QString select = m_display.WaitForWindow(QStringLiteral("^文字指定$"), 15000);
    ASSERT_FALSE(select.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+u")}));
    ASSERT_TRUE(m_display.Focus(select));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+d")}));
    ASSERT_TRUE(m_display.Type(QStringLiteral("6D77")));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^文字指定$")));
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("relationship_sea")).isEmpty());

    // 表示(&V) > 関連文字一覧(&K)
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("k")}));
    const QString related = m_display.WaitForWindow(QStringLiteral(" - 関連文字一覧$"), 15000);
    ASSERT_FALSE(related.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("relationship_open")).isEmpty());

    // The first relative of 海 in Unicode order: 侮 (U+4FAE), of its phonetic series.
    const std::optional<QRect> at = m_display.WindowGeometry(related);
    ASSERT_TRUE(at.has_value());
    const QImage opened(m_display.Screenshot(QStringLiteral("relationship_open")));
    // Below the dialog bar, inside the first cell's glyph area.
    ASSERT_TRUE(m_display.Click(at->topLeft() + QPoint(26, 100), 1, 2));
    // The edit windows are not windows of the display: a new one shows as pixels of the
    // main window outside the related window that changed (once the program has drawn
    // it: a loaded machine draws late).
    QImage relative;
    KvVirtualDisplay::WaitUntil(
        [&] {
            relative = QImage(m_display.Screenshot(QStringLiteral("relationship_opened_relative")));
            return ChangedOutside(opened, relative, *at) > 2000;
        },
        5000, 500);
    QThread::msleep(500);
    relative = QImage(m_display.Screenshot(QStringLiteral("relationship_opened_relative")));
    EXPECT_GT(ChangedOutside(opened, relative, *at), 2000) << "no new edit window";

    // Ctrl+PageDown in the edit window: the next character, and the list follows it.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Next")}));
    QImage next;
    KvVirtualDisplay::WaitUntil(
        [&] {
            next = QImage(m_display.Screenshot(QStringLiteral("relationship_next")));
            return ChangedOutside(relative, next, *at) > 500 && ChangedInside(relative, next, *at) > 500;
        },
        5000, 500);
    EXPECT_GT(ChangedOutside(relative, next, *at), 500) << "the edit window did not move on";
    EXPECT_GT(ChangedInside(relative, next, *at), 500) << "the list did not follow";
    EXPECT_TRUE(m_display.ProgramRunning());
}

} // namespace
