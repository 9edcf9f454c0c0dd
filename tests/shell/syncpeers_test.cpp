// Choosing the windows that follow the character shown: the other running
// instances and the sibling editor's windows, the dialog's marks, and the messages
// they then get.

#include "framework/dialogbuttons.h"
#include "platform/runtimefolder.h"
#include "platform/windowsystem.h"
#include "shell/charopen.h"
#include "shell/instancechannel.h"
#include "shell/instanceregistry.h"
#include "shell/outlinewindows.h"
#include "shell/syncpeers.h"

#include "fakehost.h"
#include "localsockets.h"
#include "testenv.h"
#include "waitallowance.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The dialog that is about to run, driven once it shows.
void WhenDialogShows(std::function<void(CSelectSynchroDlg*)> drive)
{
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<CSelectSynchroDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        drive(dialog);
    });
}

// A sibling-editor block with its window handle, as that editor leaves it.
void WriteSiblingBlock(int number, KvWindowHandle window, const QString& path)
{
    QByteArray bytes(KvInstanceRegistry::kOpenFileInfoBytes, '\0');
    for (int i = 0; i < path.size() && i < 259; ++i) {
        bytes[2 * i] = char(path[i].unicode() & 0xFF);
        bytes[2 * i + 1] = char(path[i].unicode() >> 8);
    }
    for (int i = 0; i < 4; ++i)
        bytes[KvInstanceRegistry::kWindowOffset + i] = char((window >> (8 * i)) & 0xFF);
    QFile file(PrivateRuntimeFolder() + QStringLiteral("/PellaneOpenFileInfo%1").arg(number));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The dialog's row of OK, Cancel and Help; Help opens the list's own topic (the
// sibling editor's list has a topic of its own) and leaves the dialog open.
void ExpectOkCancelAndHelp(CSelectSynchroDlg* dialog, uint32_t topic)
{
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("1"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("2"));
    auto* help = dialog->findChild<QPushButton*>(QStringLiteral("57670"));
    ASSERT_TRUE(ok && cancel && help);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(help->text(), QStringLiteral("ヘルプ(&H)"));
    ASSERT_TRUE(help->isEnabled());
    QObject viewerOwner;
    std::vector<uint32_t> asked;
    SetHelpViewer(&viewerOwner, [&asked](uint32_t context) { asked.push_back(context); });
    QTest::mouseClick(help, Qt::LeftButton);
    SetHelpViewer(nullptr, {});
    EXPECT_EQ(asked, std::vector<uint32_t>{topic});
    EXPECT_TRUE(dialog->isVisible());
}

}   // namespace

TEST(SyncPeers, MarksFollowTheCurrentListAndOnlyTickedOnesAreKept)
{
    const std::vector<KvSyncCandidate> candidates{{11, QStringLiteral("a")}, {12, QStringLiteral("b")},
                                                  {13, QStringLiteral("c")}};
    EXPECT_EQ(InitialSyncMarks(candidates, {13, 99}), (std::vector<uint16_t>{0, 0, 1}));
    EXPECT_EQ(ChosenSyncPeers(candidates, {1, 0, 1}), (std::vector<KvWindowHandle>{11, 13}));
    EXPECT_TRUE(ChosenSyncPeers(candidates, {}).empty());
}

namespace {

// Captions of other instances' windows, as the instance layer would read them.
class CaptionWindows final : public KvWindowSystem {
public:
    std::map<KvWindowHandle, QString> captions;
    KvWindowHandle FindWindow(const QString&, const QString&) const override { return kNoWindow; }
    QString GetWindowText(KvWindowHandle window) const override
    {
        const auto it = captions.find(window);
        return it == captions.end() ? QString() : it->second;
    }
    void SetWindowText(KvWindowHandle, const QString&) override {}
    bool GetWindowSizes(KvWindowHandle, int&, int&, int&, int&) const override { return false; }
    void SetWindowOuterSize(KvWindowHandle, int, int) override {}
};

} // namespace

TEST(SyncPeers, AWindowIsListedByItsCaptionUpToTheProgramsName)
{
    const struct {
        const char* caption;
        const char* name;
        const char* title;
    } cases[] = {
        {"IPAゴシック [/fonts/ipag.ttf] - Kanvel - [あ]", "Kanvel", "IPAゴシック [/fonts/ipag.ttf]"},
        {"Kanvel", "Kanvel", "Kanvel"},                              // no font open: the whole caption
        {"a - Kanvelx - b - Kanvel", "Kanvel", "a"},                 // the first occurrence cuts
        {"Face [/f.otf] - Pellane", "Pellane", "Face [/f.otf]"},
        {"Face [/f.otf] - pellane", "Pellane", "Face [/f.otf] - pellane"},   // case counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(SyncTitleFromCaption(QString::fromUtf8(c.caption), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.title))
            << c.caption;
}

TEST(SyncPeers, ChoosingInstancesListsTheOthersAndKeepsTheTickedOnes)
{
    FakeHost host;
    CharSyncPeers().clear();
    // Alone: nothing to choose.
    ChooseSyncPeers(nullptr, false);
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, QStringLiteral("他のKanvelはありません。"));

    // Two other instances (their blocks held as running instances hold them).
    KvInstanceRegistry own, other1, other2;
    ASSERT_TRUE(own.Create());
    own.SetSharedMainWindow(KvWindowHandle(getpid()));
    ASSERT_TRUE(other1.Create());
    other1.SetSharedMainWindow(5001);
    other1.SetSharedOpenFilePath(QStringLiteral("/tmp/one.ttf"));
    ASSERT_TRUE(other2.Create());
    other2.SetSharedMainWindow(5002);
    const std::vector<KvSyncCandidate> candidates = InstanceSyncCandidates(KvWindowHandle(getpid()));
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].window, 5001u);
    EXPECT_TRUE(candidates[0].title.endsWith(QStringLiteral("one.ttf")));
    EXPECT_EQ(candidates[1].title, QStringLiteral("Kanvel"));
    {
        // With their captions read, the face and path part of each is listed.
        CaptionWindows windows;
        windows.captions[5001] = QStringLiteral("One Face [/tmp/one.ttf] - Kanvel - [あ]");
        windows.captions[5002] = QStringLiteral("Kanvel");
        KvWindowSystem* previous = SetWindowSystem(&windows);
        const std::vector<KvSyncCandidate> titled = InstanceSyncCandidates(KvWindowHandle(getpid()));
        SetWindowSystem(previous);
        ASSERT_EQ(titled.size(), 2u);
        EXPECT_EQ(titled[0].title, QStringLiteral("One Face [/tmp/one.ttf]"));
        EXPECT_EQ(titled[1].title, QStringLiteral("Kanvel"));
    }
    {
        // The captions the instances themselves publish, as a running program does
        // (no window system tells one program another's captions).
        other1.SetSharedCaption(QStringLiteral("One Face [/tmp/one.ttf] - Kanvel - [あ]"));
        other2.SetSharedCaption(QStringLiteral("Two Face [/tmp/two.ttf] - Kanvel"));
        const std::vector<KvSyncCandidate> titled = InstanceSyncCandidates(KvWindowHandle(getpid()));
        ASSERT_EQ(titled.size(), 2u);
        EXPECT_EQ(titled[0].title, QStringLiteral("One Face [/tmp/one.ttf]"));
        EXPECT_EQ(titled[1].title, QStringLiteral("Two Face [/tmp/two.ttf]"));
        other2.SetSharedCaption(QString());
    }

    // "全て選択", then the first cleared: the second is chosen.
    WhenDialogShows([](CSelectSynchroDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("同期するKanvelの選択"));
        ExpectOkCancelAndHelp(dialog, 0x20222);
        dialog->findChild<QPushButton*>(QStringLiteral("1410"))->click();
        dialog->findChild<QListWidget*>(QStringLiteral("1409"))->item(0)->setCheckState(Qt::Unchecked);
        dialog->accept();
    });
    ChooseSyncPeers(nullptr, false);
    EXPECT_EQ(CharSyncPeers(), (std::vector<KvWindowHandle>{5002}));

    // Cancel keeps the list, even after "全て解除".
    WhenDialogShows([](CSelectSynchroDlg* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("1409"));
        EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
        dialog->findChild<QPushButton*>(QStringLiteral("1411"))->click();
        dialog->reject();
    });
    ChooseSyncPeers(nullptr, false);
    EXPECT_EQ(CharSyncPeers(), (std::vector<KvWindowHandle>{5002}));
    CharSyncPeers().clear();
}

TEST(SyncPeers, TheSiblingEditorsChosenWindowGetsItsOwnMessage)
{
    FakeHost host;
    CharSyncSiblingPeers().clear();
    ChooseSyncPeers(nullptr, true);
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, QStringLiteral("Pellaneは起動されていません。"));

    // A sibling window that listens, and a block whose window does not.
    const KvWindowHandle window = 7007;
    localsockets::Listener sibling(SiblingSocketPath(window));
    ASSERT_TRUE(sibling.IsListening());
    WriteSiblingBlock(0, 7006, QStringLiteral("/tmp/gone.otf"));
    WriteSiblingBlock(1, window, QStringLiteral("/tmp/sib.otf"));
    const std::vector<KvSyncCandidate> candidates = SiblingSyncCandidates();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].title, QStringLiteral("/tmp/sib.otf"));

    WhenDialogShows([](CSelectSynchroDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("同期するPellaneの選択"));
        ExpectOkCancelAndHelp(dialog, 0x20223);
        dialog->findChild<QPushButton*>(QStringLiteral("1410"))->click();
        dialog->accept();
    });
    ChooseSyncPeers(nullptr, true);
    ASSERT_EQ(CharSyncSiblingPeers(), (std::vector<KvWindowHandle>{window}));

    // The character shown goes to it as the sibling message, same fields.
    NotifyCharShown({0x845B, 0xE0100, 3, true}, false);
    KvInstanceMessage message;
    ASSERT_TRUE(DecodeInstanceMessage(sibling.ReadFromNext(12, 2000), message));
    EXPECT_EQ(message.message, kMsgSiblingCharShown);
    EXPECT_EQ(message.wParam, 0xE0100u);
    EXPECT_EQ(uint32_t(message.lParam), 0x83000000u | 0x845B);
    CharSyncSiblingPeers().clear();
    QFile::remove(PrivateRuntimeFolder() + QStringLiteral("/PellaneOpenFileInfo0"));
    QFile::remove(PrivateRuntimeFolder() + QStringLiteral("/PellaneOpenFileInfo1"));
}

namespace {

// A socket file at an instance's path that nobody listens on, as a killed instance
// leaves it.
void LeaveDeadSocket(KvWindowHandle window)
{
    const QByteArray path = QFile::encodeName(InstanceSocketPath(window));
    ::unlink(path.constData());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// An instance that hangs: it listens but never takes a connection, and its queue is
// full, so nothing more gets through.
struct HungInstance {
    int listener = -1;
    std::vector<int> queued;
    QByteArray path;
    explicit HungInstance(KvWindowHandle window) : path(QFile::encodeName(InstanceSocketPath(window)))
    {
        ::unlink(path.constData());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(listener, 0);
        for (int i = 0; i < 64; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                break;
            }
            queued.push_back(fd);
        }
    }
    ~HungInstance()
    {
        for (int fd : queued)
            ::close(fd);
        ::close(listener);
        ::unlink(path.constData());
    }
};

}   // namespace

TEST(SyncPeers, AnEndedPeerIsDroppedAndHungOnesStayListed)
{
    const KvWindowHandle base = 820000 + KvWindowHandle(getpid() % 1000) * 10;
    const KvWindowHandle live = base, killed = base + 1, neverThere = base + 2, hung1 = base + 3, hung2 = base + 4;
    KvInstanceChannel channel;
    std::vector<KvInstanceMessage> received;
    channel.SetHandler([&](const KvInstanceMessage& m) { received.push_back(m); });
    ASSERT_TRUE(channel.Listen(live));
    LeaveDeadSocket(killed);
    QFile::remove(InstanceSocketPath(neverThere));
    HungInstance h1(hung1), h2(hung2);
    ASSERT_FALSE(h1.queued.empty());
    CharSyncPeers() = {hung1, killed, live, neverThere, hung2};

    // Both hung peers are waited for together (once the time limit, not twice: how long
    // the sending takes is bench/peersend_bench.cpp's).
    NotifyCharShown({0x6F22, 0, 3, false}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, testenv::Allowing(2000)));
    EXPECT_EQ(uint32_t(received[0].lParam), 0x03006F22u);
    // The ended ones are gone from the list; the hung ones may still answer later.
    EXPECT_EQ(CharSyncPeers(), (std::vector<KvWindowHandle>{hung1, live, hung2}));

    // An instance that now takes the number of an ended one's block is another
    // instance, with a window of its own: it is not sent to.
    KvInstanceRegistry ended;
    ASSERT_TRUE(ended.Create());
    ended.SetSharedMainWindow(killed);
    const int number = ended.BlockNumber();
    ended.Release();
    KvInstanceRegistry newcomer;
    ASSERT_TRUE(newcomer.Create());
    ASSERT_EQ(newcomer.BlockNumber(), number);
    newcomer.SetSharedMainWindow(neverThere);
    KvInstanceChannel newcomerChannel;
    int newcomerGot = 0;
    newcomerChannel.SetHandler([&](const KvInstanceMessage&) { ++newcomerGot; });
    ASSERT_TRUE(newcomerChannel.Listen(neverThere));
    CharSyncPeers() = {live};
    received.clear();
    NotifyCharShown({0x5B57, 0, 3, false}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, testenv::Allowing(2000)));
    QTest::qWait(100);
    EXPECT_EQ(newcomerGot, 0);
    CharSyncPeers().clear();
}
