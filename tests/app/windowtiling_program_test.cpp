// Arranging the main windows of all running instances, with real instances under a
// window manager: after each of the four commands the windows are where the layouts
// put them (read back from the window system), a minimised instance is neither placed
// nor shown, and the screen is kept as a picture.

#include "platform/runtimefolder.h"

#include "fontwritechecks.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"
#include "waitallowance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;
using ipafonts::kIpaGothic;

// The work area under openbox without panels: the whole screen of the fixture.
const QRect kWork(0, 0, 1280, 1024);

class WindowTilingProgram : public KvVirtualDisplayTest {
protected:
    // Runs one item of ウィンドウ > 全Kanvelを整列して表示 in the window by its mnemonic.
    void Arrange(const QString& window, const QString& mnemonic)
    {
        ASSERT_TRUE(m_display.Focus(window));
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+w"), QStringLiteral("e"), mnemonic}));
    }
    // Where the window's client area is on the screen. The size is xdotool's; its
    // position of a window inside a window manager's frame counts the offset in the
    // frame twice, so the position is xwininfo's.
    QRect ClientRect(const QString& window)
    {
        const std::optional<QRect> sized = m_display.WindowGeometry(window);
        QProcess info;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.Display());
        info.setProcessEnvironment(env);
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        if (!sized || !info.waitForFinished(testenv::Allowing(5000)))
            return {};
        int x = 0, y = 0;
        for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1String("Absolute upper-left X:")))
                x = t.section(QLatin1Char(':'), 1).trimmed().toInt();
            else if (t.startsWith(QLatin1String("Absolute upper-left Y:")))
                y = t.section(QLatin1Char(':'), 1).trimmed().toInt();
        }
        return QRect(QPoint(x, y), sized->size());
    }
    // Whether the window manager holds the window minimised (its ICCCM state).
    bool Iconic(const QString& window)
    {
        QProcess xprop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.Display());
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_STATE")});
        return xprop.waitForFinished(testenv::Allowing(5000))
               && QString::fromUtf8(xprop.readAllStandardOutput()).contains(QLatin1String("window state: Iconic"));
    }
    // Waits until the windows' client areas stop changing, and gives them.
    std::vector<QRect> Settled(const QStringList& windows)
    {
        std::vector<QRect> last;
        KvVirtualDisplay::WaitUntil(
            [&] {
                std::vector<QRect> now;
                for (const QString& w : windows)
                    now.push_back(ClientRect(w));
                const bool same = now == last;
                last = now;
                return same;
            },
            5000, 400);
        return last;
    }
};

// The client area lies in the cell, short of it by no more than the window frame.
void ExpectInCell(const QRect& client, const QRect& cell, const char* what)
{
    EXPECT_TRUE(cell.contains(client)) << what << ": " << client.x() << "," << client.y() << " " << client.width()
                                       << "x" << client.height() << " not in " << cell.x() << "," << cell.y() << " "
                                       << cell.width() << "x" << cell.height();
    EXPECT_GE(client.width(), cell.width() - 20) << what;
    EXPECT_GE(client.height(), cell.height() - 60) << what;
}

}   // namespace

TEST_F(WindowTilingProgram, TheFourLayoutsPlaceEveryInstancesWindowAndLeaveAMinimisedOne)
{
    KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) << "openbox is not installed";
    KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) << "xprop is not installed";
    KV_REQUIRE(QFile::exists(kIpaexGothic) && QFile::exists(kIpaGothic)) << "the IPA fonts are not installed";
    ASSERT_TRUE(m_display.StartWindowManager());
    ASSERT_TRUE(m_display.StartProgram({kIpaexGothic}));
    const QString a = m_display.WaitForMainWindow();
    ASSERT_FALSE(a.isEmpty());
    const qint64 pidB = m_display.StartOtherProgram({kIpaGothic});
    ASSERT_NE(pidB, 0);
    const QString b = m_display.WaitForWindowOf(pidB, QStringLiteral("Kanvel$"));
    ASSERT_FALSE(b.isEmpty());
    Settled({a, b});

    // Tile, two windows: two columns of the whole height; each window in a cell of
    // its own.
    Arrange(a, QStringLiteral("t"));
    std::vector<QRect> r = Settled({a, b});
    const QRect left(0, 0, 640, 1024), right(640, 0, 640, 1024);
    ASSERT_NE(r[0].center().x() < 640, r[1].center().x() < 640) << "both windows in one column";
    ExpectInCell(r[0], r[0].center().x() < 640 ? left : right, "tile, A");
    ExpectInCell(r[1], r[1].center().x() < 640 ? left : right, "tile, B");
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("windowtiling_tile")).isEmpty());

    // One above the other: two rows of the whole width.
    Arrange(a, QStringLiteral("v"));
    r = Settled({a, b});
    const QRect top(0, 0, 1280, 512), bottom(0, 512, 1280, 512);
    ASSERT_NE(r[0].center().y() < 512, r[1].center().y() < 512) << "both windows in one row";
    ExpectInCell(r[0], r[0].center().y() < 512 ? top : bottom, "stacked, A");
    ExpectInCell(r[1], r[1].center().y() < 512 ? top : bottom, "stacked, B");

    // Side by side: both windows share a centre x, so the order they were found in
    // decides; each gets a column.
    Arrange(a, QStringLiteral("h"));
    r = Settled({a, b});
    ASSERT_NE(r[0].center().x() < 640, r[1].center().x() < 640);
    ExpectInCell(r[0], r[0].center().x() < 640 ? left : right, "side by side, A");
    ExpectInCell(r[1], r[1].center().x() < 640 ? left : right, "side by side, B");

    // Cascade: B at the corner, A (the window that arranges) one step right and down,
    // both of A's size.
    const QSize sizeA = r[0].size();
    Arrange(a, QStringLiteral("c"));
    r = Settled({a, b});
    EXPECT_EQ(r[0].size(), sizeA);
    EXPECT_EQ(r[1].size(), sizeA);
    EXPECT_LT(r[1].x(), 20);
    EXPECT_LT(r[1].y(), 60);
    EXPECT_EQ(r[0].x() - r[1].x(), r[0].y() - r[1].y());
    EXPECT_GT(r[0].x() - r[1].x(), 10);   // 10 pixels and the caption
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("windowtiling_cascade")).isEmpty());

    // B minimised: tile places A alone over the whole work area, and B is neither
    // placed nor shown. B first gets a size no layout gives, so a placement would show
    // in its client size (the window's own, unlike its position on the screen, which
    // is the window manager's reckoning of a frame it has taken off the screen).
    const QSize ownSizeB(800, 600);
    m_display.Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), b, QString::number(ownSizeB.width()),
                       QString::number(ownSizeB.height())});
    ASSERT_EQ(Settled({b})[0].size(), ownSizeB);
    m_display.Xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), b});
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return Iconic(b); }, 5000));
    Arrange(a, QStringLiteral("t"));
    r = Settled({a});
    ExpectInCell(r[0], kWork, "tile alone, A");
    const std::optional<QRect> afterB = m_display.WindowGeometry(b);
    ASSERT_TRUE(afterB.has_value());
    EXPECT_EQ(afterB->size(), ownSizeB) << "the minimised window was placed";
    EXPECT_TRUE(Iconic(b)) << "the minimised window was restored";
    EXPECT_TRUE(m_display.WindowsOf(pidB, QStringLiteral("Kanvel$")).isEmpty());
}

TEST_F(WindowTilingProgram, AFakeInstanceSendingNonsenseMovesAndOpensNothing)
{
    KV_REQUIRE(QFile::exists(fontwrite::kPython)) << "Debian's python3 is missing";
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    ASSERT_TRUE(m_display.StartProgram({kIpaGothic}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty());
    const QRect before = ClientRect(main);
    const QImage shownBefore = m_display.SettledRegion(before, QStringLiteral("fakepeer_before"));
    QString folder;
    m_display.InProgramHome([&] { folder = PrivateRuntimeFolder(); });
    ASSERT_FALSE(folder.isEmpty());

    // Malformed and out-of-range frames, each on a connection of its own.
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(fontwrite::kPython, {testenv::SourceDir() + QStringLiteral("/tests/app/instancepeer_program_check.py"),
                                    folder, QString::number(m_display.ProgramPid()), QStringLiteral("120")});
    QByteArray said;
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] {
            peer.waitForReadyRead(100);
            said += peer.readAllStandardOutput();
            return said.contains("ready") || peer.state() == QProcess::NotRunning;
        },
        15000));
    ASSERT_TRUE(said.contains("sent 14")) << said.constData();
    QThread::msleep(500);
    EXPECT_TRUE(m_display.ProgramRunning());
    EXPECT_EQ(ClientRect(main), before);
    EXPECT_EQ(m_display.SettledRegion(before, QStringLiteral("fakepeer_after")), shownBefore)
        << "a window opened or moved";

    // The program arranges: the fake instance answers its question with nonsense and
    // is left out, so this window alone takes the whole screen.
    Arrange(main, QStringLiteral("t"));
    const std::vector<QRect> alone = Settled({main});
    EXPECT_EQ(alone[0], kWork);
    ASSERT_TRUE(peer.waitForFinished(testenv::Allowing(20000)));
    said += peer.readAllStandardOutput();
    EXPECT_TRUE(said.contains("asked 1")) << said.constData();
    EXPECT_TRUE(m_display.ProgramRunning());
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("fakepeer_arranged")).isEmpty());
}

namespace {

const QString kChainMinchoFont = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf");

}   // namespace

TEST_F(WindowTilingProgram, ACharacterShownInOneInstanceReachesAChainOfPeers)
{
    KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) << "openbox is not installed";
    KV_REQUIRE(QFile::exists(kIpaexGothic) && QFile::exists(kChainMinchoFont) && QFile::exists(kIpaGothic))
        << "the IPA fonts are not installed";
    ASSERT_TRUE(m_display.StartWindowManager());
    ASSERT_TRUE(m_display.StartProgram({kIpaexGothic}));
    const QString a = m_display.WaitForMainWindow();
    ASSERT_FALSE(a.isEmpty());
    const auto startOther = [&](const QString& font, qint64& pid) {
        pid = m_display.StartOtherProgram({font});
        return m_display.WaitForWindowOf(pid, QStringLiteral("Kanvel$"));
    };
    qint64 pidB = 0, pidC = 0;
    const QString b = startOther(kChainMinchoFont, pidB);
    const QString c = startOther(kIpaGothic, pidC);
    ASSERT_FALSE(b.isEmpty());
    ASSERT_FALSE(c.isEmpty());
    // Side by side, so each shows its character on the screen.
    Arrange(a, QStringLiteral("t"));
    std::vector<QRect> at = Settled({a, b, c});

    // A chooses B (the first listed), B chooses C (the second listed after A).
    // 表示 > 他のKanvelを同期する, the last item but one (its mnemonic is ツール バー's too).
    const QString dialogTitle = QStringLiteral("同期するKanvelの選択");
    const auto choose = [&](const QString& window, qint64 pid, const QStringList& keys, const QString& picture) {
        ASSERT_TRUE(m_display.Focus(window));
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v")}));
        QThread::msleep(700);   // the menu opens
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}));
        ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return !m_display.WindowsOf(pid, dialogTitle).isEmpty(); },
                                                10000));
        ASSERT_TRUE(m_display.Focus(m_display.WindowsOf(pid, dialogTitle).first()));
        ASSERT_TRUE(m_display.Keys(keys));
        EXPECT_FALSE(m_display.Screenshot(picture).isEmpty());
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
        EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return m_display.WindowsOf(pid, dialogTitle).isEmpty(); }, 10000));
    };
    choose(a, m_display.ProgramPid(), {QStringLiteral("Home"), QStringLiteral("space")},
           QStringLiteral("syncchain_dialog_a"));
    // B ticks A as well: A and B are peers of each other.
    choose(b, pidB, {QStringLiteral("Home"), QStringLiteral("space"), QStringLiteral("Down"), QStringLiteral("space")},
           QStringLiteral("syncchain_dialog_b"));
    at = Settled({a, b, c});
    const QImage shownB = m_display.SettledRegion(at[1], QStringLiteral("syncchain_b_before"));
    const QImage shownC = m_display.SettledRegion(at[2], QStringLiteral("syncchain_c_before"));

    // The next character in A's window: B follows, and C through B.
    ASSERT_TRUE(m_display.Focus(a));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Next")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return m_display.SettledRegion(at[2], QStringLiteral("syncchain_c_after")) != shownC; }, 10000))
        << "C did not follow";
    EXPECT_NE(m_display.SettledRegion(at[1], QStringLiteral("syncchain_b_after")), shownB) << "B did not follow";
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("syncchain")).isEmpty());

    // 表示 > 次の文字 > 別ウィンドウ in A: B and C follow in windows of their own, and
    // the exchange between A and B comes to rest (every screen settles).
    const QImage followedB = m_display.SettledRegion(at[1], QStringLiteral("syncchain_b_same"));
    const QImage followedC = m_display.SettledRegion(at[2], QStringLiteral("syncchain_c_same"));
    ASSERT_TRUE(m_display.Focus(a));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v")}));
    QThread::msleep(700);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("x")}));
    QThread::msleep(500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("a")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return m_display.SettledRegion(at[2], QStringLiteral("syncchain_c_new")) != followedC; }, 10000))
        << "C did not follow into a new window";
    EXPECT_NE(m_display.SettledRegion(at[1], QStringLiteral("syncchain_b_new")), followedB);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("syncchain_new_window")).isEmpty());

    // B killed: A's next change still goes through at once, and A goes on running.
    m_display.KillOtherProgram(pidB);
    const QImage shownA = m_display.SettledRegion(at[0], QStringLiteral("syncchain_a_before"));
    ASSERT_TRUE(m_display.Focus(a));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Next")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return m_display.SettledRegion(at[0], QStringLiteral("syncchain_a_after")) != shownA; }, 5000));
    EXPECT_TRUE(m_display.ProgramRunning());
}
