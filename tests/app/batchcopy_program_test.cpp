// The whole program on a virtual display runs 一括コピー: the menu opens the dialog,
// the source and destination are typed into it, OK and the usage notice's OK start
// the copy, and the destination then holds IPAex Gothic's glyphs (checked through
// fontTools). The screens are kept in test-artifacts/ (batchcopy_dialog.png,
// batchcopy_notice.png, batchcopy_done.png) to be looked at.

#include "ipafonts.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class BatchCopyProgram : public KvVirtualDisplayTest {};

TEST_F(BatchCopyProgram, TheDialogFilledFromTheKeyboardCopiesTheFont)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/python3"))) << "python3 is missing";
    const QString dest = testenv::MakeTempDir(QStringLiteral("batchcopyprogram")) + QStringLiteral("/copied.ttf");

    ASSERT_TRUE(m_display.StartProgram({}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    // ファイル(&F) > 一括コピー(&Y)...
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("y")}));
    const QString dialog = m_display.WaitForWindow(QStringLiteral("^一括コピー$"));
    ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    m_display.Focus(dialog);
    QThread::msleep(300);
    // The source field has the focus; three tabs pass its two buttons (browse and the
    // installed fonts) to the destination.
    ASSERT_TRUE(m_display.Type(ipafonts::kIpaexGothic));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")}));
    ASSERT_TRUE(m_display.Type(dest));
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("batchcopy_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));

    const QString notice = m_display.WaitForWindow(QStringLiteral("フォントの使用許諾条件について"));
    ASSERT_FALSE(notice.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("batchcopy_notice")).isEmpty());
    m_display.Focus(notice);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));

    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFileInfo::exists(dest); }, 60000))
        << m_display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^一括コピー$")));
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("batchcopy_done")).isEmpty());
    EXPECT_TRUE(m_display.ProgramRunning());

    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"),
                {testenv::SourceDir() + QStringLiteral("/tests/document/batchcopy_check.py"), ipafonts::kIpaexGothic,
                 dest});
    ASSERT_TRUE(check.waitForFinished(120000));
    const QJsonObject result = QJsonDocument::fromJson(check.readAllStandardOutput()).object();
    EXPECT_GT(result.value(QStringLiteral("compared")).toInt(), 7000);
    EXPECT_EQ(result.value(QStringLiteral("bad_points")).toInt(-1), 0);
}

} // namespace
