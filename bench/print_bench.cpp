// Printing glyph sheets of IPAex Gothic: the preview of one outline per page (about
// 12,000 pages) until its first page is drawn, from a freshly opened font (the codes
// are placed for the whole job once, then one page is drawn); any later page of it;
// and the whole character list written as a PDF file. Goals: first page under 1 s,
// any page under 200 ms, the list's PDF under 5 s.
//
// Drawing needs a GUI application, so this benchmark runs its own main on the
// offscreen platform.

#include "benchmain.h"
#include "document/kanveldoc.h"
#include "editview/docprintfont.h"
#include "editview/printpainter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
const QPageLayout kA4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
constexpr int kPreviewWidth = 600;   // pixels of a preview page


std::unique_ptr<CKanvelDoc> OpenFont()
{
    if (!QFile::exists(kFontPath))
        return nullptr;
    auto doc = std::make_unique<CKanvelDoc>();
    if (!doc->OnOpenDocument(kFontPath))
        return nullptr;
    return doc;
}

QImage DrawPreviewPage(KvPrintPainter& painter, const KvPrinterMetrics& paper, int page)
{
    const double scale = double(kPreviewWidth) / paper.paperWidth;
    QImage image(kPreviewWidth, int(paper.paperHeight * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale, scale);
    painter.PaintPage(p, page);
    return image;
}

KvPrintSettings OnePerPage()
{
    KvPrintSettings s;
    s.nPrintType = kPrintTypeSingle;
    s.nCodeKind = kPrintOrderUnicode;
    return s;
}

void BM_PreviewFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CKanvelDoc> doc = OpenFont();
        if (!doc) {
            state.SkipWithError("IPAex Gothic is not installed");
            return;
        }
        state.ResumeTiming();
        const KvPrintSettings settings = OnePerPage();
        KvDocPrintFont font(*doc, false);
        const KvPrinterMetrics paper = PrinterMetricsOf(kA4);
        const KvPrintPageFrame frame = ComputePrintPageFrame(settings, paper);
        const KvPrintLayout layout = BuildPrintLayout(settings, font, frame);
        KvPrintPainter painter(settings, font, layout, frame);
        benchmark::DoNotOptimize(DrawPreviewPage(painter, paper, 1));
        state.counters["pages"] = layout.PageCount();
    }
}

void BM_PreviewAnyPage(benchmark::State& state)
{
    std::unique_ptr<CKanvelDoc> doc = OpenFont();
    if (!doc) {
        state.SkipWithError("IPAex Gothic is not installed");
        return;
    }
    const KvPrintSettings settings = OnePerPage();
    KvDocPrintFont font(*doc, false);
    const KvPrinterMetrics paper = PrinterMetricsOf(kA4);
    const KvPrintPageFrame frame = ComputePrintPageFrame(settings, paper);
    const KvPrintLayout layout = BuildPrintLayout(settings, font, frame);
    KvPrintPainter painter(settings, font, layout, frame);
    int page = 1;
    for (auto _ : state) {
        page = page * 7919 % layout.PageCount() + 1;   // pages all over the job
        benchmark::DoNotOptimize(DrawPreviewPage(painter, paper, page));
    }
}

void BM_CharacterListToPdf(benchmark::State& state)
{
    std::unique_ptr<CKanvelDoc> doc = OpenFont();
    if (!doc) {
        state.SkipWithError("IPAex Gothic is not installed");
        return;
    }
    QTemporaryDir dir;
    const KvPrintSettings settings;   // the dialog's defaults: the packed list, Shift-JIS order
    for (auto _ : state) {
        KvDocPrintFont font(*doc, false);
        const KvPrinterMetrics paper = PrinterMetricsOf(kA4);
        const KvPrintPageFrame frame = ComputePrintPageFrame(settings, paper);
        const KvPrintLayout layout = BuildPrintLayout(settings, font, frame);
        KvPrintPainter painter(settings, font, layout, frame);
        QPdfWriter writer(dir.filePath(QStringLiteral("list.pdf")));
        writer.setPageLayout(kA4);
        PrintLayoutPages(writer, painter, PrintPageSpan(settings, layout.PageCount()));
        state.counters["pages"] = layout.PageCount();
    }
}

BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewAnyPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharacterListToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, true);
}
