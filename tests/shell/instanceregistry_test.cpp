// The instance registry and the messages between instances, with several registries
// in this process standing for several instances (each holds its block through its
// own open file, as a process would).

#include "framework/commandids.h"
#include "platform/runtimefolder.h"
#include "shell/instancechannel.h"
#include "shell/instanceregistry.h"

#include "fifoprobe.h"
#include "localsockets.h"
#include "testenv.h"
#include "testfiles.h"
#include "waitallowance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Folder()
{
    return PrivateRuntimeFolder();
}

bool BlockExists(int number)
{
    return QFileInfo::exists(Folder() + QLatin1Char('/') + KvInstanceRegistry::BlockName(number));
}

TEST(InstanceRegistry, TheRuntimeFolderIsPrivate)
{
    const QString folder = Folder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/kanvel")));
    EXPECT_EQ(testfiles::ModeOf(folder), 0700u);
    ::chmod(QFile::encodeName(folder).constData(), 0755);   // loosened by someone: made private again
    EXPECT_EQ(Folder(), folder);
    EXPECT_EQ(testfiles::ModeOf(folder), 0700u);
}

TEST(InstanceRegistry, AFreedNumberIsTakenAgainAndBlocksGoWithTheirInstances)
{
    auto a = std::make_unique<KvInstanceRegistry>();
    auto b = std::make_unique<KvInstanceRegistry>();
    auto c = std::make_unique<KvInstanceRegistry>();
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(b->Create());
    ASSERT_TRUE(c->Create());
    EXPECT_EQ(a->BlockNumber(), 0);
    EXPECT_EQ(b->BlockNumber(), 1);
    EXPECT_EQ(c->BlockNumber(), 2);
    EXPECT_EQ(testfiles::ModeOf(Folder() + QStringLiteral("/KanvelOpenFileInfo0")), 0600u);
    EXPECT_EQ(QFileInfo(Folder() + QStringLiteral("/KanvelOpenFileInfo0")).size(), 524);
    EXPECT_EQ(QFileInfo(Folder() + QStringLiteral("/KanvelSharedData")).size(), 68);

    b.reset();
    EXPECT_FALSE(BlockExists(1));
    KvInstanceRegistry d;
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.BlockNumber(), 1);
    EXPECT_EQ(a->LiveInstances().size(), 3u);

    a.reset();
    c.reset();
    d.Release();
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(BlockExists(n)) << n;
}

TEST(InstanceRegistry, ABlockLeftByAnEndedInstanceIsReclaimedAndNotCounted)
{
    // A crashed instance's block: the file is there, nobody holds its lock.
    QByteArray stale(524, '\0');
    const QByteArray path = QStringLiteral("/fonts/stale.ttf").toUtf8();
    for (int i = 0; i < path.size(); ++i)
        stale[2 * i] = path[i];
    stale[520] = 0x39;   // a window handle
    ASSERT_TRUE(testfiles::WriteFile(Folder() + QStringLiteral("/KanvelOpenFileInfo0"), stale));

    KvInstanceRegistry probe;   // looks before anything claims the block
    EXPECT_TRUE(probe.LiveInstances().empty());
    EXPECT_EQ(probe.FindInstanceWithOpenFile(QStringLiteral("/fonts/stale.ttf")), kNoWindow);

    KvInstanceRegistry a;
    ASSERT_TRUE(a.Create());
    EXPECT_EQ(a.BlockNumber(), 0);
    EXPECT_EQ(testfiles::ReadAll(Folder() + QStringLiteral("/KanvelOpenFileInfo0")), QByteArray(524, '\0'));
}

TEST(InstanceRegistry, FilesThatAreNoBlocksAreLeftAlone)
{
    ASSERT_TRUE(testfiles::WriteFile(Folder() + QStringLiteral("/KanvelOpenFileInfo007"), QByteArray(524, 'x')));
    ASSERT_TRUE(testfiles::WriteFile(Folder() + QStringLiteral("/KanvelOpenFileInfoA"), QByteArray(524, 'x')));
    KvInstanceRegistry a;
    ASSERT_TRUE(a.Create());
    const auto live = a.LiveInstances();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_TRUE(live[0].own);
    QFile::remove(Folder() + QStringLiteral("/KanvelOpenFileInfo007"));
    QFile::remove(Folder() + QStringLiteral("/KanvelOpenFileInfoA"));
}

TEST(InstanceRegistry, AnOpenFontIsFoundByItsWholeCanonicalPathWhateverItsLength)
{
    const QString dir = testenv::MakeTempDir();
    const QString font = dir + QStringLiteral("/a.ttf");
    ASSERT_TRUE(testfiles::WriteFile(font, "x"));
    // A path longer than the block's field, found through another spelling.
    QString deep = dir;
    while (deep.size() < 300)
        deep += QStringLiteral("/一二三四五六七八九十");
    QDir().mkpath(deep);
    const QString longFont = deep + QStringLiteral("/長い名前のフォント.ttf");
    ASSERT_TRUE(testfiles::WriteFile(longFont, "x"));
    // Another file whose path agrees with it in the field's 259 units: another font.
    const QString otherLong = deep + QStringLiteral("/長い名前のフォント2.ttf");
    ASSERT_TRUE(testfiles::WriteFile(otherLong, "y"));

    KvInstanceRegistry first, second;
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    EXPECT_EQ(second.FindInstanceWithOpenFile(font), kNoWindow);

    first.SetSharedOpenFilePath(font);
    // No window yet: the block does not count as a match.
    EXPECT_EQ(second.FindInstanceWithOpenFile(font), kNoWindow);
    first.SetSharedMainWindow(4242);
    EXPECT_EQ(second.FindInstanceWithOpenFile(dir + QStringLiteral("/./b/../a.ttf")), 4242u);
    EXPECT_EQ(second.FindInstanceWithOpenFile(dir + QStringLiteral("/A.ttf")), kNoWindow);   // another file
    EXPECT_EQ(first.FindInstanceWithOpenFile(font), 4242u);   // its own block counts too

    first.SetSharedOpenFilePath(longFont);
    EXPECT_EQ(second.FindInstanceWithOpenFile(longFont), 4242u);
    EXPECT_EQ(second.FindInstanceWithOpenFile(QDir(deep).filePath(QStringLiteral("../") + QFileInfo(deep).fileName()
                                                                  + QStringLiteral("/長い名前のフォント.ttf"))),
              4242u);
    EXPECT_EQ(second.FindInstanceWithOpenFile(otherLong), kNoWindow);
    // The block keeps its layout: the field holds the path's first 259 units and a
    // terminating zero; the whole path is beside it.
    const QByteArray block = testfiles::ReadAll(Folder() + QLatin1Char('/') + KvInstanceRegistry::BlockName(first.BlockNumber()));
    ASSERT_EQ(block.size(), 524);
    const QString canonical = QFileInfo(longFont).canonicalFilePath();
    ASSERT_GT(canonical.size(), 259);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData()), 259), canonical.left(259));
    EXPECT_EQ(block.mid(518, 2), QByteArray(2, '\0'));
    const QString whole = Folder() + QLatin1Char('/') + KvInstanceRegistry::WholePathName(first.BlockNumber());
    EXPECT_EQ(QString::fromUtf8(testfiles::ReadAll(whole)), canonical);

    // A whole path beside the block that does not begin with the field (left by
    // another font), or none at all: the cut field matches nothing.
    ASSERT_TRUE(testfiles::WriteFile(whole, QFileInfo(font).canonicalFilePath().toUtf8()));
    EXPECT_EQ(second.FindInstanceWithOpenFile(longFont), kNoWindow);
    ASSERT_TRUE(QFile::remove(whole));
    EXPECT_EQ(second.FindInstanceWithOpenFile(longFont), kNoWindow);
    EXPECT_EQ(second.FindInstanceWithOpenFile(otherLong), kNoWindow);
    first.SetSharedOpenFilePath(otherLong);
    EXPECT_EQ(second.FindInstanceWithOpenFile(otherLong), 4242u);
    EXPECT_EQ(second.FindInstanceWithOpenFile(longFont), kNoWindow);

    first.SetSharedOpenFilePath(QString());   // a null path changes nothing
    EXPECT_EQ(second.FindInstanceWithOpenFile(otherLong), 4242u);
    first.SetSharedOpenFilePath(QStringLiteral(""));   // an empty one clears the field
    EXPECT_EQ(second.FindInstanceWithOpenFile(otherLong), kNoWindow);
    EXPECT_FALSE(QFileInfo::exists(whole));
    first.SetSharedOpenFilePath(longFont);
    ASSERT_TRUE(QFileInfo::exists(whole));
    first.Release();   // the whole path goes with the block
    EXPECT_FALSE(QFileInfo::exists(whole));
}

TEST(InstanceRegistry, TheMutexIsSeenWhileAnInstanceHoldsIt)
{
    EXPECT_FALSE(KvInstanceRegistry::MutexExists());
    {
        KvInstanceRegistry a;
        ASSERT_TRUE(a.Create());
        ASSERT_TRUE(a.CreateMutex());
        KvInstanceRegistry b;
        ASSERT_TRUE(b.Create());
        ASSERT_TRUE(b.CreateMutex());   // existing already is no error
        EXPECT_TRUE(KvInstanceRegistry::MutexExists());
    }
    EXPECT_FALSE(KvInstanceRegistry::MutexExists());
}

TEST(InstanceChannel, FramesAndTheMessagesAccepted)
{
    const KvInstanceMessage exit{kMsgCommand, kvcmd::kAppExit, 0};
    KvInstanceMessage decoded;
    ASSERT_TRUE(DecodeInstanceMessage(EncodeInstanceMessage(exit), decoded));
    EXPECT_EQ(decoded.message, kMsgCommand);
    EXPECT_EQ(decoded.wParam, uint32_t(kvcmd::kAppExit));
    EXPECT_EQ(EncodeInstanceMessage(exit), QByteArray::fromHex("11010000 41e10000 00000000"));
    EXPECT_FALSE(DecodeInstanceMessage(QByteArray(11, '\0'), decoded));
    EXPECT_FALSE(DecodeInstanceMessage(QByteArray(13, '\0'), decoded));

    EXPECT_TRUE(IsAcceptedInstanceMessage(exit));
    EXPECT_TRUE(IsAcceptedInstanceMessage({kMsgSysCommand, kScRestore, 0}));
    EXPECT_FALSE(IsAcceptedInstanceMessage({kMsgCommand, 57601, 0}));       // no other command from outside
    EXPECT_FALSE(IsAcceptedInstanceMessage({kMsgSysCommand, 0xF060, 0}));   // close
    EXPECT_FALSE(IsAcceptedInstanceMessage({0x4C8, 0, 0x05000041}));       // a character-shown message of kind 5
}

TEST(InstanceChannel, AMessageReachesTheListeningInstanceAndUnknownOnesAreDropped)
{
    KvInstanceChannel channel;
    std::vector<KvInstanceMessage> received;
    channel.SetHandler([&](const KvInstanceMessage& m) { received.push_back(m); });
    const KvWindowHandle handle = 700000 + KvWindowHandle(getpid() % 1000);
    ASSERT_TRUE(channel.Listen(handle));
    EXPECT_EQ(testfiles::ModeOf(Folder()) & 077u, 0u);

    // The senders connect before the receiver's events run: each waits in its queue.
    localsockets::Client raw(InstanceSocketPath(handle));
    ASSERT_TRUE(raw.Write(EncodeInstanceMessage({kMsgCommand, 57601, 0})));   // not accepted
    localsockets::Client bad(InstanceSocketPath(handle));
    ASSERT_TRUE(bad.Write(QByteArray(5, 'z')));   // too short, then silence
    localsockets::Client good(InstanceSocketPath(handle));
    ASSERT_TRUE(good.Write(EncodeInstanceMessage({kMsgSysCommand, kScRestore, 0})));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, testenv::Allowing(5000)));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, kMsgSysCommand);

    EXPECT_FALSE(SendInstanceMessage(handle + 1, {kMsgCommand, kvcmd::kAppExit, 0}, 200));   // nobody listens
}

TEST(InstanceChannel, PeersThatSendNonsenseOrNothingAreClosedAndHoldNothingUp)
{
    KvInstanceChannel channel;
    std::vector<KvInstanceMessage> received;
    channel.SetHandler([&](const KvInstanceMessage& m) { received.push_back(m); });
    const KvWindowHandle handle = 710000 + KvWindowHandle(getpid() % 1000);
    ASSERT_TRUE(channel.Listen(handle));
    const QString path = InstanceSocketPath(handle);
    EXPECT_EQ(testfiles::ModeOf(path) & 077u, 0u);   // only this user may connect
    const QByteArray restore = EncodeInstanceMessage({kMsgSysCommand, kScRestore, 0});

    struct Case {
        const char* what;
        QByteArray bytes;
        bool closeAfterWriting;
    };
    const Case cases[] = {
        {"nothing, left open", {}, false},
        {"nothing, then closed", {}, true},
        {"part of a frame, left open", restore.left(11), false},
        {"part of a frame, then closed", restore.left(7), true},
        {"a frame of nonsense", QByteArray(12, '\xFF'), false},
        {"an accepted frame and more", restore + "x", false},
        {"two accepted frames", restore + restore, true},
        {"a long stream of bytes", QByteArray(100000, 'q'), false},
    };
    std::vector<std::unique_ptr<localsockets::Client>> peers;
    for (const Case& c : cases) {
        peers.push_back(std::make_unique<localsockets::Client>(path));
        ASSERT_GE(peers.back()->Fd(), 0) << c.what;
        // A stream longer than the socket buffer is cut short; what got through is enough.
        if (!c.bytes.isEmpty())
            (void)::send(peers.back()->Fd(), c.bytes.constData(), size_t(c.bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (c.closeAfterWriting)
            peers.back().reset();
    }

    // A proper message behind them all is handled at once, while the silent ones are
    // still open: before any of them could have timed out (2 s each after it was
    // taken), the channel did not wait for one of them first. The handler looks at the
    // two that sent nothing whole and stay open, which only the time limit closes.
    bool silentOnesOpen = false;
    channel.SetHandler([&](const KvInstanceMessage& m) {
        received.push_back(m);
        silentOnesOpen = !peers[0]->IsClosedByPeer() && !peers[2]->IsClosedByPeer();
    });
    localsockets::Client good(path);
    ASSERT_TRUE(good.Write(restore));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, testenv::Allowing(5000)));
    EXPECT_TRUE(silentOnesOpen) << "the channel waited for a silent peer first";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, kMsgSysCommand);

    // Every one of them is closed by the receiver, the silent ones at its time limit.
    for (size_t i = 0; i < peers.size(); ++i) {
        if (peers[i]) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return peers[i]->IsClosedByPeer(); }, testenv::Allowing(5000))) << cases[i].what;
        }
    }
    EXPECT_TRUE(good.IsClosedByPeer());
    EXPECT_EQ(received.size(), 1u);
}

TEST(InstanceChannel, TheSocketGoesWithTheChannelAndAStaleOneIsReplaced)
{
    const KvWindowHandle handle = 720000 + KvWindowHandle(getpid() % 1000);
    const QString path = InstanceSocketPath(handle);
    {
        // A plain file where the socket goes is replaced, as a stale socket would be.
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
        KvInstanceChannel channel;
        bool restored = false;
        channel.SetHandler([&](const KvInstanceMessage&) { restored = true; });
        ASSERT_TRUE(channel.Listen(handle));
        EXPECT_TRUE(SendInstanceMessage(handle, {kMsgSysCommand, kScRestore, 0}, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return restored; }, testenv::Allowing(2000)));
        // Nothing of the private staging folder is left beside it.
        EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("KanvelWindow%1-*").arg(handle)},
                                           QDir::AllEntries | QDir::System | QDir::Hidden),
                  QStringList());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(SendInstanceMessage(handle, {kMsgSysCommand, kScRestore, 0}, 200));
}

} // namespace

TEST(InstanceRegistry, PipesInPlaceOfItsFilesStopNothing)
{
    // Opening a named pipe for reading waits for a writer: in place of another
    // instance's block or of the mutex it would stop every new instance at its start.
    const QString block = Folder() + QLatin1Char('/') + KvInstanceRegistry::BlockName(3);
    const QString mutex = Folder() + QStringLiteral("/KanvelMutexName");
    ASSERT_TRUE(fifoprobe::MakeFifo(block));
    ASSERT_TRUE(fifoprobe::MakeFifo(mutex));
    bool exists = true;
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(mutex, [&] { exists = KvInstanceRegistry::MutexExists(); }));
    EXPECT_FALSE(exists);
    KvInstanceRegistry a;
    size_t live = 0;
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(block, [&] {
        ASSERT_TRUE(a.Create());
        live = a.LiveInstances().size();
    }));
    EXPECT_EQ(live, 1u);
    QFile::remove(block);
    QFile::remove(mutex);
}
