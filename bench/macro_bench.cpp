// Macros driving the document object.
//
// A JScript macro adds 5,000 points to the glyph shown in an edit window (one contour
// start, on-curve points, one end), each call through the member table with the view
// repainted and the point table refreshed as the member does. Goal: the whole macro
// under 1 s.
//
// GetNoRegisteredEUDCCode on a gaiji font whose first 1,800 of its 1,880 codes have
// outlines: the scan of the gaiji range for the first free code. Goal: under 1 ms a
// call. The font is made from the program's gaiji template with fontTools.
//
// The edit window is a widget, so this runs under a GUI application offscreen.

#include "benchmain.h"
#include "macroshell.h"

#include "automation/applicationobject.h"
#include "automation/documentobject.h"
#include "automation/jscriptengine.h"
#include "automation/macrohost.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/commandregistry.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kIpaGothic = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");


void BM_AddPoint5000FromJScript(benchmark::State& state)
{
    if (!QFile::exists(kIpaGothic)) {
        state.SkipWithError("IPA Gothic is not installed");
        return;
    }
    MacroShell shell;
    if (!shell.app.OpenDocumentFile(kIpaGothic) || !shell.View()) {
        state.SkipWithError("the font did not open");
        return;
    }
    QApplication::processEvents();
    const QString text = QStringLiteral(
        "function Main() {\n"
        "  var d = Application.ActiveDocument;\n"
        "  d.AddPoint(0, 0, 3);\n"
        "  for (var i = 1; i < 4999; ++i) d.AddPoint(i % 1000, (i * 7) % 1000, 1);\n"
        "  d.AddPoint(0, 999, 5);\n"
        "}\n");
    for (auto _ : state) {
        state.PauseTiming();
        shell.View()->CurrentChar().m_arrPoints.clear();
        state.ResumeTiming();
        std::unique_ptr<KvScriptEngine> engine = MakeJScriptEngine();
        KvScriptRun run{text, QStringLiteral("Application"), shell.automation->Application(), QStringLiteral("Main"), {}};
        KvScriptError error;
        if (!engine->Run(run, error)) {
            state.SkipWithError(error.description.toStdString().c_str());
            return;
        }
        QApplication::processEvents();   // the repaints the calls asked for
    }
    if (shell.View()->CurrentChar().m_arrPoints.size() != 5000)
        state.SkipWithError("the macro did not add 5,000 points");
}
BENCHMARK(BM_AddPoint5000FromJScript)->Unit(benchmark::kMillisecond)->Iterations(3);

// The gaiji template with a square in the glyphs of its first `used` codes.
QString MakeGaijiFont(const QString& folder, int used)
{
    const QString templatePath = QCoreApplication::applicationDirPath() + QStringLiteral("/../System/GJ2_1024_1.bin");
    const QString out = folder + QStringLiteral("/gaiji.ttf");
    const QString script = QStringLiteral(R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.ttGlyphPen import TTGlyphPen
f = TTFont(sys.argv[1])
cmap = f.getBestCmap()
pen = TTGlyphPen(None)
pen.moveTo((100, 100)); pen.lineTo((100, 900)); pen.lineTo((900, 900)); pen.lineTo((900, 100)); pen.closePath()
square = pen.glyph()
for code in sorted(cmap)[:int(sys.argv[3])]:
    f['glyf'][cmap[code]] = square
f.save(sys.argv[2])
)PY");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, templatePath, out, QString::number(used)});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return {};
    return out;
}

void BM_GetNoRegisteredEUDCCode(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString font = MakeGaijiFont(folder.path(), 1800);
    if (font.isEmpty()) {
        state.SkipWithError("fontTools or the gaiji template is missing");
        return;
    }
    MacroShell shell;
    if (!shell.app.OpenDocumentFile(font)) {
        state.SkipWithError("the gaiji font did not open");
        return;
    }
    shell.frame->m_bGaijiMode = true;
    KvAutoObjectPtr doc = shell.automation->Application()->ActiveDocumentObject();
    const int id = FindMemberId(doc->Members(), QStringLiteral("GetNoRegisteredEUDCCode"));
    int32_t code = 0;
    for (auto _ : state) {
        std::vector<QVariant> args;
        code = doc->Invoke(id, KvInvokeKind::Call, args).toInt();
        benchmark::DoNotOptimize(code);
    }
    // The 1,801st code of the range: the 109th of row 0xF9 (63 codes to 0xF97E, then from 0xF980).
    if (code != 0xF9AD)
        state.SkipWithError(("unexpected first free code " + QString::number(code, 16).toStdString()).c_str());
    shell.frame->m_bGaijiMode = false;
}
BENCHMARK(BM_GetNoRegisteredEUDCCode)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, true);
}
