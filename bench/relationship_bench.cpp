// The related-character window following the active character on IPAex Mincho: moving
// from 海 to 体, whose radical group (人) is the largest, with the window open: the
// groups looked up, filtered to the font and laid out, and the visible cells of an
// 800 × 600 window painted (outlines already read). Goal: under 30 ms. The lookup and
// filter alone are measured apart, in both orders. On a loaded machine compare the CPU
// column: the wall time then counts waiting for a core.
//
// The window is a widget, so this benchmark runs its own main with a GUI application
// on the offscreen platform.

#include "benchmain.h"
#include "chartable/bushurelationshipwnd.h"
#include "document/kanveldoc.h"
#include "document/relatedchars.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kMinchoPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf");
constexpr uint32_t kSea = 0x6D77;    // 海
constexpr uint32_t kBody = 0x4F53;   // 体


CKanvelDoc* MinchoDoc()
{
    static std::unique_ptr<CKanvelDoc> doc = []() -> std::unique_ptr<CKanvelDoc> {
        if (!QFile::exists(kMinchoPath))
            return nullptr;
        auto d = std::make_unique<CKanvelDoc>();
        if (!d->OnOpenDocument(kMinchoPath))
            return nullptr;
        return d;
    }();
    return doc.get();
}

void BM_MoveToLargestGroupAndPaint(benchmark::State& state)
{
    CKanvelDoc* doc = MinchoDoc();
    if (!doc) {
        state.SkipWithError("IPAex Mincho is not installed");
        return;
    }
    CBushuRelationshipWnd wnd(*doc, kSea);
    wnd.resize(800, 600);
    wnd.show();
    QApplication::processEvents();
    QImage image(wnd.Grid()->size(), QImage::Format_RGB32);
    wnd.Refresh(kBody);
    wnd.DrawAll(image, image.rect());   // reads the outlines of the visible cells once
    for (auto _ : state) {
        state.PauseTiming();
        wnd.Refresh(kSea);
        state.ResumeTiming();
        wnd.Refresh(kBody);
        wnd.DrawAll(image, image.rect());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["characters"] = wnd.Layout().CharCount();
    state.counters["groups"] = double(wnd.Layout().Groups().size());
}

void BM_BuildGroupsForBody(benchmark::State& state)
{
    CKanvelDoc* doc = MinchoDoc();
    if (!doc) {
        state.SkipWithError("IPAex Mincho is not installed");
        return;
    }
    const int order = int(state.range(0));
    size_t count = 0;
    for (auto _ : state) {
        const auto groups = BuildRelatedCharGroups(*doc, kBody, order, false);
        count = 0;
        for (const auto& g : groups)
            count += g.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["characters"] = double(count);
}

BENCHMARK(BM_BuildGroupsForBody)->Arg(kRelatedOrderUnicode)->Arg(kRelatedOrderShiftJIS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveToLargestGroupAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, true);
}
