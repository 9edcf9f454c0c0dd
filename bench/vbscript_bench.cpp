// The VBScript engine on the loop a macro spends its time in: 1,000,000 passes of
// integer arithmetic, string concatenation and an array store, which should run in
// well under a second on one core; and a recursive Function for the cost of calls.

#include "automation/vbscript/vbengine.h"

#include <benchmark/benchmark.h>

namespace {

void RunMain(benchmark::State& state, const char16_t* code)
{
    for (auto _ : state) {
        vbs::VbScriptEngine engine;
        if (!engine.AddCode(code) || engine.Run(u"Main") != vbs::VbScriptEngine::RunResult::Ok) {
            state.SkipWithError("the benchmark script failed");
            return;
        }
        benchmark::DoNotOptimize(engine.GlobalValue(u"total"));
    }
}

void BM_VbScriptLoopMillion(benchmark::State& state)
{
    RunMain(state, u"Dim total, s\n"
                   "Sub Main\n"
                   "  Dim i, a(99)\n"
                   "  For i = 1 To 1000000\n"
                   "    total = total + i Mod 7\n"
                   "    s = s & \"x\"\n"
                   "    a(i Mod 100) = i\n"
                   "  Next\n"
                   "  total = total + Len(s) + a(5)\n"
                   "End Sub\n");
}
BENCHMARK(BM_VbScriptLoopMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VbScriptRecursiveCalls(benchmark::State& state)
{
    RunMain(state, u"Dim total\n"
                   "Function Fib(n)\n"
                   "  If n < 2 Then\n"
                   "    Fib = n\n"
                   "  Else\n"
                   "    Fib = Fib(n - 1) + Fib(n - 2)\n"
                   "  End If\n"
                   "End Function\n"
                   "Sub Main\n"
                   "  total = Fib(22)\n"
                   "End Sub\n");
}
BENCHMARK(BM_VbScriptRecursiveCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
