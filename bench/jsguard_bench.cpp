// The bounds on the JavaScript engine's built-ins (src/automation/jscript/bulkguard.h):
// what a macro's call costs with them, at and beyond what one call may take, where
// the engine alone ran for minutes or took gigabytes in one call nothing could stop.
//
// Each benchmark makes its data once in an engine with the guards installed (or the
// engine alone, for the Engine rows) and times one call, which either gives its result
// or is refused with error 7:
//
// - CaseOfSharpS: 'ß'.repeat(n).toUpperCase(), each ß becoming SS. The engine alone
//   takes time by the square of n (2^20 about a minute); the goal is a few seconds,
//   each piece a step the stop can end, at 2^25, whose 2^26 characters are the bound.
// - CaseOfAscii: the same over plain letters, at the bound.
// - NormalizeNFKD: 'ẛ̣'.repeat(n).normalize('NFKD'), each character taken apart.
// - NormalizeMarksRefused: 2^20 marks in a row, which the engine would put in order
//   for hours: the time to refuse.
// - JsonOfControls: JSON.stringify([s, s, s, s]) with s 2^22 control characters, each
//   written as six (100 million characters, beyond the bound): the time to refuse.
// - JsonOfNumbers: JSON.stringify of an array of 2^18 numbers, the most values it visits.
// - The Engine rows: the same calls in the engine alone, at a size it ends in a second.
// - JsonNestedWithGap: 4,000 arrays one inside another with a gap of ten, whose text
//   passes the bound; the engine alone copies the text once at each level (minutes).
// - TypedArrayFromGrowingLength: a typed array made from an object whose length answers
//   2^31 after its first read (the engine alone allocated 2 GB and walked it).
// - Install: the guards installed in a fresh engine, what each macro's start pays.
//
// Goal: a call the engine carries out in one step well under 2 s; one the guards carry
// out in steps within the ceiling of the walk over every built-in
// (bench/jsguard_growth.py, which times tests/tools/builtinwalk.js).

#include "automation/jscript/bulkguard.h"

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<QJSEngine> MakeEngine(bool guarded)
{
    auto engine = std::make_unique<QJSEngine>();
    if (guarded)
        InstallBulkGuards(*engine, 7, QStringLiteral("メモリが足りません。"));
    return engine;
}

// Times `call` after `setup`, both script, range(0) its n; a refusal is an outcome too.
void TimeCall(benchmark::State& state, bool guarded, const char* setup, const char* call)
{
    const auto engine = MakeEngine(guarded);
    engine->globalObject().setProperty(QStringLiteral("n"), double(state.range(0)));
    const QJSValue prepared = engine->evaluate(QString::fromUtf8(setup));
    if (prepared.isError()) {
        state.SkipWithError(prepared.toString().toStdString().c_str());
        return;
    }
    const QString text = QString::fromUtf8(call);
    bool refused = false;
    for (auto _ : state) {
        const QJSValue result = engine->evaluate(text);
        refused = result.isError() && result.property(QStringLiteral("number")).toInt() == 7;
        if (result.isError() && !refused) {
            state.SkipWithError(result.toString().toStdString().c_str());
            break;
        }
    }
    state.SetLabel(refused ? "refused" : "made");
}

// Each call once, timed with the guards and, where a row says Engine, without them.
constexpr char kSharpS[] = "var s = '\\u00df'.repeat(n);";
constexpr char kAscii[] = "var s = 'abcdefgh'.repeat(n / 8);";
constexpr char kCase[] = "s.toUpperCase().length";
constexpr char kDecomposable[] = "var s = '\\u1e9b\\u0323'.repeat(n / 2);";
constexpr char kNfkd[] = "s.normalize('NFKD').length";
constexpr char kMarks[] = "var s = '\\u0301\\u0316'.repeat(n / 2);";
constexpr char kControls[] = "var s = '\\u0001'.repeat(n); var a = [s, s, s, s];";
constexpr char kNumbers[] = "var a = []; for (var i = 0; i < n; ++i) a[i] = i * 1.5;";
constexpr char kJson[] = "JSON.stringify(a).length";
constexpr char kNested[] = "var a = []; for (var i = 0; i < n; ++i) a = [a, 'x'];";
constexpr char kGrowingLength[] =
    "var reads = 0; new Uint8Array({get length() { return reads++ == 0 ? 1 : 2 ** 31; }, 0: 7}).length";

void BM_Guarded(benchmark::State& state, const char* setup, const char* call) { TimeCall(state, true, setup, call); }
void BM_Engine(benchmark::State& state, const char* setup, const char* call) { TimeCall(state, false, setup, call); }

BENCHMARK_CAPTURE(BM_Guarded, CaseOfSharpS, kSharpS, kCase)->Arg(1 << 17)->Arg(1 << 20)->Arg(1 << 25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Engine, CaseOfSharpS, kSharpS, kCase)->Arg(1 << 17)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Guarded, CaseOfAscii, kAscii, kCase)->Arg(1 << 26)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Guarded, NormalizeNFKD, kDecomposable, kNfkd)->Arg(1 << 17)->Arg(1 << 21)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Engine, NormalizeNFKD, kDecomposable, kNfkd)->Arg(1 << 17)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Guarded, NormalizeMarksRefused, kMarks, "s.normalize().length")->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Guarded, JsonOfControls, kControls, kJson)->Arg(1 << 22)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Engine, JsonOfControls, kControls, kJson)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Guarded, JsonOfNumbers, kNumbers, kJson)->Arg(1 << 18)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Engine, JsonOfNumbers, kNumbers, kJson)->Arg(1 << 18)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Guarded, JsonNestedWithGap, kNested, "JSON.stringify(a, null, 10).length")->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Guarded, TypedArrayFromGrowingLength, "", kGrowingLength)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Install(benchmark::State& state)
{
    for (auto _ : state) {
        QJSEngine engine;
        InstallBulkGuards(engine, 7, QStringLiteral("メモリが足りません。"));
    }
}
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond);

} // namespace
