// Windows found and changed through the installed window system (a fake here), and
// the answers that need no window.

#include "fakehost.h"

#include "platform/windowsystem.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Keeps its windows in a map by handle, so a test can set up windows directly and read back what
// the functions under test did to them.
class FakeWindowSystem final : public KvWindowSystem {
public:
    struct Window {
        QString className;
        QString caption;
        int outerW, outerH, clientW, clientH;
    };
    std::map<KvWindowHandle, Window> windows;
    // Counts calls of SetWindowText, so that a call with an unchanged text can be told from no
    // call at all.
    int textSets = 0;

    // An empty class name or caption matches any window. Names are compared exactly, including
    // case, and when several windows match, the one with the lowest handle is returned, as the map
    // is ordered.
    KvWindowHandle FindWindow(const QString& className, const QString& caption) const override
    {
        for (const auto& [handle, w] : windows) {
            if ((className.isEmpty() || w.className == className) && (caption.isEmpty() || w.caption == caption))
                return handle;
        }
        return kNoWindow;
    }
    QString GetWindowText(KvWindowHandle window) const override
    {
        const auto it = windows.find(window);
        return it == windows.end() ? QString() : it->second.caption;
    }
    void SetWindowText(KvWindowHandle window, const QString& text) override
    {
        ++textSets;
        // An unknown handle would create a new entry here, so a call for a window that does not
        // exist leaves a trace in the map.
        windows[window].caption = text;
    }
    bool GetWindowSizes(KvWindowHandle window, int& outerW, int& outerH, int& clientW, int& clientH) const override
    {
        const auto it = windows.find(window);
        // The outputs are left untouched for an unknown window; callers must look at the result
        // before they use the sizes.
        if (it == windows.end())
            return false;
        outerW = it->second.outerW;
        outerH = it->second.outerH;
        clientW = it->second.clientW;
        clientH = it->second.clientH;
        return true;
    }
    void SetWindowOuterSize(KvWindowHandle window, int width, int height) override
    {
        windows[window].outerW = width;
        windows[window].outerH = height;
    }
};

// Installs the fake for each test and puts the former window system back afterwards. Without that,
// the installed pointer would outlive m_system, which is destroyed with the fixture.
class WindowSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The outer size is 20 wider and 60 higher than the client area; the resize test relies on
        // these differences.
        m_system.windows[5] = {QStringLiteral("KanvelMainFrame"), QStringLiteral("Kanvel"), 800, 600, 780, 540};
        m_system.windows[9] = {QStringLiteral("PellaneMainFrame"), QStringLiteral("Pellane"), 300, 200, 290, 170};
        m_previous = SetWindowSystem(&m_system);
    }
    void TearDown() override { SetWindowSystem(m_previous); }

    FakeWindowSystem m_system;
    KvWindowSystem* m_previous = nullptr;
};

TEST_F(WindowSystem, FoundByClassAndCaption)
{
    EXPECT_EQ(FindWindowByClassAndCaption(QStringLiteral("PellaneMainFrame"), QString()), 9u);
    EXPECT_EQ(FindWindowByClassAndCaption(QString(), QStringLiteral("Kanvel")), 5u);
    EXPECT_EQ(FindWindowByClassAndCaption(QStringLiteral("KanvelMainFrame"), QStringLiteral("kanvel")), kNoWindow);
    // With no window system installed, a search finds nothing, even for a class that was there
    // before. TearDown still restores the former one.
    SetWindowSystem(nullptr);
    EXPECT_EQ(FindWindowByClassAndCaption(QStringLiteral("KanvelMainFrame"), QString()), kNoWindow);
}

TEST_F(WindowSystem, TextIsSetOnlyWhenItChanges)
{
    EXPECT_FALSE(SetWindowTextIfChanged(5, QStringLiteral("Kanvel")));
    EXPECT_EQ(m_system.textSets, 0);
    EXPECT_TRUE(SetWindowTextIfChanged(5, QStringLiteral("新しい題")));
    EXPECT_EQ(m_system.windows[5].caption, QStringLiteral("新しい題"));
    // Texts that differ only past what is compared count as the same.
    const QString longText(600, u'a');
    EXPECT_TRUE(SetWindowTextIfChanged(5, longText));
    // The b stands at index kWindowTextCompareMax - 1, so units from there on do not take part in
    // the comparison.
    EXPECT_FALSE(SetWindowTextIfChanged(5, longText.left(kWindowTextCompareMax - 1) + QStringLiteral("b")));
    EXPECT_FALSE(SetWindowTextIfChanged(kNoWindow, QStringLiteral("x")));
}

TEST_F(WindowSystem, ClientSizeSetsTheFrameAroundIt)
{
    // The frame is the outer size less the client size, 20 and 60, and is added to the wanted
    // client size: 400 + 20 = 420 and 300 + 60 = 360.
    ResizeWindowToClient(5, 400, 300);
    EXPECT_EQ(m_system.windows[5].outerW, 420);
    EXPECT_EQ(m_system.windows[5].outerH, 360);
    ResizeWindowToClient(77, 400, 300);   // unknown window: nothing
    // Setting a size for handle 77 would have added it to the fake's map, so a count of 0 shows
    // that no such call was made.
    EXPECT_EQ(m_system.windows.count(77), 0u);
}

TEST(WindowSystemWithoutWindows, ImeAndVirtualDesktopAnswers)
{
    FakeHost host;
    EXPECT_FALSE(ShowImeWordRegisterDialog(kNoWindow, U'あ', true));
    // The failure is told to the user in exactly one message, besides the false result.
    ASSERT_EQ(host.Texts().size(), 1);
    EXPECT_EQ(host.Texts()[0], QStringLiteral("IMEの単語登録ダイアログボックスを表示できませんでした。"));

    // The result is false while onDesktop remains true, so a caller that looks only at the flag
    // treats the window as being on the current desktop.
    bool onDesktop = true;
    EXPECT_FALSE(IsWindowOnCurrentVirtualDesktop(5, onDesktop));
    EXPECT_TRUE(onDesktop);
}

} // namespace
