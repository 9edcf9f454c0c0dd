// The whole program on a virtual display with a Japanese and a US keyboard layout, on
// a copy of IPA Gothic: Ctrl++ (and the numeric pad's +), Ctrl+-, Ctrl+@ and F4 zoom
// the edit window; Ctrl+PageDown and Ctrl+PageUp step it to the next and previous
// character, Ctrl+T opens a typed code, the drop-down of the 他の文字：同じウィンドウ
// button opens it again from its list, and F5 (the zoom tool, then a click) and F6 zoom
// in and back. What the keys change is compared in pictures of the screen: the status
// bar's percentage and slider, the view bar's zoom box, and the edit window's title,
// code bar and drawing; coming back to a state brings back its picture. The screens
// are kept in test-artifacts/ (viewkeys_*.png) to be looked at.

#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using ipafonts::kIpaGothic;

constexpr int kStatusBarHeight = 22;
// From the main window's corner (the bars' layout is fixed by the test's own fonts):
// the edit window's title, code fields and drawing, right of the bar's history
// buttons, whose state changes with each step;
constexpr QRect kCharacterPart{145, 84, 370, 395};
// the zoom box on the view bar;
constexpr QRect kZoomBox{279, 52, 56, 24};
// the arrow of the 他の文字：同じウィンドウ button on the view bar.
constexpr QPoint kOtherSameArrow{161, 69};

class ViewKeysProgram : public KvVirtualDisplayTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        KvVirtualDisplayTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
        KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
            << "setxkbmap (x11-xkb-utils) is not installed";
        m_font = testenv::MakeTempDir(QStringLiteral("viewkeys")) + QStringLiteral("/ipag.ttf");
        ASSERT_TRUE(QFile::copy(kIpaGothic, m_font));
        QFile::setPermissions(m_font, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(m_display.SetKeyboardLayout(QString::fromLatin1(GetParam())));
    }

    // Starts the program on the font; its main window, empty when it did not show.
    QString Start()
    {
        if (!m_display.StartProgram({m_font}))
            return {};
        const QString main = m_display.WaitForMainWindow(60000);
        EXPECT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        QThread::msleep(1000);   // the edit window fits itself after it shows
        const std::optional<QRect> geometry = m_display.WindowGeometry(main);
        if (!geometry)
            return {};
        m_window = *geometry;
        return main;
    }

    QString ShotName(const QString& name) const
    {
        return QStringLiteral("viewkeys_%1_%2").arg(QLatin1String(GetParam()), name);
    }
    // The status bar's strip once it settled on what is awaited.
    QImage StatusStrip(const QString& name, const std::function<bool(const QImage&)>& awaited = {})
    {
        return m_display.SettledRegion(
            QRect(m_window.left(), m_window.bottom() - kStatusBarHeight, m_window.width(), kStatusBarHeight),
            ShotName(name), awaited);
    }
    // What the edit window shows of its character.
    QImage CharacterShown(const QString& name, const std::function<bool(const QImage&)>& awaited = {})
    {
        return m_display.SettledRegion(kCharacterPart.translated(m_window.topLeft()), ShotName(name), awaited);
    }
    // The view bar's zoom box and the status bar's right half, with the percentage and
    // slider. Once the pointer was over the glyph the status bar also shows its place
    // there, which moves the percentage: then the zoom box alone is compared.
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

    bool Press(const QString& key) { return m_display.Keys({key}); }

    QString m_font;
    QRect m_window;
};

TEST_P(ViewKeysProgram, ZoomKeysChangeTheZoomShownAndFittingBringsItBack)
{
    ASSERT_FALSE(Start().isEmpty());

    const QImage fitted = StatusStrip(QStringLiteral("fitted"));
    ASSERT_FALSE(fitted.isNull());
    // One level up: the percentage changes.
    ASSERT_TRUE(Press(QStringLiteral("ctrl+plus")));
    const QImage up = StatusStrip(QStringLiteral("ctrl_plus"), Differs(fitted));
    EXPECT_NE(up, fitted) << "Ctrl++ did not zoom";
    // One level down from there: it changes again.
    ASSERT_TRUE(Press(QStringLiteral("ctrl+minus")));
    const QImage down = StatusStrip(QStringLiteral("ctrl_minus"), Differs(up));
    EXPECT_NE(down, up) << "Ctrl+- did not zoom";
    // Ctrl+@ twice: the fit flag (cleared by the level steps) is set and then cleared,
    // so the first press fits; the second changes nothing.
    ASSERT_TRUE(Press(QStringLiteral("ctrl+at")));
    EXPECT_EQ(StatusStrip(QStringLiteral("ctrl_at"), Equals(fitted)), fitted) << "Ctrl+@ did not fit the window";
    // The numeric pad's + zooms too; F4 fits again (and takes the zoom tool).
    ASSERT_TRUE(Press(QStringLiteral("ctrl+KP_Add")));
    EXPECT_NE(StatusStrip(QStringLiteral("ctrl_kp_add"), Differs(fitted)), fitted) << "Ctrl with the pad's + did not zoom";
    ASSERT_TRUE(Press(QStringLiteral("F4")));
    EXPECT_EQ(StatusStrip(QStringLiteral("f4"), Equals(fitted)), fitted) << "F4 did not fit the window";
    EXPECT_TRUE(m_display.ProgramRunning());
}

TEST_P(ViewKeysProgram, KeysAndTheCodeListSwitchCharactersAndF5F6Zoom)
{
    const QString main = Start();
    ASSERT_FALSE(main.isEmpty());

    // あ, the first character shown; the next is ぃ, and back again.
    const QImage first = CharacterShown(QStringLiteral("first"));
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Next")}));
    const QImage next = CharacterShown(QStringLiteral("next"), Differs(first));
    EXPECT_NE(next, first) << "Ctrl+PageDown did not step to the next character";
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Prior")}));
    EXPECT_EQ(CharacterShown(QStringLiteral("previous"), Equals(first)), first) << "Ctrl+PageUp did not come back to あ";

    // Ctrl+T, Unicode, 3044: い opens in the same window and joins the code list.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+t")}));
    ASSERT_FALSE(m_display.WaitForWindow(QStringLiteral("^文字指定$")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+u"), QStringLiteral("alt+d")}));
    ASSERT_TRUE(m_display.Type(QStringLiteral("3044")));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^文字指定$")));
    ASSERT_TRUE(m_display.Focus(main));   // with no window manager nobody gives it back
    const QImage typed = CharacterShown(QStringLiteral("typed"), Differs(first));
    EXPECT_NE(typed, first) << "the typed code did not open";
    // The previous character of い is ぃ, the character the first step reached.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Prior")}));
    EXPECT_EQ(CharacterShown(QStringLiteral("before_typed"), Equals(next)), next);

    // The code list of the button's drop-down opens い again.
    ASSERT_TRUE(m_display.Click(m_window.topLeft() + kOtherSameArrow));
    QThread::msleep(500);
    m_display.Screenshot(ShotName(QStringLiteral("code_list")));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    EXPECT_EQ(CharacterShown(QStringLiteral("from_list"), Equals(typed)), typed) << "the code list did not reopen い";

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

INSTANTIATE_TEST_SUITE_P(Layouts, ViewKeysProgram, testing::Values("jp", "us"));

} // namespace
