// The commands that arrange all instances' main windows, on the offscreen platform:
// the other instances (fakes on threads of their own, so they answer while this one
// waits) are asked where their windows are and then told where to put them; a
// minimised one and one that answers nonsense are left alone, and a request off every
// screen moves nothing.

#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "shell/instancechannel.h"
#include "shell/instanceregistry.h"
#include "shell/windowtilingcommands.h"

#include "shellfixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

#include <unistd.h>

namespace {

// Another instance: its registry block, and a channel on a thread of its own that
// answers with a fixed report and records where it was told to go.
class TilingPeer {
public:
    TilingPeer(KvWindowHandle window, KvInstanceMessage report) : m_report(report)
    {
        EXPECT_TRUE(m_block.Create());
        m_block.SetSharedMainWindow(window);
        m_channel = new KvInstanceChannel;
        m_channel->moveToThread(&m_thread);
        m_thread.start();
        bool listening = false;
        QMetaObject::invokeMethod(
            m_channel,
            [this, window, &listening] {
                m_channel->SetAnswerer([this](const KvInstanceMessage& m, KvWindowHandle) {
                    std::lock_guard lock(m_mutex);
                    if (m.message == kMsgQueryMainWindow)
                        return std::optional<KvInstanceMessage>(m_report);
                    m_placed.push_back(PlaceMainWindowRect(m));
                    return std::optional<KvInstanceMessage>(KvInstanceMessage{1, 0, 0});
                });
                listening = m_channel->Listen(window);
            },
            Qt::BlockingQueuedConnection);
        EXPECT_TRUE(listening);
    }
    ~TilingPeer()
    {
        QMetaObject::invokeMethod(m_channel, [this] { delete m_channel; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    std::vector<KvWinRect> Placed()
    {
        std::lock_guard lock(m_mutex);
        return m_placed;
    }

private:
    KvInstanceRegistry m_block;
    QThread m_thread;
    KvInstanceChannel* m_channel = nullptr;
    KvInstanceMessage m_report;
    std::mutex m_mutex;
    std::vector<KvWinRect> m_placed;
};

KvInstanceMessage Report(const KvWinRect& r, uint32_t flags = kReportPlacementKnown)
{
    KvInstanceMessage m = PlaceMainWindowRequest(r);
    m.message = flags;
    return m;
}

}   // namespace

TEST(WindowTilingCommands, EachInstancePlacesItsOwnWindowAndMinimisedOnesStay)
{
    shelltest::Shell s;
    ASSERT_TRUE(CanPlaceWindows());
    const QRect work = s.frame->screen()->availableGeometry();
    ASSERT_GE(work.width(), 400);
    const KvWindowHandle base = 830000 + KvWindowHandle(getpid() % 1000) * 10;
    s.frame->setGeometry(work.left() + 10, work.top() + 10, work.width() / 3, work.height() / 2);
    // One instance to the right; one minimised; one whose answer names no window.
    TilingPeer right(base, Report(KvWinRect::FromSize(work.right() - 200, work.top(), 150, 150)));
    TilingPeer minimised(base + 1, Report(KvWinRect::FromSize(work.left(), work.top(), 150, 150),
                                          kReportPlacementKnown | kReportMinimised));
    TilingPeer nonsense(base + 2, KvInstanceMessage{0x40, 0, 0});

    // Tile: two windows side by side, this one nearest the left cell.
    CommandRouter().Execute(kvcmd::kArrangeAllTile);
    const int half = work.width() / 2;
    ASSERT_EQ(right.Placed().size(), 1u);
    EXPECT_EQ(right.Placed()[0], KvWinRect::FromSize(work.left() + half, work.top(), half, work.height()));
    // The main window cannot shrink below its own minimum width.
    EXPECT_EQ(s.frame->frameGeometry().topLeft(), work.topLeft());
    EXPECT_EQ(s.frame->frameGeometry().height(), work.height());
    EXPECT_GE(s.frame->frameGeometry().width(), half);
    EXPECT_TRUE(minimised.Placed().empty());
    EXPECT_TRUE(nonsense.Placed().empty());

    // Stacked: the same two, one above the other in the order of their centres (the
    // other instance reports a window higher up than this one's cell).
    CommandRouter().Execute(kvcmd::kArrangeAllVertical);
    ASSERT_EQ(right.Placed().size(), 2u);
    const int rowHeight = work.height() / 2;
    EXPECT_EQ(right.Placed()[1], KvWinRect::FromSize(work.left(), work.top(), work.width(), rowHeight));
    EXPECT_EQ(s.frame->frameGeometry().topLeft(), QPoint(work.left(), work.top() + rowHeight));

    // Cascade: the others first at the work area's corner, all with this frame's size,
    // this frame last, one step further.
    const QSize size = s.frame->frameGeometry().size();
    CommandRouter().Execute(kvcmd::kArrangeAllCascade);
    ASSERT_EQ(right.Placed().size(), 3u);
    EXPECT_EQ(right.Placed()[2], KvWinRect::FromSize(work.left(), work.top(), size.width(), size.height()));
    EXPECT_GT(s.frame->frameGeometry().left(), work.left());
    EXPECT_EQ(s.frame->frameGeometry().size(), size);
    EXPECT_TRUE(minimised.Placed().empty());
    EXPECT_TRUE(nonsense.Placed().empty());
}

TEST(WindowTilingCommands, RequestsOffEveryScreenOrOfNoSizeMoveNothing)
{
    shelltest::Shell s;
    const QRect before = s.frame->frameGeometry();
    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_FALSE(PlaceMainWindow(*s.frame, KvWinRect::FromSize(screens.right() + 100, 0, 300, 300)));
    EXPECT_FALSE(PlaceMainWindow(*s.frame, KvWinRect::FromSize(-5000, -5000, 300, 300)));
    EXPECT_FALSE(PlaceMainWindow(*s.frame, KvWinRect::FromSize(0, 0, 0, 300)));
    EXPECT_EQ(s.frame->frameGeometry(), before);
    // The channel drops a request of no size, or one too large for the window system.
    EXPECT_FALSE(IsAcceptedInstanceMessage({kMsgPlaceMainWindow, 0, 0x01000000}));
    EXPECT_FALSE(IsAcceptedInstanceMessage({kMsgPlaceMainWindow, 0, int32_t(0x80000100u)}));
    EXPECT_FALSE(IsAcceptedInstanceMessage({kMsgQueryMainWindow, 1, 0}));
    EXPECT_TRUE(IsAcceptedInstanceMessage(PlaceMainWindowRequest({-10, -20, 300, 400})));
    // The rectangle round-trips through the request, negative edges included.
    EXPECT_EQ(PlaceMainWindowRect(PlaceMainWindowRequest({-10, -20, 300, 400})), (KvWinRect{-10, -20, 300, 400}));
}
