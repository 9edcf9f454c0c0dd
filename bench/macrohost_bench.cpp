// Macros in their own process, the macro host.
//
// Member calls through the host: a JScript macro reads a property of the document
// 20,000 times, in the host and (for comparison) in the engine run in this process as
// before macros had a process of their own. Goal: within 1.5 times the in-process time.
//
// 300,000 AddPoint calls through the host into the glyph shown in an edit window.
// Goal: under 10 s, and the last 100,000 points no slower than the first.
//
// The host's start: an empty macro run from a host started ahead (as the macro dialog
// does while the user chooses) and from one started for the run. Goal: the first
// statement within 50 ms of 実行 from a warm host.
//
// The edit window is a widget, so this runs under a GUI application offscreen.

#include "benchmain.h"
#include "macroshell.h"

#include "automation/applicationobject.h"
#include "automation/documentobject.h"
#include "automation/jscriptengine.h"
#include "automation/macrohost.h"
#include "automation/macroprocess.h"
#include "automation/vbscriptengine.h"
#include "editview/kanvelview.h"
#include "framework/commandregistry.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kIpaGothic = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");

struct MacroHostShell : MacroShell {
    bool Open()
    {
        if (!QFile::exists(kIpaGothic) || !app.OpenDocumentFile(kIpaGothic) || !View())
            return false;
        QApplication::processEvents();
        return true;
    }
    KvScriptRun Run(const QString& text) const
    {
        KvScriptRun run;
        run.text = text;
        run.objectName = QStringLiteral("Application");
        run.application = automation->Application();
        run.entry = QStringLiteral("Main");
        return run;
    }
};

// Runs a macro in a host; false (with the reason given to the state) when it failed.
bool RunInHost(benchmark::State& state, KvScriptLanguage language, const KvScriptRun& run)
{
    KvScriptError error;
    const KvHostEnding ending = RunMacroInHost(language, run, error);
    if (ending == KvHostEnding::Succeeded)
        return true;
    state.SkipWithError(("the macro failed: " + QString::number(int(ending)) + " " + error.description).toStdString().c_str());
    return false;
}

const QString kReads = QStringLiteral(
    "function Main() { var d = Application.ActiveDocument; var n = 0;"
    " for (var i = 0; i < 20000; ++i) n += d.TotalPoint; if (n < 0) throw 1; }");

void BM_MemberCallsInHost(benchmark::State& state)
{
    MacroHostShell shell;
    if (!shell.Open()) {
        state.SkipWithError("IPA Gothic did not open");
        return;
    }
    for (auto _ : state) {
        if (!RunInHost(state, KvScriptLanguage::JScript, shell.Run(kReads)))
            return;
    }
    state.counters["us_per_call"] = benchmark::Counter(20000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MemberCallsInHost)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_MemberCallsInProcess(benchmark::State& state)
{
    MacroHostShell shell;
    if (!shell.Open()) {
        state.SkipWithError("IPA Gothic did not open");
        return;
    }
    for (auto _ : state) {
        KvScriptError error;
        if (!MakeJScriptEngine()->Run(shell.Run(kReads), error)) {
            state.SkipWithError(error.description.toStdString().c_str());
            return;
        }
    }
    state.counters["us_per_call"] = benchmark::Counter(20000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MemberCallsInProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Points in one contour through the host: 300,000 (the goal), and fewer to see that
// the time grows with the count alone.
void BM_AddPointInHost(benchmark::State& state)
{
    MacroHostShell shell;
    if (!shell.Open()) {
        state.SkipWithError("IPA Gothic did not open");
        return;
    }
    const int64_t count = state.range(0);
    const QString text = QStringLiteral(
        "function Main() {\n"
        "  var d = Application.ActiveDocument;\n"
        "  d.AddPoint(0, 0, 3);\n"
        "  for (var i = 1; i < %1; ++i) d.AddPoint(i % 1000, (i * 7) % 1000, 1);\n"
        "  d.AddPoint(0, 999, 5);\n"
        "}\n").arg(count - 1);
    for (auto _ : state) {
        state.PauseTiming();
        shell.View()->CurrentChar().m_arrPoints.clear();
        state.ResumeTiming();
        if (!RunInHost(state, KvScriptLanguage::JScript, shell.Run(text)))
            return;
        QApplication::processEvents();
    }
    if (int64_t(shell.View()->CurrentChar().m_arrPoints.size()) != count)
        state.SkipWithError("the macro did not add its points");
    shell.View()->CurrentChar().m_arrPoints.clear();
    state.counters["us_per_point"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddPointInHost)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The cost of one AddPoint at the first points of a contour and past its 100,000th,
// called as the host calls it (on this thread, through the member table).
void BM_AddPointAtContourLength(benchmark::State& state)
{
    MacroHostShell shell;
    if (!shell.Open()) {
        state.SkipWithError("IPA Gothic did not open");
        return;
    }
    KvAutoObjectPtr doc = shell.automation->Application()->ActiveDocumentObject();
    const int id = FindMemberId(doc->Members(), QStringLiteral("AddPoint"));
    auto& points = shell.View()->CurrentChar().m_arrPoints;
    points.clear();
    const auto add = [&](int i, int flags) {
        std::vector<QVariant> args{i % 1000, (i * 7) % 1000, flags};
        doc->Invoke(id, KvInvokeKind::Call, args);
    };
    add(0, 3);
    for (int i = 1; i < state.range(0); ++i)
        add(i, 1);
    int i = 0;
    for (auto _ : state) {
        add(++i, 5);   // a contour's end: the member looks for the open contour's start
        points.pop_back();
    }
    points.clear();
}
BENCHMARK(BM_AddPointAtContourLength)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

// An empty macro from a warm host (started a second before) and from one started for
// the run.
void BM_HostStartToEnd(benchmark::State& state)
{
    MacroHostShell shell;
    const bool warm = state.range(0) != 0;
    const KvScriptRun run = shell.Run(QStringLiteral("function Main() {}"));
    for (auto _ : state) {
        state.PauseTiming();
        if (warm) {
            PrewarmMacroHost();
            QThread::msleep(1500);
        }
        state.ResumeTiming();
        if (!RunInHost(state, KvScriptLanguage::JScript, run))
            return;
    }
}
BENCHMARK(BM_HostStartToEnd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// An empty macro on the engine in this process, as macros ran before they had a
// process of their own: what the engine's own start costs.
void BM_EmptyMacroInProcess(benchmark::State& state)
{
    MacroHostShell shell;
    const KvScriptRun run = shell.Run(QStringLiteral("function Main() {}"));
    for (auto _ : state) {
        KvScriptError error;
        if (!MakeJScriptEngine()->Run(run, error)) {
            state.SkipWithError(error.description.toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(BM_EmptyMacroInProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same for VBScript, whose engine needs no library of its own.
void BM_HostStartToEndVBScript(benchmark::State& state)
{
    MacroHostShell shell;
    const KvScriptRun run = shell.Run(QStringLiteral("Sub Main\nEnd Sub\n"));
    for (auto _ : state) {
        state.PauseTiming();
        PrewarmMacroHost();
        QThread::msleep(1500);
        state.ResumeTiming();
        if (!RunInHost(state, KvScriptLanguage::VBScript, run))
            return;
    }
}
BENCHMARK(BM_HostStartToEndVBScript)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, true);
}
