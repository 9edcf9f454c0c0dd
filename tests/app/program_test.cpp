// Whole-program tests: the real executable on the offscreen platform, in this test's
// private home, found and driven through the instance registry as another instance
// would.

#include "framework/commandids.h"
#include "platform/runtimefolder.h"
#include "platform/settingsstore.h"
#include "shell/instancechannel.h"
#include "shell/instanceregistry.h"

#include "deepfolder.h"
#include "eventwait.h"
#include "ipafonts.h"
#include "testenv.h"
#include "require.h"
#include "waitallowance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

using ipafonts::kIpaGothic;

QString Executable()
{
    return testenv::BinaryDir() + QStringLiteral("/kanvel");
}

using eventwait::Until;

std::vector<KvInstanceRegistry::Instance> Live()
{
    KvInstanceRegistry probe;   // reads the blocks without holding one
    return probe.LiveInstances();
}

// The live instance whose window is the process, if any.
std::optional<KvInstanceRegistry::Instance> InstanceOf(const QProcess& process)
{
    for (const auto& i : Live()) {
        if (i.window == KvWindowHandle(process.processId()))
            return i;
    }
    return std::nullopt;
}

QStringList BlockFiles()
{
    return QDir(PrivateRuntimeFolder())
        .entryList({QStringLiteral("KanvelOpenFileInfo*")}, QDir::Files | QDir::System);
}

class Program {
public:
    explicit Program(const QStringList& arguments,
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(Executable());
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QProcess& Process() { return m_process; }
    bool Started() { return m_process.waitForStarted(testenv::Allowing(10000)); }
    // Up: registered with its window, with the font when one is given.
    bool WaitRegistered(const QString& font = QString())
    {
        return Until([&] {
            const auto i = InstanceOf(m_process);
            return i && (font.isEmpty() || i->wholePath == KvInstanceRegistry::OpenFileKey(font));
        });
    }
    bool Finished() { return Until([&] { return m_process.state() == QProcess::NotRunning; }); }
    // The answer may come late: a program just registered may still be finishing its
    // start-up (its first show takes seconds in the sanitizer build on a busy machine).
    bool Quit()
    {
        constexpr int kAnswerMs = testenv::Allowing(20000);
        return SendInstanceMessage(KvWindowHandle(m_process.processId()), {kMsgCommand, kvcmd::kAppExit, 0}, kAnswerMs)
               && Finished();
    }

private:
    QProcess m_process;
};

// Whether the process has its own handler of the signal in place (its caught
// signals, as the kernel shows them).
bool CatchesSignal(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

uint32_t StoredCharTableOpen()
{
    uint32_t open = 0xFFFF;
    RegReadDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), open);
    return open;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo(Executable()).isExecutable()) << "the program is not built";
    }
    void TearDown() override { EXPECT_TRUE(Until([] { return Live().empty(); }, 5000)); }
};

TEST_F(ProgramTest, StartsAndQuitsCleanly)
{
    Program kanvel({});
    ASSERT_TRUE(kanvel.Started());
    ASSERT_TRUE(kanvel.WaitRegistered());
    EXPECT_EQ(InstanceOf(kanvel.Process())->number, 0);
    EXPECT_TRUE(InstanceOf(kanvel.Process())->path.isEmpty());
    ASSERT_TRUE(kanvel.Quit());
    EXPECT_EQ(kanvel.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kanvel.Process().exitCode(), 0);
    EXPECT_TRUE(BlockFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(InstanceSocketPath(KvWindowHandle(kanvel.Process().processId()))));
}

TEST_F(ProgramTest, ASecondInstanceRefusesTheSameFontAndRaisesTheFirst)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    // This test stands as the first instance: registered with the font, listening.
    KvInstanceRegistry first;
    ASSERT_TRUE(first.Create());
    first.SetSharedOpenFilePath(kIpaGothic);
    const KvWindowHandle handle = KvWindowHandle(getpid());
    first.SetSharedMainWindow(handle);
    KvInstanceChannel channel;
    std::vector<KvInstanceMessage> received;
    channel.SetHandler([&](const KvInstanceMessage& m) { received.push_back(m); });
    ASSERT_TRUE(channel.Listen(handle));

    Program second({kIpaGothic});
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.Finished());
    EXPECT_EQ(second.Process().exitCode(), 1);   // refused: it did not start
    ASSERT_TRUE(Until([&] { return !received.empty(); }, 5000));
    EXPECT_EQ(received[0].message, kMsgSysCommand);
    EXPECT_EQ(received[0].wParam, kScRestore);
    const auto live = Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].window, handle);
    first.Release();
}

TEST_F(ProgramTest, TwoRealInstancesHoldOneFontOnce)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    Program first({kIpaGothic});
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitRegistered(kIpaGothic));

    Program second({kIpaGothic});
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.Finished());
    EXPECT_EQ(second.Process().exitCode(), 1);
    EXPECT_EQ(first.Process().state(), QProcess::Running);
    EXPECT_EQ(Live().size(), 1u);

    // Another instance without a font runs beside it and takes the next number.
    Program third({});
    ASSERT_TRUE(third.Started());
    ASSERT_TRUE(third.WaitRegistered());
    EXPECT_EQ(InstanceOf(third.Process())->number, 1);

    ASSERT_TRUE(first.Quit());
    ASSERT_TRUE(third.Quit());
    EXPECT_TRUE(BlockFiles().isEmpty());
}

// Two fonts in a folder whose path is 258 characters long agree on the first 259
// characters of their paths, all that an instance's block holds: each opens in an
// instance of its own, and the first one, named another way, is still refused.
TEST_F(ProgramTest, TwoFontsInADeepFolderOpenInTwoInstances)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic) && QFileInfo::exists(ipafonts::kIpaexGothic))
        << "the IPA fonts are not installed";
    const QString folder = deepfolder::Make(258);
    const QString fontA = folder + QStringLiteral("/font-a.ttf");
    const QString fontB = folder + QStringLiteral("/font-b.ttf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, fontA));
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, fontB));
    ASSERT_EQ(fontA.left(259), fontB.left(259));

    Program first({fontA});
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitRegistered(fontA));
    Program second({fontB});
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.WaitRegistered(fontB)) << "the second font did not open";
    EXPECT_EQ(Live().size(), 2u);

    Program again({folder + QStringLiteral("/../") + QFileInfo(folder).fileName() + QStringLiteral("/font-a.ttf")});
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.Finished());
    EXPECT_EQ(again.Process().exitCode(), 1);
    EXPECT_EQ(Live().size(), 2u);

    ASSERT_TRUE(first.Quit());
    ASSERT_TRUE(second.Quit());
    EXPECT_TRUE(BlockFiles().isEmpty()) << BlockFiles().join(u' ').toStdString();
}

TEST_F(ProgramTest, WaitTerminateWaitsForTheProcess)
{
    // The process waited for runs until the test ends it (a process that ended after a
    // time of its own could end before a loaded machine had looked).
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(sleeper.waitForStarted());
    Program kanvel({QStringLiteral("/WaitTerminate"), QString::number(sleeper.processId())});
    ASSERT_TRUE(kanvel.Started());

    // While the process runs, the new instance has not come up.
    Until([] { return false; }, 700);
    EXPECT_EQ(sleeper.state(), QProcess::Running);
    EXPECT_FALSE(InstanceOf(kanvel.Process()));
    EXPECT_EQ(kanvel.Process().state(), QProcess::Running);

    sleeper.kill();
    ASSERT_TRUE(sleeper.waitForFinished());
    ASSERT_TRUE(kanvel.WaitRegistered());
    EXPECT_EQ(sleeper.state(), QProcess::NotRunning);
    EXPECT_TRUE(InstanceOf(kanvel.Process())->path.isEmpty());   // the id was not opened as a file
    ASSERT_TRUE(kanvel.Quit());
}

TEST_F(ProgramTest, ATerminationSignalClosesTheProgramCleanly)
{
    Program kanvel({});
    ASSERT_TRUE(kanvel.Started());
    ASSERT_TRUE(kanvel.WaitRegistered());
    ::kill(pid_t(kanvel.Process().processId()), SIGTERM);
    ASSERT_TRUE(kanvel.Finished());
    EXPECT_EQ(kanvel.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kanvel.Process().exitCode(), 0);
    EXPECT_TRUE(BlockFiles().isEmpty());
}

// The character table is a window of its own: quitting, and a termination signal,
// end the program with it open, and the font is free for the next instance.
TEST_F(ProgramTest, TheProgramEndsWithTheCharacterTableOpen)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "IPA Gothic is not installed";
    // The table opens with the font when it was open as the last font closed.
    ASSERT_TRUE(RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 1));

    Program quit({kIpaGothic});
    ASSERT_TRUE(quit.Started());
    ASSERT_TRUE(quit.WaitRegistered(kIpaGothic));
    ASSERT_TRUE(quit.Quit());
    EXPECT_EQ(quit.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quit.Process().exitCode(), 0);
    EXPECT_EQ(StoredCharTableOpen(), 1u);   // it was open as the font closed
    EXPECT_TRUE(BlockFiles().isEmpty());

    Program terminated({kIpaGothic});
    ASSERT_TRUE(terminated.Started());
    ASSERT_TRUE(terminated.WaitRegistered(kIpaGothic));
    ::kill(pid_t(terminated.Process().processId()), SIGTERM);
    ASSERT_TRUE(terminated.Finished());
    EXPECT_EQ(terminated.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(StoredCharTableOpen(), 1u);
    EXPECT_TRUE(BlockFiles().isEmpty());

    Program next({kIpaGothic});
    ASSERT_TRUE(next.Started());
    ASSERT_TRUE(next.WaitRegistered(kIpaGothic));
    ASSERT_TRUE(next.Quit());
}

// Without a configuration folder the program says so and does not come up: it never
// publishes an instance block, and ends as start-up gives up.
TEST_F(ProgramTest, WithoutAConfigurationFolderTheProgramDoesNotStart)
{
    const QString blocked = testenv::MakeTempDir(QStringLiteral("blocked")) + QStringLiteral("/file");
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("HOME"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), blocked + QStringLiteral("/config"));
    Program kanvel({}, env);
    ASSERT_TRUE(kanvel.Started());
    // Its signal handler is in place once start-up runs; an instance that came up
    // would publish its block at once.
    ASSERT_TRUE(Until([&] { return CatchesSignal(kanvel.Process().processId(), SIGTERM); }));
    EXPECT_FALSE(Until([&] { return InstanceOf(kanvel.Process()).has_value(); }, 2000));
    EXPECT_EQ(kanvel.Process().state(), QProcess::Running);   // the message waits for its answer
    ::kill(pid_t(kanvel.Process().processId()), SIGTERM);
    ASSERT_TRUE(kanvel.Finished());
    EXPECT_EQ(kanvel.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kanvel.Process().exitCode(), 1);
    EXPECT_TRUE(BlockFiles().isEmpty());
}

TEST_F(ProgramTest, TheBlockOfAKilledInstanceIsReclaimed)
{
    Program killed({});
    ASSERT_TRUE(killed.Started());
    ASSERT_TRUE(killed.WaitRegistered());
    ::kill(pid_t(killed.Process().processId()), SIGKILL);
    ASSERT_TRUE(killed.Finished());
    // Left behind (with the caption beside it, when the instance had published it).
    QStringList left = BlockFiles();
    left.removeAll(QStringLiteral("KanvelOpenFileInfo0.caption"));
    EXPECT_EQ(left, QStringList{QStringLiteral("KanvelOpenFileInfo0")});
    // ... but not counted, once the kernel has let go of the killed process's lock (on
    // a loaded machine that can follow the process's end by a moment).
    EXPECT_TRUE(Until([] { return Live().empty(); }, 5000));

    Program next({});
    ASSERT_TRUE(next.Started());
    ASSERT_TRUE(next.WaitRegistered());
    EXPECT_EQ(InstanceOf(next.Process())->number, 0);
    // The killed instance's socket went with the start of the next one.
    EXPECT_FALSE(QFileInfo::exists(InstanceSocketPath(KvWindowHandle(killed.Process().processId()))));
    ASSERT_TRUE(next.Quit());
    EXPECT_TRUE(BlockFiles().isEmpty());
}

} // namespace
