// The character table's list form on a large font (WenQuanYi Zen Hei, about 42,000
// mapped codes): filling the rows for the Unicode code kind, and sorting them again
// by each column (as a header click does). Goals: a fill under 200 ms, a sort by any
// column under 100 ms. On a loaded machine compare the CPU column.

#include "chartable/chartablelist.h"
#include "document/kanveldoc.h"
#include "platform/host.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kListBenchFont = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");

CKanvelDoc* ListBenchDoc()
{
    static std::unique_ptr<CKanvelDoc> doc = []() -> std::unique_ptr<CKanvelDoc> {
        if (!QFile::exists(kListBenchFont))
            return nullptr;
        auto d = std::make_unique<CKanvelDoc>();
        if (!d->OnOpenDocument(kListBenchFont))
            return nullptr;
        return d;
    }();
    return doc.get();
}

void BM_FillList(benchmark::State& state)
{
    CKanvelDoc* doc = ListBenchDoc();
    if (!doc) {
        state.SkipWithError("WenQuanYi Zen Hei is not installed");
        return;
    }
    KvCharTableList list(*doc);
    list.SetCodeKind(int32_t(state.range(0)));
    for (auto _ : state) {
        list.Fill({});
        benchmark::DoNotOptimize(list.RowCount());
    }
    state.counters["rows"] = double(list.RowCount());
}
BENCHMARK(BM_FillList)->Arg(kTableCodeUnicode)->Arg(kTableCodeShiftJIS)->Unit(benchmark::kMillisecond);

void BM_SortList(benchmark::State& state)
{
    CKanvelDoc* doc = ListBenchDoc();
    if (!doc) {
        state.SkipWithError("WenQuanYi Zen Hei is not installed");
        return;
    }
    KvCharTableList list(*doc);
    list.SetCodeKind(kTableCodeUnicode);
    list.Fill({});
    const int column = int(state.range(0));
    bool ascending = false;
    for (auto _ : state) {
        // Each round turns the order round, so that every sort moves the rows.
        list.Sort(column, ascending);
        ascending = !ascending;
        benchmark::DoNotOptimize(list.Row(0).code);
    }
    state.counters["rows"] = double(list.RowCount());
}
BENCHMARK(BM_SortList)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace
