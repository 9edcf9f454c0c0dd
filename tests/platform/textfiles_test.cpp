// Report files: text appended in code page 932 with CR LF line ends, never to a file
// that does not exist yet.

#include "fifoprobe.h"
#include "testenv.h"
#include "testfiles.h"

#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/textfiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using testfiles::ReadAll;
using testfiles::WriteFile;

TEST(ReportFile, TextIsAppendedAsCodePage932WithCrLf)
{
    const QString path = testenv::MakeTempDir(QStringLiteral("report")) + QStringLiteral("/report.txt");
    ASSERT_TRUE(WriteFile(path, "head\r\n"));
    EXPECT_TRUE(AppendTextToFile(path, QStringLiteral("あA\nB")));
    EXPECT_EQ(ReadAll(path), QByteArray("head\r\n\x82\xa0" "A\r\nB"));

    const QString missing = path + QStringLiteral(".missing");
    try {
        AppendTextToFile(missing, QStringLiteral("x"));
        ADD_FAILURE() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.m_cause, FileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, missing);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));   // never created

    // A pipe in the report's place is refused, not written into.
    const QString pipe = path + QStringLiteral(".pipe");
    ASSERT_TRUE(fifoprobe::MakeFifo(pipe));
    int cause = FileException::none;
    QString said;
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(pipe, [&] {
        try {
            AppendTextToFile(pipe, QStringLiteral("x"));
        } catch (const FileException& e) {
            cause = e.m_cause;
            said = FileErrorCauseText(e);
        }
    }));
    EXPECT_EQ(cause, FileException::accessDenied);
    EXPECT_EQ(said, QStringLiteral("ファイルではなく名前付きパイプです。"));   // as a reader says it
}

} // namespace
