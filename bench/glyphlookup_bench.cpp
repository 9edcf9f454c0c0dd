// Glyph lookup on a large CJK font (ipaexg.ttf, 12,239 glyphs): every code its cmap
// maps, as Unicode, as Shift-JIS and with vertical substitution, as the character
// tables and the save ask for them; and the reverse map and IVS list built on open.

#include "document/kanveldoc.h"
#include "platform/bytefile.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kFontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

struct LoadedFont {
    QByteArray bytes;
    std::unique_ptr<CKanvelDoc> doc;
    std::vector<uint32_t> unicodeCodes;   // every code of the format-12 groups
    std::vector<uint32_t> shiftJISCodes;  // every mapped code that has a Shift-JIS code
};

// Reads the font once for all benchmarks; null (and the benchmark skipped) when the
// font is not installed or not read.
const LoadedFont* Font(benchmark::State& state)
{
    static std::unique_ptr<LoadedFont> font = [] {
        std::unique_ptr<LoadedFont> f;
        if (!QFile::exists(kFontPath))
            return f;
        f = std::make_unique<LoadedFont>();
        f->bytes = ReadWholeFile(kFontPath);
        f->doc = std::make_unique<CKanvelDoc>();
        CKanvelDoc& doc = *f->doc;
        const BinaryReader file(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(f->bytes.constData()), size_t(f->bytes.size())));
        if (!doc.ReadFontImage(file, 0, false).isEmpty())
            return std::unique_ptr<LoadedFont>();
        doc.DeriveLookupData();
        for (const sfnt_cmap_Format12_Group& g : doc.m_cmap.format12.groups) {
            for (uint32_t code = g.startCharCode; code <= g.endCharCode && code <= 0x10FFFF; ++code) {
                f->unicodeCodes.push_back(code);
                if (const uint32_t sjis = doc.CodeToShiftJIS(code, kCodeTypeUnicode, doc.m_nFontKind))
                    f->shiftJISCodes.push_back(sjis);
            }
        }
        return f;
    }();
    if (!font)
        state.SkipWithError("ipaexg.ttf is not installed or not read (fonts-ipaexfont-gothic)");
    return font.get();
}

void LookUpEveryCode(benchmark::State& state, int32_t codeType, bool vertical)
{
    const LoadedFont* font = Font(state);
    if (!font)
        return;
    const std::vector<uint32_t>& codes = codeType == kCodeTypeShiftJIS ? font->shiftJISCodes : font->unicodeCodes;
    for (auto _ : state) {
        uint32_t found = 0;
        for (const uint32_t code : codes)
            found += font->doc->FindGlyphIndex(code, 0, codeType, vertical) != kNoGlyph;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(codes.size()));
}

void BM_FindGlyphIndexUnicode(benchmark::State& state)
{
    LookUpEveryCode(state, kCodeTypeUnicode, false);
}
BENCHMARK(BM_FindGlyphIndexUnicode)->Unit(benchmark::kMillisecond);

void BM_FindGlyphIndexShiftJIS(benchmark::State& state)
{
    LookUpEveryCode(state, kCodeTypeShiftJIS, false);
}
BENCHMARK(BM_FindGlyphIndexShiftJIS)->Unit(benchmark::kMillisecond);

void BM_FindGlyphIndexVertical(benchmark::State& state)
{
    LookUpEveryCode(state, kCodeTypeUnicode, true);
}
BENCHMARK(BM_FindGlyphIndexVertical)->Unit(benchmark::kMillisecond);

// The format-4 subtable alone (the font's format 12 set aside).
void BM_FindGlyphIndexFormat4(benchmark::State& state)
{
    const LoadedFont* font = Font(state);
    if (!font)
        return;
    CKanvelDoc& doc = *font->doc;
    doc.m_cmap.hasFormat12 = false;
    size_t codes = 0;
    for (auto _ : state) {
        uint32_t found = 0;
        codes = 0;
        for (const uint32_t code : font->unicodeCodes) {
            if (code > 0xFFFF)
                break;
            found += doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false) != kNoGlyph;
            ++codes;
        }
        benchmark::DoNotOptimize(found);
    }
    doc.m_cmap.hasFormat12 = true;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(codes));
}
BENCHMARK(BM_FindGlyphIndexFormat4)->Unit(benchmark::kMillisecond);

void BM_BuildGlyphToCodeMap(benchmark::State& state)
{
    const LoadedFont* font = Font(state);
    if (!font)
        return;
    for (auto _ : state) {
        font->doc->BuildGlyphToCodeMap();
        benchmark::DoNotOptimize(font->doc->m_arrGlyphToCode.data());
    }
}
BENCHMARK(BM_BuildGlyphToCodeMap)->Unit(benchmark::kMillisecond);

void BM_BuildUnicodeIVSList(benchmark::State& state)
{
    const LoadedFont* font = Font(state);
    if (!font)
        return;
    for (auto _ : state) {
        font->doc->BuildUnicodeIVSList();
        benchmark::DoNotOptimize(font->doc->m_arrUnicodeIVS.data());
    }
}
BENCHMARK(BM_BuildUnicodeIVSList)->Unit(benchmark::kMillisecond);

// The reverse map of a cmap whose format-12 groups claim every 32-bit code a
// thousand times over (and one group inverted): the build walks only what a glyph
// can be reached from, so it stays near the time of a real font's.
void BM_BuildGlyphToCodeMapOfHostileGroups(benchmark::State& state)
{
    CKanvelDoc doc;
    doc.m_maxp.numGlyphs = 100;
    doc.m_loca.longFormat = true;
    doc.m_loca.offsets.clear();
    for (uint32_t i = 0; i <= 100; ++i)
        doc.m_loca.offsets.push_back(4 * i);
    doc.m_hhea.numberOfHMetrics = 100;
    doc.m_hmtx.hMetrics.assign(100, {1000, 10});
    std::vector<sfnt_cmap_Format12_Group> groups;
    for (uint32_t i = 0; i < 1000; ++i)
        groups.push_back({0, 0xFFFFFFFF, 5 + i});
    groups.push_back({0x50000, 0x40000, 1});
    doc.m_cmap.format12.groups = std::move(groups);
    doc.m_cmap.format12.numGroups = uint32_t(doc.m_cmap.format12.groups.size());
    doc.m_cmap.hasFormat12 = true;
    doc.m_cmap.encodingRecords.push_back({3, 10, 0});
    doc.m_cmap.numTables = 1;
    doc.m_cmap.format12Record = 0;
    for (auto _ : state) {
        doc.BuildGlyphToCodeMap();
        doc.UpdateCodeRange();
        benchmark::DoNotOptimize(doc.m_arrGlyphToCode.data());
    }
}
BENCHMARK(BM_BuildGlyphToCodeMapOfHostileGroups)->Unit(benchmark::kMillisecond);

} // namespace
