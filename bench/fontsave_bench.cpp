// Saving a large CJK font (ipaexg.ttf, 12,239 glyphs): opened as File > Open does,
// every glyph loaded into the glyph store and committed as edited, so that the save
// encodes every glyph again, then written as File > Save As writes it. The same work
// as `fontroundtrip --edit-all ipaexg.ttf OUT`; bench/fontsave_reference.py times that
// beside FontForge opening and generating the same font on the same machine.

#include "document/kanveldoc.h"
#include "fontfile/glyftable.h"
#include "platform/binarywriter.h"
#include "platform/host.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

// Every glyph into the store, committed as an edit window commits it.
void EditAll(CKanvelDoc& doc)
{
    const BinaryReader file = doc.m_fontFile.Reader();
    for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
        CCharTblData& record = doc.m_arrCharTbl[g];
        if (!record.m_bLoaded)
            doc.ReadGlyphOfIndex(record.m_arrPoints, g, file);
        record.m_bLoaded = 1;
        record.m_bModified = 1;
    }
}

void BM_OpenEditAllAndSaveAs(benchmark::State& state)
{
    if (!QFile::exists(kFontPath)) {
        state.SkipWithError("ipaexg.ttf is not installed (fonts-ipaexfont-gothic)");
        return;
    }
    QTemporaryDir out;
    const QString target = out.path() + QStringLiteral("/saved.ttf");
    for (auto _ : state) {
        CKanvelDoc doc;
        if (!doc.OnOpenDocument(kFontPath)) {
            state.SkipWithError("the font was refused");
            return;
        }
        EditAll(doc);
        if (!doc.DoSave(target, true)) {
            state.SkipWithError("the font was not saved");
            return;
        }
        benchmark::DoNotOptimize(doc.m_fontFile.GetLength());
    }
}
BENCHMARK(BM_OpenEditAllAndSaveAs)->Unit(benchmark::kMillisecond);

// The save alone, of a document whose every glyph is marked edited.
void BM_SaveCopyOfEditedFont(benchmark::State& state)
{
    if (!QFile::exists(kFontPath)) {
        state.SkipWithError("ipaexg.ttf is not installed (fonts-ipaexfont-gothic)");
        return;
    }
    QTemporaryDir out;
    const QString target = out.path() + QStringLiteral("/copy.ttf");
    CKanvelDoc doc;
    if (!doc.OnOpenDocument(kFontPath)) {
        state.SkipWithError("the font was refused");
        return;
    }
    EditAll(doc);
    for (auto _ : state) {
        // Save Copy As leaves the document as it was, so every round encodes every glyph.
        if (!doc.DoSave(target, false)) {
            state.SkipWithError("the font was not saved");
            return;
        }
    }
}
BENCHMARK(BM_SaveCopyOfEditedFont)->Unit(benchmark::kMillisecond);

// The glyph encoder alone: every glyph's points into glyf's form, one after another
// into one reused writer, as the save lays them out.
void BM_EncodeEveryGlyph(benchmark::State& state)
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
    EditAll(doc);
    BinaryWriter out;
    size_t points = 0;
    for (const CCharTblData& record : doc.m_arrCharTbl)
        points += record.m_arrPoints.size();
    for (auto _ : state) {
        for (const CCharTblData& record : doc.m_arrCharTbl) {
            out.clear();
            AppendSimpleGlyph(out, record.m_arrPoints.Span(), {}, 0, 0);
        }
        benchmark::DoNotOptimize(out.data().data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * points));
}
BENCHMARK(BM_EncodeEveryGlyph)->Unit(benchmark::kMillisecond);

} // namespace
