// The developer tool fontroundtrip, as built by the default build: it opens a real
// font (and a collection member), reports its phases and saves it; a file the program refuses
// ends with the program's message and status 1.

#include "programrun.h"
#include "testenv.h"

#include "fontfile/fontmessages.h"
#include "require.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using ToolRun = programrun::ProgramRun;

ToolRun RunTool(const QStringList& arguments)
{
    return programrun::Run(testenv::BinaryDir() + QStringLiteral("/tools/fontroundtrip/fontroundtrip"), arguments);
}

TEST(FontRoundTrip, OpensARealFontAndReportsItsPhases)
{
    const QString ipaex = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    KV_REQUIRE(QFile::exists(ipaex)) << "fonts-ipaexfont-gothic is not installed";
    const ToolRun run = RunTool({QStringLiteral("--edit-all"), ipaex, testenv::MakeTempDir() + QStringLiteral("/out.ttf")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const char* phase : {"cmap", "loca", "hmtx", "vmtx", "load and commit every glyph", "total"})
        EXPECT_TRUE(run.out.contains(QLatin1String(phase))) << phase << "\n" << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("12239 glyphs"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("saved "))) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(FontRoundTrip, OpensTheCollectionMemberAsked)
{
    const QString wqy = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    KV_REQUIRE(QFile::exists(wqy)) << "fonts-wqy-zenhei is not installed";
    const ToolRun run = RunTool({QStringLiteral("--member"), QStringLiteral("2"), wqy,
                             testenv::MakeTempDir() + QStringLiteral("/out.ttf")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("collection of 3 fonts; member 2"))) << run.out.toStdString();
}

TEST(FontRoundTrip, ARefusedFileEndsWithTheProgramsMessage)
{
    const QString notAFont = testenv::MakeTempDir() + QStringLiteral("/text.ttf");
    QFile file(notAFont);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font at all");
    file.close();
    const ToolRun run = RunTool({notAFont, testenv::MakeTempDir() + QStringLiteral("/out.ttf")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(fontmsg::NotTrueType())) << run.out.toStdString();

    const QString noto = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    if (QFile::exists(noto)) {
        const ToolRun cff = RunTool({noto, testenv::MakeTempDir() + QStringLiteral("/out.ttf")});
        EXPECT_EQ(cff.exitCode, 1);
        EXPECT_TRUE(cff.out.contains(fontmsg::PostScriptOpenType())) << cff.out.toStdString();
    }
    EXPECT_EQ(RunTool({QStringLiteral("--bogus")}).exitCode, 2);
}

} // namespace
