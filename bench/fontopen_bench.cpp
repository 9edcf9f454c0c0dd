// Opening a large CJK font (ipaexg.ttf, 12,239 glyphs) as File > Open does, and
// decoding every one of its glyphs into the editor's contours. The side-by-side
// reference is fontopen_reference.py (fontTools loading the same tables and
// expanding every glyph), run with /usr/bin/python3 on the same machine.

#include "document/kanveldoc.h"
#include "platform/host.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

bool FontPresent(benchmark::State& state)
{
    if (QFile::exists(kFontPath))
        return true;
    state.SkipWithError("ipaexg.ttf is not installed (fonts-ipaexfont-gothic)");
    return false;
}

void BM_OpenFont(benchmark::State& state)
{
    if (!FontPresent(state))
        return;
    for (auto _ : state) {
        CKanvelDoc doc;
        if (!doc.OnOpenDocument(kFontPath))
            state.SkipWithError("the font was refused");
        benchmark::DoNotOptimize(doc.m_arrViewData[0].m_charData.m_arrPoints.data());
    }
}
BENCHMARK(BM_OpenFont)->Unit(benchmark::kMillisecond);

void BM_OpenFontAndDecodeEveryGlyph(benchmark::State& state)
{
    if (!FontPresent(state))
        return;
    size_t points = 0;
    for (auto _ : state) {
        CKanvelDoc doc;
        if (!doc.OnOpenDocument(kFontPath)) {
            state.SkipWithError("the font was refused");
            break;
        }
        const BinaryReader file = doc.m_fontFile.Reader();
        points = 0;
        for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
            CCharTblData& record = doc.m_arrCharTbl[g];
            doc.ReadGlyphOfIndex(record.m_arrPoints, g, file);
            record.m_bLoaded = 1;
            points += record.m_arrPoints.size();
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_OpenFontAndDecodeEveryGlyph)->Unit(benchmark::kMillisecond);

// Decoding alone, into one reused array, on a document opened once.
void BM_DecodeEveryGlyph(benchmark::State& state)
{
    if (!FontPresent(state))
        return;
    CKanvelDoc doc;
    if (!doc.OnOpenDocument(kFontPath)) {
        state.SkipWithError("the font was refused");
        return;
    }
    const BinaryReader file = doc.m_fontFile.Reader();
    std::vector<CGlyphPoint> points;
    for (auto _ : state) {
        for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
            doc.ReadGlyphOfIndex(points, g, file);
            benchmark::DoNotOptimize(points.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * doc.m_maxp.numGlyphs);
}
BENCHMARK(BM_DecodeEveryGlyph)->Unit(benchmark::kMillisecond);

} // namespace
