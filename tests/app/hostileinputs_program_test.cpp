// The whole program on a virtual display against files that are not what they seem:
// FIFOs in place of every file of the runtime folder (the instances' blocks, the
// shared data block, the mutex file) and of the default guide file, where a blocking
// open would hang the program at start or at its first edit window; and a guide file
// whose guides stand at huge angles, drawn while the window is zoomed and scrolled
// (the sanitizer build runs the same test). The screens are kept in test-artifacts/
// (hostile_fifos.png, hostile_guides.png).

#include "fifoprobe.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include "document/guideline.h"
#include "document/guidelinefile.h"
#include "platform/bytefile.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class HostileInputsProgram : public KvVirtualDisplayTest {
protected:
    void SetUp() override
    {
        KvVirtualDisplayTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        KV_REQUIRE(QFile::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
        m_font = m_display.ProgramHome() + QStringLiteral("/ipag.ttf");
        ASSERT_TRUE(QFile::copy(ipafonts::kIpaGothic, m_font));
        QFile::setPermissions(m_font, QFile::ReadOwner | QFile::WriteOwner);
        m_display.InProgramHome([&] { m_guideFile = DefaultGuideLineFilePath(); });
        ASSERT_FALSE(m_guideFile.isEmpty());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_guideFile).absolutePath()));
    }

    // The program on the font: its main window shows and takes keys.
    void StartAndUse(const QString& screenshot)
    {
        ASSERT_TRUE(m_display.StartProgram({m_font}));
        const QString main = m_display.WaitForMainWindow(60000);
        ASSERT_FALSE(main.isEmpty()) << "no main window; windows:\n" << m_display.ProgramWindowTitles().toStdString();
        // The edit window of the first character: zoomed in twice and back, scrolled.
        for (const char* key : {"ctrl+plus", "ctrl+plus", "Right", "Down", "ctrl+minus", "Left", "ctrl+at"}) {
            ASSERT_TRUE(m_display.Keys({QString::fromLatin1(key)}));
            QThread::msleep(200);
        }
        QThread::msleep(500);
        EXPECT_FALSE(m_display.Screenshot(screenshot).isEmpty());
        EXPECT_TRUE(m_display.ProgramRunning());
        EXPECT_FALSE(m_display.WaitForMainWindow(10000).isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    }

    QString m_font;
    QString m_guideFile;
};

TEST_F(HostileInputsProgram, FifosInPlaceOfTheRuntimeFilesAndTheDefaultGuidesHangNothing)
{
    const QString runtime = m_display.ProgramHome() + QStringLiteral("/runtime/kanvel");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& name : {QStringLiteral("KanvelOpenFileInfo0"), QStringLiteral("KanvelOpenFileInfo1"),
                                QStringLiteral("KanvelSharedData"), QStringLiteral("KanvelMutexName")})
        ASSERT_TRUE(fifoprobe::MakeFifo(runtime + QLatin1Char('/') + name)) << name.toStdString();
    ASSERT_TRUE(fifoprobe::MakeFifo(m_guideFile));
    StartAndUse(QStringLiteral("hostile_fifos"));
}

TEST_F(HostileInputsProgram, GuidesAtHugeAnglesAreDrawnWhileZoomingAndScrolling)
{
    KvGuideLines guides;
    for (const double angle : {89.9999999, -89.9999999, 1e300, -1e300, 1e-300, 45.0, 1e17}) {
        guides.vertical.emplace_back(int16_t(500), angle);
        guides.horizontal.emplace_back(int16_t(-32768), angle);
        guides.horizontal.emplace_back(int16_t(32767), angle);
    }
    {
        DiskFile file(m_guideFile, DiskFile::OpenMode::create);
        WriteGuideLineFile(file, guides);
    }
    StartAndUse(QStringLiteral("hostile_guides"));
}

} // namespace
