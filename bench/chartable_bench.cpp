// The character table on a large font (WenQuanYi Zen Hei, over 30,000 glyphs):
// opening the table window on the open font, and one full repaint of a 1600 × 1000
// window scrolled to the middle of its rows, in the Unicode grid (16 columns) and in
// the only-created layout, which fills the whole width. Goals: opening under 100 ms,
// a repaint under 16 ms, both for a page painted again (masks kept) and for a page of
// glyphs met for the first time (outlines read from the file and filled). The fill
// alone is measured apart. The list form: the window made with its 42,000 Unicode
// rows under 200 ms, and sorted again by a column and repainted under 100 ms. On a
// loaded machine compare the CPU column: the wall time then counts waiting for a core.
//
// The table is a widget, so this benchmark runs its own main with a GUI application
// on the offscreen platform (the shared benchmark main starts a core application only).

#include "benchmain.h"
#include "chartable/chartablelayout.h"
#include "chartable/chartablelistctrl.h"
#include "chartable/chartablewnd.h"
#include "chartable/glyphoutlinedraw.h"
#include "document/kanveldoc.h"
#include "platform/settingsstore.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");


CKanvelDoc* SharedDoc()
{
    static std::unique_ptr<CKanvelDoc> doc = []() -> std::unique_ptr<CKanvelDoc> {
        if (!QFile::exists(kFontPath))
            return nullptr;
        auto d = std::make_unique<CKanvelDoc>();
        if (!d->OnOpenDocument(kFontPath))
            return nullptr;
        return d;
    }();
    return doc.get();
}

void BM_OpenTable(benchmark::State& state)
{
    CKanvelDoc* doc = SharedDoc();
    if (!doc) {
        state.SkipWithError("WenQuanYi Zen Hei is not installed");
        return;
    }
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), 3);
    for (auto _ : state) {
        CCharTableWnd wnd(*doc);
        wnd.resize(1600, 1000);
        wnd.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(wnd.Layout().Rows());
    }
    state.counters["glyphs"] = doc->m_maxp.numGlyphs;
}

void Repaint(benchmark::State& state, bool onlyCreated)
{
    CKanvelDoc* doc = SharedDoc();
    if (!doc) {
        state.SkipWithError("WenQuanYi Zen Hei is not installed");
        return;
    }
    CCharTableWnd wnd(*doc);
    wnd.resize(1600, 1000);
    wnd.show();
    QApplication::processEvents();
    wnd.SetCodeKind(kTableCodeUnicode);
    if (onlyCreated)
        wnd.SetOnlyCreated(true);
    QApplication::processEvents();
    // The middle of the font: the row of the code of its middle glyph.
    wnd.resize(1600, 1000);
    QApplication::processEvents();
    uint32_t middle = 0;
    for (uint16_t g = uint16_t(doc->m_maxp.numGlyphs / 2); g < doc->m_maxp.numGlyphs && middle == 0; ++g)
        middle = doc->GetCodeOfGlyph(g);
    wnd.SelectChar(middle, kTableCodeUnicode);
    wnd.PaintBackBuffer();   // loads the outlines of the visible cells
    for (auto _ : state) {
        wnd.PaintBackBuffer();
        benchmark::DoNotOptimize(wnd.BackBuffer().constBits());
    }
    const int rows = std::max(1, wnd.VisibleRows());
    state.counters["cells"] = double(rows) * (onlyCreated ? wnd.Layout().Columns() : 16);
    state.counters["first"] = wnd.Layout().GetTopCode(wnd.FirstRow());
    state.counters["width"] = wnd.GridClientSize().width();
    state.counters["glyphs"] = doc->m_maxp.numGlyphs;
}

void BM_RepaintUnicodeGridMiddle(benchmark::State& state)
{
    Repaint(state, false);
}
void BM_RepaintCreatedListMiddle(benchmark::State& state)
{
    Repaint(state, true);
}

// Scrolling a page down at a time through the CJK rows: every paint meets glyphs it
// has not drawn before (outlines read, pictures made).
void BM_PaintFreshPages(benchmark::State& state)
{
    CKanvelDoc* doc = SharedDoc();
    if (!doc) {
        state.SkipWithError("WenQuanYi Zen Hei is not installed");
        return;
    }
    CCharTableWnd wnd(*doc);
    wnd.resize(1600, 1000);
    wnd.show();
    QApplication::processEvents();
    wnd.SetCodeKind(kTableCodeUnicode);
    QApplication::processEvents();
    int row = 0x4E00 / 16;
    for (auto _ : state) {
        wnd.SetFirstRow(row);
        wnd.PaintBackBuffer();
        row += std::max(1, wnd.VisibleRows());
        if (row > 0x9F00 / 16)
            row = 0x4E00 / 16;
    }
}

// The scanline fill alone: one page of CJK glyphs (outlines already read) made into
// cell masks at the table's cell height, with the pen.
void BM_RasteriseCellMasks(benchmark::State& state)
{
    CKanvelDoc* doc = SharedDoc();
    if (!doc) {
        state.SkipWithError("WenQuanYi Zen Hei is not installed");
        return;
    }
    const BinaryReader file = doc->m_fontFile.Reader();
    std::vector<std::vector<CGlyphPoint>> glyphs;
    for (uint32_t code = 0x6F00; code < 0x6F00 + 368; ++code) {
        std::vector<CGlyphPoint> points;
        doc->ReadGlyph(points, code, 0, kCodeTypeUnicode, false, file);
        glyphs.push_back(std::move(points));
    }
    const int size = int(state.range(0));
    KvGlyphRasterizer rasterizer;
    KvGlyphMask mask;
    for (auto _ : state) {
        for (const auto& points : glyphs) {
            RenderGlyphCellMask(rasterizer, points, 0, 0, doc->m_nAscent, doc->m_nDescent, size, mask);
            benchmark::DoNotOptimize(mask.alpha.data());
        }
    }
    state.counters["glyphs"] = double(glyphs.size());
}

// The list form of the window: made and shown with its Unicode rows filled (sorted by
// code, as a new list is), and filled again after a header click by each column.
void BM_OpenListTable(benchmark::State& state)
{
    CKanvelDoc* doc = SharedDoc();
    if (!doc) {
        state.SkipWithError("WenQuanYi Zen Hei is not installed");
        return;
    }
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), 3);
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("bListMode"), 1);
    size_t rows = 0;
    for (auto _ : state) {
        CCharTableWnd wnd(*doc);
        wnd.resize(1600, 1000);
        wnd.show();
        QApplication::processEvents();
        rows = wnd.ListCtrl() ? size_t(wnd.ListCtrl()->model()->rowCount()) : 0;
    }
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("bListMode"), 0);
    state.counters["rows"] = double(rows);
}

void BM_SortListTable(benchmark::State& state)
{
    CKanvelDoc* doc = SharedDoc();
    if (!doc) {
        state.SkipWithError("WenQuanYi Zen Hei is not installed");
        return;
    }
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), 3);
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("bListMode"), 1);
    CCharTableWnd wnd(*doc);
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("bListMode"), 0);
    wnd.resize(1600, 1000);
    wnd.show();
    QApplication::processEvents();
    CCharTableListCtrl* list = wnd.ListCtrl();
    if (!list) {
        state.SkipWithError("no list");
        return;
    }
    const int column = int(state.range(0));
    bool ascending = false;
    for (auto _ : state) {
        list->SortBy(column, ascending);
        ascending = !ascending;
        list->viewport()->repaint();
    }
    state.counters["rows"] = list->model()->rowCount();
}

// The created-character list of a font whose cmap format 12 adds hostile groups (one
// claiming codes up to 0xFFFFFFFF, one ending before it starts, two past plane 16):
// bounded by the Unicode range, whatever the groups claim.
void BM_CreatedListWithHostileGroups(benchmark::State& state)
{
    CKanvelDoc* doc = SharedDoc();
    if (!doc) {
        state.SkipWithError("WenQuanYi Zen Hei is not installed");
        return;
    }
    auto& groups = doc->m_cmap.format12.groups;
    const size_t kept = groups.size();
    groups.push_back({0x10FFF0, 0xFFFFFFFF, 5});
    groups.push_back({0x2A000, 0x29000, 5});
    groups.push_back({0x110000, 0x110010, 5});
    groups.push_back({0xFFFFFF00, 0xFFFFFFFF, 5});
    size_t codes = 0;
    for (auto _ : state) {
        KvCharTableLayout layout(*doc);
        layout.SetCodeKind(kTableCodeUnicode);
        layout.UpdateRowCount();
        layout.SetOnlyCreated(true);
        layout.BuildCreatedList();
        codes = layout.CreatedCodes().size();
    }
    groups.resize(kept);
    state.counters["codes"] = double(codes);
}

BENCHMARK(BM_CreatedListWithHostileGroups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenListTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortListTable)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasteriseCellMasks)->Arg(36)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFreshPages)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_OpenTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintUnicodeGridMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintCreatedListMiddle)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, true);
}
