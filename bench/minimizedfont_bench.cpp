// Minimising a large CJK font (ipaexg.ttf, 12,239 glyphs, 11,993 characters with
// outlines, vertical forms and variation sequences): the font built in memory as
// File > "cmapテーブルを最小化したフォントの作成" builds it, from an open document.
// The target is under 0.5 s; `glyphtool minimize ipaexg.ttf OUT` does the same work
// from the command line, the open and the write included.

#include "document/kanveldoc.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

void BM_BuildMinimizedFont(benchmark::State& state)
{
    if (!QFile::exists(kFontPath)) {
        state.SkipWithError("ipaexg.ttf is not installed (fonts-ipaexfont-gothic)");
        return;
    }
    CKanvelDoc doc;
    if (!doc.OnOpenDocument(kFontPath)) {
        state.SkipWithError("the font was refused");
        return;
    }
    for (auto _ : state) {
        const std::optional<std::vector<uint8_t>> font = doc.BuildMinimizedCmapFont();
        if (!font) {
            state.SkipWithError("the font was not minimised");
            return;
        }
        benchmark::DoNotOptimize(font->data());
    }
}
BENCHMARK(BM_BuildMinimizedFont)->Unit(benchmark::kMillisecond);

} // namespace
