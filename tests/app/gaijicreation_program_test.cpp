// The whole program on a virtual display: "/Gaiji" runs 外字の作成 through the link
// dialog, driven by keys; the new file passes ots-sanitize, is linked to the chosen
// typeface, and opens in gaiji mode. Screens kept in test-artifacts/
// (gaiji_link_dialog.png, gaiji_opened.png) to be looked at.

#include "require.h"
#include "virtualdisplay.h"

#include "platform/eudclinks.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class GaijiCreationProgram : public KvVirtualDisplayTest {};

TEST_F(GaijiCreationProgram, TheLinkDialogMakesLinksAndOpensTheNewFile)
{
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/ots-sanitize"))) << "ots-sanitize missing";
    const QString file = m_display.ProgramHome() + QStringLiteral("/gaiji/new.tte");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    ASSERT_TRUE(m_display.StartProgram({QStringLiteral("/Gaiji")}));
    const QString dialog = m_display.WaitForWindow(QStringLiteral("^外字のリンク$"), 30000);
    ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    m_display.Focus(dialog);
    QThread::msleep(500);
    // 指定したフォントにリンクする(&S), the first typeface, ﾘﾝｸﾌｧｲﾙの指定(&F).
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+s")}));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Home"), QStringLiteral("space")}));
    QThread::msleep(300);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_link_dialog")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f")}));
    const QString chooser = m_display.WaitForWindow(QStringLiteral("^外字ファイル名の変更$"), 15000);
    ASSERT_FALSE(chooser.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    m_display.Focus(chooser);
    QThread::msleep(500);
    ASSERT_TRUE(m_display.Type(file));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^外字ファイル名の変更$")));
    m_display.Focus(dialog);
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^外字のリンク$")))
        << m_display.ProgramWindowTitles().toStdString();

    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFileInfo::exists(file); }, 15000));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return m_display.ProgramWindowTitles().contains(QStringLiteral("new.tte")); }, 15000))
        << m_display.ProgramWindowTitles().toStdString();
    // The font's windows come once its reading has finished.
    KvVirtualDisplay::WaitUntil([&] { return m_display.ProgramWindows().size() > 1; }, 20000);
    QThread::msleep(3000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_opened")).isEmpty());

    QProcess ots;
    ots.start(QStringLiteral("/usr/bin/ots-sanitize"), {file, QStringLiteral("/dev/null")});
    ASSERT_TRUE(ots.waitForFinished(60000));
    EXPECT_EQ(ots.exitCode(), 0) << ots.readAll().toStdString();
    // Linked in the program's own settings, and its fragment names the file's link.
    std::vector<KvEudcLink> links;
    QString fragment;
    m_display.InProgramHome([&] {
        ReadEudcLinks(links);
        fragment = EudcFragmentPath();
    });
    bool linked = false;
    for (const KvEudcLink& link : links)
        linked = linked || (link.m_strFilePath == file && link.m_strTypeface != kSystemDefaultEudcFace);
    EXPECT_TRUE(linked);
    EXPECT_TRUE(QFileInfo::exists(fragment)) << fragment.toStdString();
    EXPECT_TRUE(m_display.ProgramRunning());
}

} // namespace
