// Choosing the windows that follow the character shown: the other running
// instances and the sibling editor's windows, the dialog's marks, and the messages
// they then get.

#include "platform/runtimefolder.h"
#include "shell/charopen.h"
#include "shell/instancechannel.h"
#include "shell/instanceregistry.h"
#include "shell/outlinewindows.h"
#include "shell/syncpeers.h"

#include "fakehost.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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

}   // namespace

TEST(SyncPeers, MarksFollowTheCurrentListAndOnlyTickedOnesAreKept)
{
    const std::vector<KvSyncCandidate> candidates{{11, QStringLiteral("a")}, {12, QStringLiteral("b")},
                                                  {13, QStringLiteral("c")}};
    EXPECT_EQ(InitialSyncMarks(candidates, {13, 99}), (std::vector<uint16_t>{0, 0, 1}));
    EXPECT_EQ(ChosenSyncPeers(candidates, {1, 0, 1}), (std::vector<KvWindowHandle>{11, 13}));
    EXPECT_TRUE(ChosenSyncPeers(candidates, {}).empty());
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

    // "全て選択", then the first cleared: the second is chosen.
    WhenDialogShows([](CSelectSynchroDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("同期するKanvelの選択"));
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
    QLocalServer server;
    QLocalServer::removeServer(SiblingSocketPath(window));
    ASSERT_TRUE(server.listen(SiblingSocketPath(window)));
    WriteSiblingBlock(0, 7006, QStringLiteral("/tmp/gone.otf"));
    WriteSiblingBlock(1, window, QStringLiteral("/tmp/sib.otf"));
    const std::vector<KvSyncCandidate> candidates = SiblingSyncCandidates();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].title, QStringLiteral("/tmp/sib.otf"));

    WhenDialogShows([](CSelectSynchroDlg* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("同期するPellaneの選択"));
        dialog->findChild<QPushButton*>(QStringLiteral("1410"))->click();
        dialog->accept();
    });
    ChooseSyncPeers(nullptr, true);
    ASSERT_EQ(CharSyncSiblingPeers(), (std::vector<KvWindowHandle>{window}));

    // The character shown goes to it as the sibling message, same fields.
    NotifyCharShown({0x845B, 0xE0100, 3, true}, false);
    ASSERT_TRUE(server.waitForNewConnection(2000));
    QLocalSocket* socket = server.nextPendingConnection();
    ASSERT_NE(socket, nullptr);
    for (int i = 0; i < 100 && socket->bytesAvailable() < 12; ++i)
        socket->waitForReadyRead(20);
    KvInstanceMessage message;
    ASSERT_TRUE(DecodeInstanceMessage(socket->read(12), message));
    EXPECT_EQ(message.message, kMsgSiblingCharShown);
    EXPECT_EQ(message.wParam, 0xE0100u);
    EXPECT_EQ(uint32_t(message.lParam), 0x83000000u | 0x845B);
    CharSyncSiblingPeers().clear();
    QFile::remove(PrivateRuntimeFolder() + QStringLiteral("/PellaneOpenFileInfo0"));
    QFile::remove(PrivateRuntimeFolder() + QStringLiteral("/PellaneOpenFileInfo1"));
}
