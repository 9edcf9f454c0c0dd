// Font information's OK with a change of the ascent on the first font of WenQuanYi
// Zen Hei (a TrueType collection of about 40,000 glyphs): names, hhea and OS/2
// written into the document, every view state's vertical lines and every outlined
// glyph's top side bearing moved. The target is under 50 ms.

#include "document/fontinfo.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");

void BM_ApplyFontInfoAscentChange(benchmark::State& state)
{
    if (!QFile::exists(kFontPath)) {
        state.SkipWithError("wqy-zenhei.ttc is not installed (fonts-wqy-zenhei)");
        return;
    }
    CKanvelDoc doc;
    if (!doc.OnOpenDocument(kFontPath)) {
        state.SkipWithError("the font was refused");
        return;
    }
    KvFontInfoValues values = LoadFontInfoValues(doc);
    const int ascent = values.ascent;
    int step = 0;
    for (auto _ : state) {
        // Up and down by one in turn, so that every OK has a change to apply.
        values.ascent = ascent + (++step % 2);
        if (!ApplyFontInfo(doc, values, false)) {
            state.SkipWithError("nothing was applied");
            return;
        }
        benchmark::DoNotOptimize(doc.m_hhea.ascender);
    }
    state.counters["glyphs"] = doc.m_maxp.numGlyphs;
    state.counters["vmtx"] = doc.HasTable(kSlotVmtx) ? 1 : 0;
}
BENCHMARK(BM_ApplyFontInfoAscentChange)->Unit(benchmark::kMillisecond);

} // namespace
