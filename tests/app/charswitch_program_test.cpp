// The whole program on a virtual display with a Japanese and a US keyboard layout:
// Ctrl+PageDown and Ctrl+PageUp step the edit window of an IPA Gothic copy to the next
// and previous character, Ctrl+T opens a typed code, the drop-down of the
// 他の文字：同じウィンドウ button opens it again from its list, and F5 (the zoom tool,
// then a click) and F6 zoom in and back. The window shows its character in its title
// and code bar, so the window's pictures are compared: a step changes them, and coming
// back to a character brings back its picture. The screens are kept in test-artifacts/
// (charswitch_*.png) to be looked at.

#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using ipafonts::kIpaGothic;

constexpr int kStatusBarHeight = 22;
// The edit window's title, code fields and drawing, from the main window's corner:
// right of the bar's history buttons, whose state changes with each step.
constexpr QRect kCharacterPart{145, 84, 370, 395};
// The zoom box on the view bar.
constexpr QRect kZoomBox{279, 52, 56, 24};
// The arrow of the 他の文字：同じウィンドウ button on the view bar (second bar row),
// from the main window's corner: the bars' layout is fixed by the test's own fonts.
constexpr QPoint kOtherSameArrow{161, 69};

class CharSwitchProgram : public KvVirtualDisplayTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        KvVirtualDisplayTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
        m_font = testenv::MakeTempDir(QStringLiteral("charswitch")) + QStringLiteral("/ipag.ttf");
        ASSERT_TRUE(QFile::copy(kIpaGothic, m_font));
        QFile::setPermissions(m_font, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(m_display.SetKeyboardLayout(QString::fromLatin1(GetParam())));
    }

    QString ShotName(const QString& name) const
    {
        return QStringLiteral("charswitch_%1_%2").arg(QLatin1String(GetParam()), name);
    }
    // What the edit window shows of its character.
    QImage Window(const QString& name, const std::function<bool(const QImage&)>& awaited = {})
    {
        return m_display.SettledRegion(kCharacterPart.translated(m_window.topLeft()), ShotName(name), awaited);
    }
    // The view bar's zoom box and the status bar's percentage and slider. Once the
    // pointer was over the glyph the status bar also shows its place there, which
    // moves the percentage: then the zoom box alone is compared.
    QImage ZoomShown(const QString& name, const std::function<bool(const QImage&)>& awaited = {},
                     bool withStatusBar = true)
    {
        const QRect box = kZoomBox.translated(m_window.topLeft());
        const int half = m_window.width() / 2;
        const QRect status(m_window.left() + half, m_window.bottom() - kStatusBarHeight, m_window.width() - half,
                           kStatusBarHeight);
        return m_display.SettledRegion(withStatusBar ? box.united(status) : box, ShotName(name), awaited);
    }
    static std::function<bool(const QImage&)> Differs(const QImage& from)
    {
        return [from](const QImage& picture) { return picture != from; };
    }
    static std::function<bool(const QImage&)> Equals(const QImage& to)
    {
        return [to](const QImage& picture) { return picture == to; };
    }

    QString m_font;
    QRect m_window;
};

TEST_P(CharSwitchProgram, KeysAndTheCodeListSwitchCharactersAndF5F6Zoom)
{
    ASSERT_TRUE(m_display.StartProgram({m_font}));
    const QString main = m_display.WaitForMainWindow(60000);
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);   // the edit window fits itself after it shows
    const std::optional<QRect> geometry = m_display.WindowGeometry(main);
    ASSERT_TRUE(geometry.has_value());
    m_window = *geometry;

    // あ, the first character shown; the next is ぃ, and back again.
    const QImage first = Window(QStringLiteral("first"));
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Next")}));
    const QImage next = Window(QStringLiteral("next"), Differs(first));
    EXPECT_NE(next, first) << "Ctrl+PageDown did not step to the next character";
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Prior")}));
    EXPECT_EQ(Window(QStringLiteral("previous"), Equals(first)), first) << "Ctrl+PageUp did not come back to あ";

    // Ctrl+T, Unicode, 3044: い opens in the same window and joins the code list.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+t")}));
    ASSERT_FALSE(m_display.WaitForWindow(QStringLiteral("^文字指定$")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+u"), QStringLiteral("alt+d")}));
    ASSERT_TRUE(m_display.Type(QStringLiteral("3044")));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^文字指定$")));
    ASSERT_TRUE(m_display.Focus(main));   // with no window manager nobody gives it back
    const QImage typed = Window(QStringLiteral("typed"), Differs(first));
    EXPECT_NE(typed, first) << "the typed code did not open";
    // The previous character of い is ぃ, the character the first step reached.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Prior")}));
    EXPECT_EQ(Window(QStringLiteral("before_typed"), Equals(next)), next);

    // The code list of the button's drop-down opens い again.
    ASSERT_TRUE(m_display.Click(m_window.topLeft() + kOtherSameArrow));
    QThread::msleep(500);
    m_display.Screenshot(ShotName(QStringLiteral("code_list")));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    EXPECT_EQ(Window(QStringLiteral("from_list"), Equals(typed)), typed) << "the code list did not reopen い";

    // F5 takes the zoom tool, whose click zooms in; F6 goes back to the zoom before.
    const QImage fitted = ZoomShown(QStringLiteral("zoom_fitted"));
    const QImage fittedBox = ZoomShown(QStringLiteral("zoom_fitted_box"), {}, false);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("F5")}));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Click(m_window.topLeft() + QPoint(250, 300)));
    EXPECT_NE(ZoomShown(QStringLiteral("zoom_f5"), Differs(fitted)), fitted) << "F5 and a click did not zoom in";
    ASSERT_TRUE(m_display.Keys({QStringLiteral("F6")}));
    EXPECT_EQ(ZoomShown(QStringLiteral("zoom_f6"), Equals(fittedBox), false), fittedBox) << "F6 did not zoom back";
    EXPECT_TRUE(m_display.ProgramRunning());
}

INSTANTIATE_TEST_SUITE_P(Layouts, CharSwitchProgram, testing::Values("jp", "us"));

} // namespace
