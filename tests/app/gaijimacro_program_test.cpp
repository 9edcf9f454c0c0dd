// The whole program on a virtual display, on a gaiji file (".tte", opened in
// end-user-defined-character mode): a macro from ツール > マクロ draws four characters
// and saves, then fills the next two free codes with a square each and saves again.
// fontTools reads each square in a character of its own.

#include "fontwritechecks.h"
#include "macroprogram.h"
#include "require.h"

#include <QProcess>

#include <gtest/gtest.h>

TEST_F(MacroProgram, AMacroFillingFreeGaijiCodesDrawsEachShapeIntoACharacterOfItsOwn)
{
    KV_REQUIRE(QFileInfo::exists(fontwrite::kPython)) << "python3 is missing";
    const QString gaiji = m_display.ProgramHome() + QStringLiteral("/fonts in here/gaiji.tte");
    ASSERT_TRUE(QFile::copy(testenv::BinaryDir() + QStringLiteral("/System/GJ2_1024_1.bin"), gaiji));
    QFile::setPermissions(gaiji, QFile::ReadOwner | QFile::WriteOwner);
    const QString done = m_display.ProgramHome() + QStringLiteral("/fonts in here/done.txt");
    WriteMacro(QStringLiteral("fill.js"), QStringLiteral(
        "function Square(d, x) {\n"
        "  d.AddPoint(x, 100, 3); d.AddPoint(x + 100, 100, 1); d.AddPoint(x + 100, 200, 1); d.AddPoint(x, 200, 5);\n"
        "}\n"
        "function Main() {\n"
        "  var d = Application.ActiveDocument;\n"
        "  for (var c = 0xF040; c <= 0xF043; ++c) { d.SetCode(0, c, false); Square(d, 100); }\n"
        "  d.Save();\n"
        "  for (var i = 0; i < 2; ++i) {\n"
        "    var c = d.GetNoRegisteredEUDCCode();\n"
        "    d.SetCode(0, c, false);\n"
        "    Square(d, 300 + 200 * i);\n"
        "  }\n"
        "  d.Save();\n"
        "  d.ExportCSVFile('%1', false);\n"
        "}\n").arg(done));
    StartProgramOn(gaiji);
    if (HasFatalFailure())
        return;
    RunFromDialog(QStringLiteral("fill"));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFile::exists(done); }, 60000))
        << m_display.ProgramWindowTitles().toStdString();

    // Each character's contours and its first point, as fontTools reads the file.
    const QString read = QStringLiteral(R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cmap, glyf = f.getBestCmap(), f['glyf']
for code in range(0xE000, 0xE007):
    g = glyf[cmap[code]]
    points = list(g.getCoordinates(glyf)[0]) if g.numberOfContours > 0 else []
    print('%X %d %s' % (code, g.numberOfContours, tuple(points[0]) if points else '-'))
)PY");
    QProcess python;
    python.start(fontwrite::kPython, {QStringLiteral("-c"), read, gaiji});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().toStdString(),
              "E000 1 (100, 100)\n"
              "E001 1 (100, 100)\n"
              "E002 1 (100, 100)\n"
              "E003 1 (100, 100)\n"
              "E004 1 (300, 100)\n"
              "E005 1 (500, 100)\n"
              "E006 0 -")
        << python.readAllStandardError().toStdString();
}
