// The installed-font chooser over 600 fonts with samples and tall rows: opening it
// (rows, list, first paint) and scrolling one page (the rows newly shown are drawn,
// each with a sample in its own face). Goals: opening under 300 ms, a page under
// 16 ms. The rows repeat the machine's installed TrueType fonts, so the samples are
// drawn in real faces. On a loaded machine compare the CPU column.

#include "benchmain.h"

#include "platform/eudclinks.h"
#include "platform/settingsstore.h"
#include "shell/installedfontrows.h"
#include "shell/selectinstalleddlg.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr size_t kChooserRows = 600;

// Paints the list's visible rows into an image: the offscreen platform may skip a
// repaint of a window nobody sees, rendering never does.
void PaintRows(QTreeWidget* list, QImage& image)
{
    if (image.size() != list->viewport()->size())
        image = QImage(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    list->viewport()->render(&image);
}

std::vector<KvFontRow> ChooserRows()
{
    static const std::vector<KvFontRow> rows = [] {
        const std::vector<KvFontRow> installed = BuildFontRows(ListInstalledTrueTypeFonts());
        std::vector<KvFontRow> out;
        for (size_t i = 0; !installed.empty() && out.size() < kChooserRows; ++i) {
            KvFontRow row = installed[i % installed.size()];
            row.path += QStringLiteral("#%1").arg(i);   // distinct rows, same faces
            out.push_back(row);
        }
        return out;
    }();
    return rows;
}

void WithSamplesAndTallRows()
{
    RegWriteDWORD(kvsettings::installeddlg::kDrawSample.section, kvsettings::installeddlg::kDrawSample.name, 1);
    RegWriteDWORD(kvsettings::installeddlg::kLargeValueHeight.section,
                  kvsettings::installeddlg::kLargeValueHeight.name, 1);
    RegWriteDWORD(kvsettings::installeddlg::kViewKind.section, kvsettings::installeddlg::kViewKind.name, 1);
}

void BM_OpenChooser(benchmark::State& state)
{
    WithSamplesAndTallRows();
    const std::vector<KvFontRow> rows = ChooserRows();
    if (rows.empty()) {
        state.SkipWithError("no installed TrueType font");
        return;
    }
    for (auto _ : state) {
        CSelectInstalledDlg dlg(rows, nullptr);
        dlg.show();
        QImage image;
        PaintRows(dlg.List(), image);
        benchmark::DoNotOptimize(dlg.List()->topLevelItemCount());
        state.PauseTiming();
        dlg.hide();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_OpenChooser)->Unit(benchmark::kMillisecond);

void BM_ScrollChooserPage(benchmark::State& state)
{
    WithSamplesAndTallRows();
    const std::vector<KvFontRow> rows = ChooserRows();
    if (rows.empty()) {
        state.SkipWithError("no installed TrueType font");
        return;
    }
    CSelectInstalledDlg dlg(rows, nullptr);
    dlg.show();
    QScrollBar* bar = dlg.List()->verticalScrollBar();
    QImage image;
    PaintRows(dlg.List(), image);
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        PaintRows(dlg.List(), image);
    }
    state.counters["page"] = double(bar->pageStep());
    dlg.hide();
}
BENCHMARK(BM_ScrollChooserPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, true);
}
