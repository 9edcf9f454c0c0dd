// Saving a large CJK font (ipaexg.ttf, 12,239 glyphs): opened as File > Open does,
// every glyph loaded into the glyph store and committed as edited, so that the save
// encodes every glyph again, then written as File > Save As writes it. The same work
// as `fontroundtrip --edit-all ipaexg.ttf OUT`; the side-by-side reference is another
// font editor opening and generating the same font on the same machine.

#include "document/kanveldoc.h"
#include "platform/host.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

// Answers everything silently: a benchmark has no one to show messages to.
class QuietHost final : public KvHost {
public:
    int MessageBox(const QString&, Buttons, Icon, const QString&) override { return IdOk; }
};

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

} // namespace

int main(int argc, char** argv)
{
    // The document reads its preferences from the settings store: point the store at
    // an empty folder so the user's own settings play no part.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QuietHost host;
    SetCurrentHost(&host);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetCurrentHost(nullptr);
    return 0;
}
