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
// (tests/tools/glyphtoolmacrolanguage_test.cpp).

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

void BM_CaseOfSharpS(benchmark::State& state)
{
    TimeCall(state, true, "var s = '\\u00df'.repeat(n);", "s.toUpperCase().length");
}
BENCHMARK(BM_CaseOfSharpS)->Arg(1 << 17)->Arg(1 << 20)->Arg(1 << 25)->Unit(benchmark::kMillisecond);

void BM_CaseOfSharpSEngine(benchmark::State& state)
{
    TimeCall(state, false, "var s = '\\u00df'.repeat(n);", "s.toUpperCase().length");
}
BENCHMARK(BM_CaseOfSharpSEngine)->Arg(1 << 17)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CaseOfAscii(benchmark::State& state)
{
    TimeCall(state, true, "var s = 'abcdefgh'.repeat(n / 8);", "s.toUpperCase().length");
}
BENCHMARK(BM_CaseOfAscii)->Arg(1 << 26)->Unit(benchmark::kMillisecond);

void BM_NormalizeNFKD(benchmark::State& state)
{
    TimeCall(state, true, "var s = '\\u1e9b\\u0323'.repeat(n / 2);", "s.normalize('NFKD').length");
}
BENCHMARK(BM_NormalizeNFKD)->Arg(1 << 17)->Arg(1 << 21)->Unit(benchmark::kMillisecond);

void BM_NormalizeNFKDEngine(benchmark::State& state)
{
    TimeCall(state, false, "var s = '\\u1e9b\\u0323'.repeat(n / 2);", "s.normalize('NFKD').length");
}
BENCHMARK(BM_NormalizeNFKDEngine)->Arg(1 << 17)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NormalizeMarksRefused(benchmark::State& state)
{
    TimeCall(state, true, "var s = '\\u0301\\u0316'.repeat(n / 2);", "s.normalize().length");
}
BENCHMARK(BM_NormalizeMarksRefused)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_JsonOfControls(benchmark::State& state)
{
    TimeCall(state, true, "var s = '\\u0001'.repeat(n); var a = [s, s, s, s];", "JSON.stringify(a).length");
}
BENCHMARK(BM_JsonOfControls)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

void BM_JsonOfControlsEngine(benchmark::State& state)
{
    TimeCall(state, false, "var s = '\\u0001'.repeat(n); var a = [s, s, s, s];", "JSON.stringify(a).length");
}
BENCHMARK(BM_JsonOfControlsEngine)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JsonOfNumbers(benchmark::State& state)
{
    TimeCall(state, true, "var a = []; for (var i = 0; i < n; ++i) a[i] = i * 1.5;", "JSON.stringify(a).length");
}
BENCHMARK(BM_JsonOfNumbers)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

void BM_JsonOfNumbersEngine(benchmark::State& state)
{
    TimeCall(state, false, "var a = []; for (var i = 0; i < n; ++i) a[i] = i * 1.5;", "JSON.stringify(a).length");
}
BENCHMARK(BM_JsonOfNumbersEngine)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

void BM_JsonNestedWithGap(benchmark::State& state)
{
    TimeCall(state, true, "var a = []; for (var i = 0; i < n; ++i) a = [a, 'x'];", "JSON.stringify(a, null, 10).length");
}
BENCHMARK(BM_JsonNestedWithGap)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_TypedArrayFromGrowingLength(benchmark::State& state)
{
    TimeCall(state, true, "",
             "var reads = 0; new Uint8Array({get length() { return reads++ == 0 ? 1 : 2 ** 31; }, 0: 7}).length");
}
BENCHMARK(BM_TypedArrayFromGrowingLength)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Install(benchmark::State& state)
{
    for (auto _ : state) {
        QJSEngine engine;
        InstallBulkGuards(engine, 7, QStringLiteral("メモリが足りません。"));
    }
}
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond);

} // namespace
