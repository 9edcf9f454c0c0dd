// The whole program on a virtual display runs a JScript and a VBScript macro from
// ツール > マクロ that each open a character in a new edit window beside the one open
// already, import a PNG picture made here with ImportBMPFile, read TotalPoint and save
// the font under a name that carries it. The picture is traced into the glyph each
// macro chose before the call returns: no tracing window stays, the members after it
// reach the edit window, the window shows the outline's points, and fontTools finds
// the outline in that glyph of the saved file and in no other. Screens in
// test-artifacts/ (importbmp_macro_before.png, importbmp_macro_js.png,
// importbmp_macro_vbs.png) to be looked at.

#include "fontwritechecks.h"
#include "macroprogram.h"
#include "require.h"
#include "screenpixels.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using ImportBmpMacroProgram = MacroProgram;

// The selected points are drawn as filled red and blue squares.
int MarkerPixels(const QImage& image)
{
    return screenpixels::CountColour(image, image.rect(), 0xFFFF0000)
           + screenpixels::CountColour(image, image.rect(), 0xFF0000FF);
}

TEST_F(ImportBmpMacroProgram, JScriptAndVBScriptTraceAPictureIntoTheGlyphTheyChose)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize or python3 is missing";
    const QString fonts = QFileInfo(m_font).absolutePath();
    QImage square(101, 101, QImage::Format_RGB32);
    square.fill(Qt::white);
    {
        QPainter painter(&square);
        painter.fillRect(25, 25, 51, 51, Qt::black);
    }
    const QString png = m_display.ProgramHome() + QStringLiteral("/square picture.png");
    ASSERT_TRUE(square.save(png));
    // 悔 in the window the font opened in; then the chosen character in a new window.
    WriteMacro(QStringLiteral("tracejs.js"), QStringLiteral(
        "function Main() {\n"
        "  var d = Application.ActiveDocument;\n"
        "  d.SetCode(2, 0x6094, false);\n"
        "  d.SetCode2(2, 0x7E, false, true);\n"
        "  d.ImportBMPFile('%1');\n"
        "  d.SaveAs('%2/js ' + d.TotalPoint + '.ttf');\n"
        "}\n").arg(png, fonts));
    WriteMacro(QStringLiteral("tracevbs.vbs"), QStringLiteral(
        "Sub Main\n"
        "  Dim d\n"
        "  Set d = Application.ActiveDocument\n"
        "  d.SetCode2 2, &H41, False, True\n"
        "  d.ImportBMPFile \"%1\"\n"
        "  d.SaveAs \"%2/vbs \" & d.TotalPoint & \".ttf\"\n"
        "End Sub\n").arg(png, fonts));
    StartProgramOn(m_font);
    if (HasFatalFailure())
        return;
    const std::optional<QRect> window = m_display.WindowGeometry(m_main);
    ASSERT_TRUE(window.has_value());
    const QImage before = m_display.SettledRegion(*window, QStringLiteral("importbmp_macro_before"));
    ASSERT_FALSE(before.isNull());

    // The file the macro saved, and the TotalPoint its name carries.
    const auto savedBy = [&](const QString& prefix, int& total) {
        QString found;
        KvVirtualDisplay::WaitUntil(
            [&] {
                const QStringList names = QDir(fonts).entryList({prefix + QStringLiteral(" *.ttf")}, QDir::Files);
                found = names.isEmpty() ? QString() : fonts + QLatin1Char('/') + names.front();
                return !found.isEmpty();
            },
            30000);
        total = found.isEmpty() ? -1 : QFileInfo(found).completeBaseName().section(u' ', 1).toInt();
        return found;
    };
    int jsTotal = -1;
    RunFromDialog(QStringLiteral("tracejs"));
    const QString js = savedBy(QStringLiteral("js"), jsTotal);
    ASSERT_FALSE(js.isEmpty()) << "the JScript macro saved nothing; windows:\n"
                               << m_display.ProgramWindowTitles().toStdString();
    const QImage afterJs = m_display.SettledRegion(*window, QStringLiteral("importbmp_macro_js"));
    EXPECT_GT(MarkerPixels(afterJs), MarkerPixels(before) + 100) << "the edit window shows no selected points";
    int vbsTotal = -1;
    RunFromDialog(QStringLiteral("tracevbs"));
    const QString vbs = savedBy(QStringLiteral("vbs"), vbsTotal);
    ASSERT_FALSE(vbs.isEmpty()) << "the VBScript macro saved nothing; windows:\n"
                                << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("importbmp_macro_vbs")).isEmpty());
    EXPECT_TRUE(m_display.ProgramWindows(QStringLiteral("^スクリプトエラー$")).isEmpty());
    EXPECT_TRUE(m_display.ProgramRunning());
    EXPECT_GT(jsTotal, 0);
    EXPECT_EQ(vbsTotal, jsTotal) << "one picture, one outline";

    // fontTools: against the font as it was, the JScript macro's file differs in ~
    // alone, the VBScript macro's in ~ and A; each holds the traced square, its points
    // between a quarter and three quarters of the em box (less the descent).
    EXPECT_EQ(fontwrite::RunOts(js).exitCode, 0) << fontwrite::RunOts(js).output;
    EXPECT_EQ(fontwrite::RunOts(vbs).exitCode, 0) << fontwrite::RunOts(vbs).output;
    const QString compare = QStringLiteral(R"PY(
import sys
from fontTools.ttLib import TTFont
a = TTFont(sys.argv[1])
em = a['hhea'].ascent - a['hhea'].descent
for path in sys.argv[2:]:
    b = TTFont(path)
    ga, gb = a['glyf'], b['glyf']
    cmap = b.getBestCmap()
    changed = []
    for code in sorted(cmap):
        pa = list(ga[cmap[code]].getCoordinates(ga)[0]) if ga[cmap[code]].numberOfContours > 0 else []
        pb = list(gb[cmap[code]].getCoordinates(gb)[0]) if gb[cmap[code]].numberOfContours > 0 else []
        if pa != pb:
            changed.append('%X:%d' % (code, len(pb)))
            xs = sorted(set(x for x, y in pb))
            ok = all(min(abs(x - em / 4), abs(x - em * 3 / 4)) <= em / 100 for x in xs)
            changed[-1] += '' if ok else ' off'
    print(' '.join(changed))
)PY");
    QProcess python;
    python.start(fontwrite::kPython, {QStringLiteral("-c"), compare, m_font, js, vbs});
    ASSERT_TRUE(python.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << python.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("7E:%1").arg(jsTotal));
    EXPECT_EQ(lines[1], QStringLiteral("41:%1 7E:%1").arg(jsTotal));
}

} // namespace
