// Next and previous character to "not found": from the last character of a large CJK
// font (ipaexg.ttf), and with Shift over a new Japanese font whose every glyph is
// still empty, where each mapped code is a rejected candidate.

#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "document/newfont.h"
#include "document/templatefonts.h"
#include "platform/bytefile.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kIpaexPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

struct IpaexFont {
    QByteArray bytes;
    CKanvelDoc doc;
    uint32_t lastMapped = 0;
    uint32_t lastVertical = 0;
};

const IpaexFont* Ipaex(benchmark::State& state)
{
    static std::unique_ptr<IpaexFont> font = [] {
        std::unique_ptr<IpaexFont> f;
        if (!QFile::exists(kIpaexPath))
            return f;
        f = std::make_unique<IpaexFont>();
        f->bytes = ReadWholeFile(kIpaexPath);
        CKanvelDoc& doc = f->doc;
        const BinaryReader file(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(f->bytes.constData()), size_t(f->bytes.size())));
        if (!doc.ReadFontImage(file, 0, false).isEmpty())
            return std::unique_ptr<IpaexFont>();
        doc.DeriveLookupData();
        for (const sfnt_cmap_Format12_Group& g : doc.m_cmap.format12.groups)
            f->lastMapped = std::max(f->lastMapped, std::min<uint32_t>(g.endCharCode, 0x10FFFF));
        for (uint32_t c = 0xFFFF; c > 0 && !f->lastVertical; --c)
            if (doc.HasVerticalGlyph(doc.FindGlyphIndex(c, 0, kCodeTypeUnicode, false)))
                f->lastVertical = c;
        return f;
    }();
    if (!font)
        state.SkipWithError("ipaexg.ttf is not installed or not read (fonts-ipaexfont-gothic)");
    return font.get();
}

void Step(benchmark::State& state, const CKanvelDoc& doc, bool forward, uint32_t start, bool vertical, bool strict,
          int32_t codeType = kCodeTypeUnicode)
{
    if (doc.FindSteppedCode(forward, start, codeType, vertical, strict, false)) {
        state.SkipWithError("the step found a character");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.FindSteppedCode(forward, start, codeType, vertical, strict, false));
}

void BM_NextFromTheLastCharacter(benchmark::State& state)
{
    if (const IpaexFont* font = Ipaex(state))
        Step(state, font->doc, true, font->lastMapped, false, false);
}
BENCHMARK(BM_NextFromTheLastCharacter)->Unit(benchmark::kMicrosecond);

// The same in Shift-JIS codes, from the last code with a character: the codes with a
// glyph were listed on the first step, which is not measured here.
void BM_NextShiftJISFromTheLastCharacter(benchmark::State& state)
{
    const IpaexFont* font = Ipaex(state);
    if (!font)
        return;
    uint32_t last = 0;
    for (uint32_t c = 0xFFFF; c > 0 && !last; --c)
        if (font->doc.HasGlyphForCode(c, 0, kCodeTypeShiftJIS))
            last = c;
    Step(state, font->doc, true, last, false, false, kCodeTypeShiftJIS);
}
BENCHMARK(BM_NextShiftJISFromTheLastCharacter)->Unit(benchmark::kMicrosecond);

// The first step after the cmap changed, which lists the Shift-JIS codes anew.
void BM_FirstShiftJISStepAfterTheCmapChanged(benchmark::State& state)
{
    const IpaexFont* font = Ipaex(state);
    if (!font)
        return;
    auto& doc = const_cast<CKanvelDoc&>(font->doc);
    for (auto _ : state) {
        doc.CmapChanged();
        benchmark::DoNotOptimize(doc.FindSteppedCode(true, 0x82A0, kCodeTypeShiftJIS, false, false, false));
    }
}
BENCHMARK(BM_FirstShiftJISStepAfterTheCmapChanged)->Unit(benchmark::kMicrosecond);

// Vertical glyphs edited on their own: every code up to U+FFFF is a candidate.
void BM_NextVerticalFromTheLastVerticalForm(benchmark::State& state)
{
    const IpaexFont* font = Ipaex(state);
    if (!font)
        return;
    auto& doc = const_cast<CKanvelDoc&>(font->doc);
    doc.m_prefs.EditVert = 1;
    Step(state, doc, true, font->lastVertical, true, false);
    doc.m_prefs.EditVert = 0;
}
BENCHMARK(BM_NextVerticalFromTheLastVerticalForm)->Unit(benchmark::kMicrosecond);

// Shift+next from code 0 of a new font made on the Japanese template: every mapped
// code has an empty glyph, so each is tested for an outline and against the view states.
void BM_ShiftNextOverEmptyGlyphs(benchmark::State& state)
{
    static std::unique_ptr<CKanvelDoc> doc = [] {
        SetProgramFolderForTemplates(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        auto d = std::make_unique<CKanvelDoc>();
        KvNewFontSettings settings = KvNewFontSettings::ForAutomation(kFontKindJapanese, false);
        if (!d->CreateNewFont(settings))
            d.reset();
        SetProgramFolderForTemplates(QString());
        return d;
    }();
    if (!doc) {
        state.SkipWithError("the Japanese template font was not made (build/System missing?)");
        return;
    }
    // A few characters visited, none of them drawn.
    for (uint32_t c : {0x3042u, 0x4E00u, 0x6F22u, 0x5B57u}) {
        CViewData view;
        view.m_charData.m_nCode = int32_t(c);
        view.m_charData.m_nCodeType = kCodeTypeUnicode;
        doc->m_arrViewData.push_back(view);
    }
    Step(state, *doc, true, 0, false, true);
}
BENCHMARK(BM_ShiftNextOverEmptyGlyphs)->Unit(benchmark::kMicrosecond);

} // namespace
