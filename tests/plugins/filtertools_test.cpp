// The developer tools run the filters as the window does: `glyphtool macro` finds the
// program's filters for DoFilter, and `glyphtool filter` says when a filter's result
// is no outline instead of writing the glyph unchanged as if it had run.

#include "ipafonts.h"
#include "programrun.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString CopyTemplateFont(const QString& folder)
{
    const QString path = folder + QStringLiteral("/font.ttf");
    EXPECT_TRUE(QFile::copy(testenv::BinaryDir() + QStringLiteral("/System/Kanvel2P_4.bin"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}

} // namespace

TEST(FilterTools, AMacroRunByTheToolFiltersWithTheProgramsFilters)
{
    const QString folder = testenv::MakeTempDir(QStringLiteral("toolfilter"));
    const QString font = CopyTemplateFont(folder);
    // A square, outlined by 白抜き: more points than the four it had.
    const QString vbs = WriteText(folder + QStringLiteral("/hollow.vbs"), QStringLiteral(
        "Sub Main\n"
        "  Dim d\n"
        "  Set d = Application.ActiveDocument\n"
        "  If d.TotalPoint > 0 Then\n"
        "    d.SelectAll\n"
        "    d.Delete\n"
        "  End If\n"
        "  d.AddPoint 100, 100, 3\n"
        "  d.AddPoint 100, 700, 1\n"
        "  d.AddPoint 700, 700, 1\n"
        "  d.AddPoint 700, 100, 5\n"
        "  d.SelectAll\n"
        "  d.DoFilter \"白抜き\"\n"
        "  MsgBox (d.TotalPoint > 4)\n"
        "  On Error Resume Next\n"
        "  d.DoFilter \"no such filter\"\n"
        "  MsgBox Err.Number\n"
        "End Sub\n"));
    const programrun::ProgramRun run =
        programrun::Run(programrun::GlyphTool(), {QStringLiteral("macro"), font, vbs});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "True\n2004\n");
}

TEST(FilterTools, AResultThatIsNoOutlineIsSaidAndNothingIsWritten)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    const QString folder = testenv::MakeTempDir(QStringLiteral("toolfilter"));
    const QString font = ipafonts::kIpaexGothic;   // its A has an outline the result would replace
    const QString out = folder + QStringLiteral("/out.csv");
    const programrun::ProgramRun run = programrun::Run(
        programrun::GlyphTool(),
        {QStringLiteral("filter"), font, QStringLiteral("41"), QStringLiteral(KANVEL_MALFORMED_FILTER), out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("no usable outline"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}
