// glyphtool's outputs on a disk that takes no more (the file size limit a full disk
// stands for, which the tool inherits): each verb says which file and why, fails, and
// leaves the file an earlier run wrote at that path as it was, with nothing beside it.

#include "glyphtoolmacro.h"
#include "filefaults.h"
#include "require.h"
#include "testfiles.h"

#include "platform/exceptions.h"
#include "platform/fileerrors.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(GlyphtoolOutputs, AnOutputTheDiskDoesNotTakeKeepsTheEarlierFile)
{
    const QString zenHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    KV_REQUIRE(QFileInfo::exists(zenHei)) << "WenQuanYi Zen Hei is not installed";
    const QString font = macrotool::CopyOwnFont();
    struct Case {
        const char* verb;
        QStringList args;   // OUT stands for the output folder
        const char* output;   // the first file the verb writes, in the output folder
    };
    const QString out = QStringLiteral("OUT");
    const Case cases[] = {
        // Zen Hei Sharp's first strike (12 pixels) has an image for glyph 0.
        {"bitmaps", {QStringLiteral("--member"), QStringLiteral("2"), zenHei, out}, "12-0.pbm"},
        {"minimize", {font, out + QStringLiteral("/small.ttf")}, "small.ttf"},
        {"icon", {QStringLiteral("kanvel"), out}, "16x16/apps/kanvel.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        const QString folder = testenv::MakeTempDir(QStringLiteral("tooloutput"));
        const QString earlier = folder + u'/' + QLatin1String(c.output);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).absolutePath()));
        ASSERT_TRUE(testfiles::WriteFile(earlier, QByteArray("an earlier run's file")));
        QStringList args = c.args;
        args.replaceInStrings(out, folder);
        args.prepend(QLatin1String(c.verb));
        programrun::ProgramRun run;
        {
            filefaults::FileSizeLimit full(8);
            run = programrun::Run(programrun::GlyphTool(), args);
        }
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：%2")
                                         .arg(earlier, FileErrorCauseText(FileException::diskFull))))
            << run.err.toStdString();
        EXPECT_EQ(testfiles::ReadAll(earlier), QByteArray("an earlier run's file"));
        EXPECT_EQ(QDir(QFileInfo(earlier).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(earlier).fileName()});
    }
}

} // namespace
