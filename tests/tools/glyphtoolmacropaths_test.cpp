// glyphtool macro on a font named by a relative path, and the vertical metrics a
// macro sets as the saved font holds them (read with fontTools).

#include "glyphtoolmacro.h"

#include "fontwritechecks.h"
#include "require.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace macrotool;

namespace {

// The test's current folder for a while: a relative path is read from it, by the
// tool the test starts as well.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath())
    {
        EXPECT_TRUE(QDir::setCurrent(folder)) << folder.toStdString();
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_previous;
};

const QString kShowPaths = QStringLiteral(
    "Sub Main\n"
    "  Dim d\n"
    "  Set d = Application.ActiveDocument\n"
    "  MsgBox d.Name\n"
    "  MsgBox d.Path\n"
    "  MsgBox d.FullName\n"
    "  d.SaveAs \"saved copy.ttf\"\n"
    "  MsgBox d.FullName\n"
    "End Sub\n");

} // namespace

TEST(GlyphtoolMacroPaths, ARelativeFontPathGivesTheFolderAndTheFullPathAsAnAbsoluteOne)
{
    // Every path spelled as the system resolves it, so that a folder reached through
    // a link reads the same from the current folder as from the path given.
    const QString font = QFileInfo(CopyOwnFont()).canonicalFilePath();
    const QString folder = QFileInfo(font).absolutePath();
    const QString parent = QFileInfo(folder).absolutePath();
    const QString folderName = QFileInfo(folder).fileName();
    QDir(folder).mkdir(QStringLiteral("sub"));
    struct Case {
        QString current;   // the folder the tool starts in
        QString given;     // the font as the command line names it
    };
    const Case cases[] = {
        {parent, font},
        {folder, QStringLiteral("own font.ttf")},
        {folder, QStringLiteral("./sub/../own font.ttf")},
        {parent, folderName + QStringLiteral("/own font.ttf")},
        {folder + QStringLiteral("/sub"), QStringLiteral("../own font.ttf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        QFile::remove(c.current + QStringLiteral("/saved copy.ttf"));
        MacroToolRun run;
        {
            CurrentFolder current(c.current);
            run = RunGlyphtoolMacro(c.given, kShowPaths, QStringLiteral("paths.vbs"));
        }
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList expected = {QStringLiteral("own font.ttf"), folder, font,
                                      c.current + QStringLiteral("/saved copy.ttf")};
        EXPECT_EQ(run.out.toStdString(), (expected.join(u'\n') + u'\n').toStdString());
        EXPECT_TRUE(QFile::exists(c.current + QStringLiteral("/saved copy.ttf")));
    }
}

TEST(GlyphtoolMacroPaths, TopAndBottomSideBearingsAreSavedAsTheMacroSetThem)
{
    KV_REQUIRE(QFileInfo::exists(fontwrite::kPython)) << "python3 is missing";
    const QString font = CopyOwnFont();
    // A square over x 100..700, y 100..800 in あ of the program's own font, whose
    // vertical metrics are the vertical substitute's.
    const QString macro = QStringLiteral(
        "Sub Main\n"
        "  Dim d\n"
        "  Set d = Application.ActiveDocument\n"
        "  d.SetCode 2, &H3042, False\n"
        "  d.AddPoint 100, 100, 3\n"
        "  d.AddPoint 700, 100, 1\n"
        "  d.AddPoint 700, 800, 1\n"
        "  d.AddPoint 100, 800, 5\n"
        "  d.SetTopBottomSideBearing 50, 60\n"
        "  MsgBox d.TopSideBearing & \" \" & d.BottomSideBearing\n"
        "  d.Save\n"
        "End Sub\n");
    const MacroToolRun run = RunGlyphtoolMacro(font, macro, QStringLiteral("bearings.vbs"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "50 60\n");

    // The vertical substitute of あ as fontTools reads it: its top side bearing, the
    // depth of the advance below the outline, and the outline's height.
    const QString script = QStringLiteral(
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "h = f.getBestCmap()[0x3042]\n"
        "v = [st.mapping[h] for l in f['GSUB'].table.LookupList.Lookup for st in l.SubTable\n"
        "     if hasattr(st, 'mapping') and h in st.mapping][0]\n"
        "g = f['glyf'][v]\n"
        "g.recalcBounds(f['glyf'])\n"
        "adv, tsb = f['vmtx'][v]\n"
        "print(tsb, adv - tsb - (g.yMax - g.yMin), g.yMax - g.yMin)\n");
    int exitCode = -1;
    const QString out = fontwrite::RunForOutput(fontwrite::kPython, {QStringLiteral("-c"), script, font}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(out.trimmed().toStdString(), "50 60 700");
}
