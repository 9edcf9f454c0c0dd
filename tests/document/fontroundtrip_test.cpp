// The developer tool fontroundtrip, as built by the default build: it opens a real
// font (and a collection member), reports its phases and saves it; a file the program refuses
// ends with the program's message and status 1. Its inverted embedded bitmaps are
// checked with FreeType against the original font alone.

#include "bitmapfontbuilder.h"
#include "freetypeface.h"
#include "programrun.h"
#include "testfiles.h"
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

// Every pixel of each image is flipped, its size and bearings kept, whatever the
// image's width: a narrow glyph has no white columns added, and an image reaching
// below the strike's square is held whole by the editor's box. One all of ink comes
// back as it was.
TEST(FontRoundTrip, InvertedBitmapsAreTheirImagesWithEveryPixelFlipped)
{
    using bitmapfont::Glyph;
    Glyph allInk{4, 4, 4, 2, 5, 6, std::vector<uint8_t>(16, 1)};
    const bitmapfont::Strike strike{8, 1, {{1, 7, 1, 4,
                                            {Glyph::Pattern(1, 3, 6, 1, 6, 5), Glyph::Pattern(2, 8, 8, 0, 7, 8),
                                             Glyph::Pattern(3, 8, 9, 0, 7, 8), allInk}}}};
    const QString in = testfiles::WriteTempFile(testfont::ToQByteArray(bitmapfont::Font({strike}, 6)));
    const QString out = testenv::MakeTempDir() + QStringLiteral("/out.ttf");

    const ToolRun run = RunTool({QStringLiteral("--invert-bitmaps"), in, out});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("3 embedded bitmaps inverted, 1 left as they were")))
        << run.out.toStdString();

    FreeTypeFace before(in, 0), after(out, 0);
    ASSERT_TRUE(before.SelectStrike(8));
    ASSERT_TRUE(after.SelectStrike(8));
    for (uint16_t g = 1; g <= 4; ++g) {
        SCOPED_TRACE(g);
        FreeTypeSbit original, saved;
        ASSERT_TRUE(before.LoadSbit(g, original));
        ASSERT_TRUE(after.LoadSbit(g, saved));
        FreeTypeSbit expected = original;
        if (g <= 3) {
            for (uint8_t& pixel : expected.bits)
                pixel ^= 1;
        }
        EXPECT_EQ(saved, expected) << saved.width << "x" << saved.height << " at " << saved.left << "," << saved.top;
    }
}

} // namespace
