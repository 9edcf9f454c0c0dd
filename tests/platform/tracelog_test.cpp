// The trace log: lines in their format, nothing written when off or without a file,
// and a log that cannot be written said.

#include "platform/tracelog.h"

#include "platform/apppaths.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"

#include "fakehost.h"
#include "filefaults.h"
#include "testenv.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using testfiles::ReadAll;
using testfiles::WriteFile;

class TraceLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = testenv::MakeTempDir(QStringLiteral("log")) + QStringLiteral("/Kanvelログ.txt");
        m_wasOn = KvAppPaths::LoggingOn();
        m_oldPath = KvAppPaths::LogPath();
        KvAppPaths::SetLogPath(m_path);
    }
    void TearDown() override
    {
        KvAppPaths::SetLoggingOn(m_wasOn);
        KvAppPaths::SetLogPath(m_oldPath);
    }

    QString m_path;
    bool m_wasOn = false;
    QString m_oldPath;
};

TEST_F(TraceLogTest, LinesAreAppendedInTheirFormat)
{
    ASSERT_TRUE(WriteFile(m_path, "start\n"));
    KvAppPaths::SetLoggingOn(true);
    WriteTraceLog("kanveldoc.cpp", 42, QStringLiteral("ドキュメント作成"), "CKanvelDoc::CKanvelDoc");
    WriteTraceLog("100%2d.cpp", 7, QStringLiteral("no function"));
    KV_TRACE_LOG(QStringLiteral("macro"));
    WriteLogFormat("エラー：OpenInstalledFont()　書体名=%s\n", "IPA明朝");
    WriteLogFormat("%s", QByteArray(600, 'z').constData());

    const QString text = QString::fromUtf8(ReadAll(m_path));
    const QStringList lines = text.split(u'\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("start"));
    EXPECT_EQ(lines[1], QStringLiteral("ファイル：kanveldoc.cpp 行：42 CKanvelDoc::CKanvelDoc() ドキュメント作成"));
    EXPECT_EQ(lines[2], QStringLiteral("ファイル：100%2d.cpp 行：7 no function"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("ファイル：") + QString::fromUtf8(__FILE__) + QStringLiteral(" 行：")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" TestBody() macro")));
    EXPECT_EQ(lines[4], QStringLiteral("エラー：OpenInstalledFont()　書体名=IPA明朝"));
    EXPECT_EQ(lines[5], QString(511, u'z'));   // no line end added, cut at 511
    EXPECT_TRUE(text.endsWith(QString(511, u'z')));
}

TEST_F(TraceLogTest, NothingIsWrittenWhenOffOrWithoutAFile)
{
    KvAppPaths::SetLoggingOn(true);
    WriteTraceLog("a.cpp", 1, QStringLiteral("x"), nullptr);
    WriteLogFormat("y");
    EXPECT_FALSE(QFileInfo::exists(m_path));   // the log file is never created here

    ASSERT_TRUE(WriteFile(m_path, "before\n"));
    KvAppPaths::SetLoggingOn(false);
    WriteTraceLog("a.cpp", 1, QStringLiteral("x"), "F");
    WriteLogFormat("y");
    DebugTraceStub(QStringLiteral("MakeGlyphInstruction:ｽﾀｯｸ ｵｰﾊﾞﾌﾛｰ"));
    EXPECT_EQ(ReadAll(m_path), "before\n");

    KvAppPaths::SetLoggingOn(true);
    KvAppPaths::SetLogPath(QString());
    WriteTraceLog("a.cpp", 1, QStringLiteral("x"), "F");
    EXPECT_EQ(ReadAll(m_path), "before\n");
}

} // namespace

namespace {

// A log the disk stops taking (its size limit reached) is said once, with its file and
// the cause, from the event loop; the lines after it are not said again.
TEST_F(TraceLogTest, ALogThatCannotBeWrittenIsSaidOnce)
{
    FakeHost host;
    ASSERT_TRUE(WriteFile(m_path, "start\n"));
    KvAppPaths::SetLoggingOn(true);
    {
        filefaults::FileSizeLimit full(8);
        WriteTraceLog("kanveldoc.cpp", 42, QStringLiteral("ドキュメント作成"));
        WriteTraceLog("kanveldoc.cpp", 43, QStringLiteral("ドキュメント削除"));
    }
    EXPECT_TRUE(host.m_messages.empty());   // not from the middle of what is traced
    QCoreApplication::processEvents();
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：%2")
                                            .arg(m_path, FileErrorCauseText(FileException::diskFull))});
}

} // namespace
