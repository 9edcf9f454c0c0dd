// The whole program on a virtual display with a Japanese and a US keyboard layout:
// Ctrl++ (and the numeric pad's +), Ctrl+-, Ctrl+@ and F4 zoom the edit window of IPA
// Gothic. The zoom shows in the status bar's percentage (and its slider), so the
// status bar's strip of the main window is compared: a zoom key changes it, and
// fitting to the window again brings back the strip of the fitted start. The screens
// are kept in test-artifacts/ (zoomkeys_*.png) to be looked at.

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

constexpr int kStatusStripHeight = 22;

class ZoomKeysProgram : public KvVirtualDisplayTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        KvVirtualDisplayTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
        KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
            << "setxkbmap (x11-xkb-utils) is not installed";
        m_font = testenv::MakeTempDir(QStringLiteral("zoomkeys")) + QStringLiteral("/ipag.ttf");
        ASSERT_TRUE(QFile::copy(kIpaGothic, m_font));
        QFile::setPermissions(m_font, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(m_display.SetKeyboardLayout(QString::fromLatin1(GetParam())));
    }

    // The status bar's strip once it settled on what is awaited.
    QImage StatusStrip(const QString& name, const std::function<bool(const QImage&)>& awaited = {})
    {
        return m_display.SettledRegion(
            QRect(m_window.left(), m_window.bottom() - kStatusStripHeight, m_window.width(), kStatusStripHeight),
            QStringLiteral("zoomkeys_%1_%2").arg(QLatin1String(GetParam()), name), awaited);
    }
    static std::function<bool(const QImage&)> Differs(const QImage& from)
    {
        return [from](const QImage& strip) { return strip != from; };
    }
    static std::function<bool(const QImage&)> Equals(const QImage& to)
    {
        return [to](const QImage& strip) { return strip == to; };
    }

    bool Press(const QString& key) { return m_display.Keys({key}); }

    QString m_font;
    QRect m_window;
};

TEST_P(ZoomKeysProgram, ZoomKeysChangeTheZoomShownAndFittingBringsItBack)
{
    ASSERT_TRUE(m_display.StartProgram({m_font}));
    const QString main = m_display.WaitForMainWindow(60000);
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);   // the edit window fits itself after it shows
    const std::optional<QRect> geometry = m_display.WindowGeometry(main);
    ASSERT_TRUE(geometry.has_value());
    m_window = *geometry;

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

INSTANTIATE_TEST_SUITE_P(Layouts, ZoomKeysProgram, testing::Values("jp", "us"));

} // namespace
