// Two real instances and the batch copy: the program runs with a font of its own
// open, and a copy from this process (an instance that holds no font, with the
// instance registry's answers) into that font is refused with the open-file message;
// the font keeps its bytes.

#include "eventwait.h"
#include "fakehost.h"
#include "programrun.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"

#include "document/batchcopy.h"
#include "document/templatefonts.h"
#include "framework/commandids.h"
#include "shell/instancechannel.h"
#include "shell/instanceregistry.h"
#include "shell/myapp.h"
#include "waitallowance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using eventwait::Until;

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Makes a small font, opens it in a second process, then tries to copy into it from this one. The
// refusal has to come from what the registry says about the other process, since this one has no
// font open.
TEST(BatchCopyInstances, ADestinationOpenInAnotherRealInstanceIsRefused)
{
    const QString program = testenv::BinaryDir() + QStringLiteral("/kanvel");
    const QString tool = programrun::GlyphTool();
    KV_REQUIRE(QFileInfo(program).isExecutable() && QFileInfo(tool).isExecutable()) << "the program is not built";
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    const QString dest = testenv::MakeTempDir(QStringLiteral("copyinstances")) + QStringLiteral("/own.ttf");
    ASSERT_EQ(programrun::Run(tool, {QStringLiteral("copy"), QStringLiteral("--range"), QStringLiteral("41-41"),
                                     ipafonts::kIpaexGothic, dest})
                  .exitCode,
              0);
    // Taken before the other instance starts, so the last comparison covers the whole time the
    // font is open there.
    const QByteArray before = FileBytes(dest);

    QProcess other;
    other.setProgram(program);
    other.setArguments({dest});
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start();
    ASSERT_TRUE(other.waitForStarted(testenv::Allowing(10000)));
    KvInstanceRegistry registry;   // reads the blocks without holding one
    // A started process has not necessarily opened its font yet. Copying before the registry lists
    // the file could miss the refusal, so the test waits for the entry under the same key form.
    ASSERT_TRUE(Until([&] {
        for (const auto& i : registry.LiveInstances()) {
            if (i.wholePath == KvInstanceRegistry::OpenFileKey(dest))
                return true;
        }
        return false;
    })) << "the other instance did not open the font";

    FakeHost host;
    CMainFrame* noFrame = nullptr;
    KvShellInstances instances(registry, noFrame);
    // The pointer refers to a local object, so the previous one is put back right after the copy,
    // ahead of the ASSERT below that could leave the test early.
    KvOtherInstances* previous = SetOtherInstances(&instances);
    SetProgramFolderForTemplates(testenv::BinaryDir());
    KvBatchCopySettings s;
    s.sourcePath = ipafonts::kIpaexGothic;
    s.destinationPath = dest;
    KvBatchCopyUi ui;
    const KvBatchCopyOutcome outcome = RunBatchCopy(s, ui);
    SetProgramFolderForTemplates(QString());
    SetOtherInstances(previous);
    EXPECT_EQ(outcome, KvBatchCopyOutcome::Refused);
    // back() needs at least one message, hence an ASSERT here where the other checks are EXPECTs.
    ASSERT_FALSE(host.m_messages.empty());
    EXPECT_EQ(host.m_messages.back().text,
              QStringLiteral("コピー先ファイルがオープンされています。\nコピー先ファイルを閉じてから再度実行してください。"));
    EXPECT_EQ(FileBytes(dest), before);

    // The process id serves as the window handle that addresses the instance. These are EXPECTs so
    // that a failure still reaches the kill below.
    EXPECT_TRUE(SendInstanceMessage(KvWindowHandle(other.processId()), {kMsgCommand, kvcmd::kAppExit, 0}));
    EXPECT_TRUE(Until([&] { return other.state() == QProcess::NotRunning; }));
    // If the exit command had no effect the process is ended by force and waited for, so that it
    // does not outlive the test.
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished();
    }
}
