// Two fonts in a folder whose path is 258 characters long: their paths agree on the
// first 259 characters, all that an instance's block holds of a path. ファイル > 開く
// of the second font in an empty instance opens it there, beside the instance that
// has the first one (test-artifacts/deepfolder_open.png).

#include "deepfolder.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include "shell/instanceregistry.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class DeepFolderProgram : public KvVirtualDisplayTest {};

TEST_F(DeepFolderProgram, OpeningTheSecondFontInAnEmptyInstanceOpensItThere)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic) && QFile::exists(ipafonts::kIpaexGothic))
        << "the IPA fonts are not installed";
    const QString folder = deepfolder::Make(258);
    const QString fontA = folder + QStringLiteral("/font-a.ttf");
    const QString fontB = folder + QStringLiteral("/font-b.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaGothic, fontA));
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, fontB));
    ASSERT_EQ(fontA.left(259), fontB.left(259));

    ASSERT_TRUE(m_display.StartProgram({fontA}));
    ASSERT_FALSE(m_display.WaitForMainWindow().isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    const qint64 empty = m_display.StartOtherProgram({});
    ASSERT_NE(empty, 0);
    QString window;
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] {
            const QStringList windows = m_display.WindowsOf(empty, QStringLiteral("Kanvel"));
            window = windows.isEmpty() ? QString() : windows.first();
            return !window.isEmpty();
        },
        30000))
        << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    m_display.Focus(window);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+o")}));
    QThread::msleep(1500);
    ASSERT_TRUE(m_display.Type(fontB));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));

    // The empty instance holds font B; the first one still holds font A.
    const auto holder = [&](const QString& font) {
        KvWindowHandle found = kNoWindow;
        m_display.InProgramHome([&] {
            KvInstanceRegistry probe;   // reads the blocks without holding one
            for (const auto& i : probe.LiveInstances()) {
                if (i.wholePath == KvInstanceRegistry::OpenFileKey(font))
                    found = i.window;
            }
        });
        return found;
    };
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return holder(fontB) == KvWindowHandle(empty); }, 30000))
        << "font B did not open in the empty instance; " << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("deepfolder_open")).isEmpty());
    EXPECT_EQ(holder(fontA), KvWindowHandle(m_display.ProgramPid()));
}

} // namespace
