// The embedded-bitmap window's work on a whole CJK font (AR PL UMing, the first member
// of its collection, six strikes): every strike of every glyph made from its outline,
// budget 2 s for the member; and one pen step in a 16-pixel strike with the repaint of
// an 800 x 600 pixel editor that follows it, budget a frame at 60 Hz (16 ms):
//
//   cmake --build <build> --target bench_embeddedbitmap_bench
//   <build>/bench/bench_embeddedbitmap_bench

#include "benchmain.h"
#include "bitmap/embeddedbitmapview.h"
#include "document/kanveldoc.h"
#include "shell/childframeembbmp.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

const QString kUmingFont = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");

// What the pixel editor asks of its window, for a glyph given here.
class BenchViewHost final : public KvEmbeddedBitmapViewHost {
public:
    explicit BenchViewHost(CKanvelDoc& doc) : m_doc(doc) {}
    bool RefreshCharacter(KvEmbeddedBitmapEditor&) override { return true; }
    std::vector<CGlyphPoint> OutlinePoints() const override { return {}; }
    void OutlineMetrics(int& ascent, int& descent) const override
    {
        ascent = m_doc.m_nAscent;
        descent = m_doc.m_nDescent;
    }
    bool IsWidthEditable() const override { return false; }
    bool IsMadeByThisProgram() const override { return false; }
    bool IsFixedPitch() const override { return false; }
    void BitmapsChanged() override {}

private:
    CKanvelDoc& m_doc;
};

void BM_EveryStrikeFromOutlinesUming(benchmark::State& state)
{
    if (!QFile::exists(kUmingFont)) {
        state.SkipWithError("uming.ttc is not installed (fonts-arphic-uming)");
        return;
    }
    InstallOutlineCoverage();
    for (auto _ : state) {
        state.PauseTiming();
        CKanvelDoc doc;
        if (!doc.OnOpenDocument(kUmingFont)) {
            state.SkipWithError("the font was refused");
            return;
        }
        state.ResumeTiming();
        KvEmbeddedBitmapEditor editor(doc);
        const BinaryReader file = doc.m_fontFile.Reader();
        std::vector<CGlyphPoint> points;
        size_t made = 0;
        for (uint32_t glyph = 1; glyph < doc.m_maxp.numGlyphs; ++glyph) {
            doc.ReadGlyphOfIndex(points, uint16_t(glyph), file);
            if (points.empty())
                continue;
            editor.SetGlyph(uint16_t(glyph), 0);
            editor.SetStrike(0);
            made += editor.MakeFromOutline(points, doc.m_nAscent, doc.m_nDescent, 3, true);
        }
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_EveryStrikeFromOutlinesUming)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PenStepWithRepaint(benchmark::State& state)
{
    if (!QFile::exists(kUmingFont)) {
        state.SkipWithError("uming.ttc is not installed (fonts-arphic-uming)");
        return;
    }
    CKanvelDoc doc;
    if (!doc.OnOpenDocument(kUmingFont)) {
        state.SkipWithError("the font was refused");
        return;
    }
    KvEmbeddedBitmapEditor editor(doc);
    editor.SetGlyph(doc.FindGlyphIndex(0x6F22, 0, kCodeTypeUnicode, false), 0x6F22);
    editor.SetStrike(int32_t(doc.m_eblc.strikes.size()) - 1);
    BenchViewHost host(doc);
    CEmbeddedBitmapEditView view(editor, host);
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    editor.SetTool(KvEmbBmpTool::Pen);
    int step = 0;
    for (auto _ : state) {
        ++step;
        editor.BeginStroke(step % 2 == 0);
        editor.StrokeAt(step % 16, (step / 16) % 16);
        editor.EndStroke();
        view.repaint();
    }
}
BENCHMARK(BM_PenStepWithRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, true);
}
