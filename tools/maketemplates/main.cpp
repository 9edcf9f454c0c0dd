// maketemplates: writes the template fonts new fonts and gaiji fonts start from.
//
//   maketemplates OUTPUT_FOLDER
//
// Every template is a TrueType font built by the program's own document and table
// writers. What the editor relies on when it starts a font from one:
// - glyph 0 is the 28-byte square of the template's em (the large one for Japanese
//   and gaiji fonts, the small one for Western and symbol fonts), so that a save for
//   another em can overwrite exactly those bytes;
// - every character of the template's repertoire has its own empty glyph, in
//   ascending character order from glyph 2 (glyph 1 is an unmapped empty glyph);
//   variation sequences and vertical forms follow;
// - head.fontRevision is 14.1 (at least 12.4: the name table may change its length);
// - the tables lie in the order of a new font, with name right before glyf and glyf
//   last; loca is long;
// - the hinting tables are the defaults the glyph instruction generator relies on,
//   and maxp admits them;
// - Japanese templates map code page 932 and the characters of the built-in
//   vertical-form list, have vhea and vmtx, and give every character a vertical
//   glyph through GSUB 'vert' (so U+3042 has one: a full Japanese font, whose
//   vertical forms the built-in lists pick out); those with variation sequences have a format-14 cmap (the
//   standardized variation sequences of the CJK compatibility ideographs) and the
//   'aalt' + 'vert' GSUB; gaiji templates map U+E000..U+E757 and carry the OS/2
//   header of an end-user-defined-character font.

#include "document/fontkind.h"
#include "platform/codeconvert.h"
#include "document/kanveldoc.h"
#include "document/templatefonts.h"
#include "document/verticalforms.h"
#include "fontfile/defaulttables.h"
#include "fontfile/opentypeids.h"
#include "fontfile/tabledirectory.h"
#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/safesavefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

struct CompatVariant {
    uint32_t base;
    uint32_t selector;
    uint32_t compatIdeograph;
};

constexpr CompatVariant kCompatVariants[] = {
#include "compatvariants.inc"
};

struct TemplateSpec {
    int32_t fontKind;      // kFontKindJapanese, kFontKindWestern or kFontKindSymbol
    bool fixedPitch;
    bool variationSequences;
    bool gaiji;
    uint16_t unitsPerEm;
};

constexpr uint16_t kDesignEm = 1024;
constexpr int32_t kAscentPer1024 = 880;
constexpr int32_t kDescentPer1024 = 144;
constexpr uint32_t kFontRevision = 0x000E1999;        // 14.1, truncated to 16.16
constexpr double kFontRevisionValue = 14.1;
constexpr uint32_t kHeadMagic = 0x5F0F3CF5;
// Baseline at y = 0, left side bearing at x = 0, instructions may depend on the size,
// sizes forced to integers.
constexpr uint16_t kHeadFlags = 0x000B;
constexpr uint16_t kLowestRecPpem = 8;
constexpr int16_t kFontDirectionMixed = 2;
// Fixed creation time (2024-01-01T00:00:00Z), so that a build gives the same bytes.
constexpr int64_t kCreatedUnixTime = 1704067200;
// Deep enough for the default prep and the glyph programs of outlines with many points.
constexpr uint16_t kMaxStackElements = 1024;
constexpr uint16_t kMaxZones = 2;

constexpr uint32_t kCodePageLatin1 = 1u << 0;
constexpr uint32_t kCodePageJapan = 1u << 17;
constexpr uint32_t kCodePageSymbol = 1u << 31;
constexpr uint16_t kFsSelectionRegular = 0x0040;
constexpr uint8_t kPanoseLatinText = 2;
constexpr uint8_t kPanoseMonospaced = 9;

constexpr uint32_t kFirstGaiji = 0xE000;
constexpr uint32_t kLastGaiji = 0xE757;
constexpr uint32_t kFirstSymbol = 0xF020;
constexpr uint32_t kLastSymbol = 0xF0FF;

int32_t Scale(int32_t valuePer1024, uint16_t em)
{
    return valuePer1024 * int32_t(em) / kDesignEm;   // truncated toward zero, as new fonts scale
}

// ---- Repertoires ----

std::vector<uint32_t> JapaneseRepertoire()
{
    std::set<uint32_t> codes;
    for (uint32_t c = 0x20; c <= 0x7E; ++c)
        codes.insert(c);
    for (uint32_t b = 0xA1; b <= 0xDF; ++b)   // half-width katakana
        codes.insert(Cp932DecodeCode(uint16_t(b)));
    for (uint32_t lead = 0x81; lead <= 0xFC; ++lead) {
        if (!Cp932IsLeadByte(uint8_t(lead)))
            continue;
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
            if (!Cp932IsTrailByte(uint8_t(trail)))
                continue;
            const char32_t c = Cp932DecodeCode(uint16_t(lead << 8 | trail));
            if (c != 0)
                codes.insert(uint32_t(c));
        }
    }
    // The characters with a vertical writing form, also those code page 932 lacks.
    for (uint16_t c : VerticalFormUnicodeList())
        codes.insert(c);
    return {codes.begin(), codes.end()};
}

std::vector<uint32_t> WesternRepertoire()
{
    std::set<uint32_t> codes;
    for (uint32_t c = 0x20; c <= 0x7E; ++c)
        codes.insert(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c)
        codes.insert(c);
    for (uint32_t b = 0x80; b <= 0x9F; ++b) {
        if (const uint32_t c = Cp1252ToUnicode(b))
            codes.insert(c);
    }
    return {codes.begin(), codes.end()};
}

std::vector<uint32_t> RangeRepertoire(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> codes;
    for (uint32_t c = first; c <= last; ++c)
        codes.push_back(c);
    return codes;
}

bool IsHalfWidth(uint32_t code)
{
    return (code >= 0x20 && code <= 0x7E) || (code >= 0xFF61 && code <= 0xFF9F);
}

// ---- The template ----

struct GlyphPlan {
    std::map<uint32_t, uint16_t> glyphOfCode;
    // Variation sequences: selector → (base → glyph).
    std::map<uint32_t, std::map<uint32_t, uint16_t>> sequences;
    std::vector<CLMT_vert> vertPairs;
    std::vector<uint16_t> advance;        // per glyph
    uint16_t numGlyphs = 0;
};

GlyphPlan PlanGlyphs(const TemplateSpec& spec)
{
    const uint16_t em = spec.unitsPerEm;
    std::vector<uint32_t> codes;
    if (spec.gaiji)
        codes = RangeRepertoire(kFirstGaiji, kLastGaiji);
    else if (spec.fontKind == kFontKindJapanese)
        codes = JapaneseRepertoire();
    else if (spec.fontKind == kFontKindWestern)
        codes = WesternRepertoire();
    else
        codes = RangeRepertoire(kFirstSymbol, kLastSymbol);

    const bool japanese = spec.fontKind == kFontKindJapanese;
    const uint16_t fullWidth = em;
    const uint16_t halfWidth = uint16_t(em / 2);
    const auto widthOf = [&](uint32_t code) {
        if (spec.gaiji)
            return fullWidth;
        if (!japanese)
            return halfWidth;
        return IsHalfWidth(code) ? halfWidth : fullWidth;
    };

    GlyphPlan plan;
    plan.advance.push_back(japanese ? fullWidth : halfWidth);   // glyph 0: the square
    plan.advance.push_back(plan.advance.front());                // glyph 1: unmapped, empty
    uint32_t next = 2;
    for (uint32_t code : codes) {
        plan.glyphOfCode[code] = uint16_t(next++);
        plan.advance.push_back(widthOf(code));
    }
    if (spec.variationSequences) {
        for (const CompatVariant& v : kCompatVariants) {
            if (!plan.glyphOfCode.count(v.base))
                continue;
            plan.sequences[v.selector][v.base] = uint16_t(next++);
            plan.advance.push_back(fullWidth);
        }
    }
    if (japanese && !spec.gaiji) {
        // Every character has its own vertical glyph (ascending with its base glyph):
        // a full Japanese font, whose vertical forms the built-in lists pick out.
        for (const auto& [code, glyph] : plan.glyphOfCode) {
            plan.vertPairs.push_back({glyph, uint16_t(next++)});
            plan.advance.push_back(widthOf(code));
        }
    }
    if (next > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("template needs %1 glyphs").arg(next));
    plan.numGlyphs = uint16_t(next);
    return plan;
}

// The slots and directory records of the tables, in layout order; lengths follow
// from the serialised bytes later.
void AssignSlots(CKanvelDoc& doc, const std::vector<TableSlot>& layout)
{
    doc.m_nTableSlots.fill(-1);
    for (size_t i = 0; i < layout.size(); ++i) {
        doc.m_tableDirectory[i] = sfnt_TableRecord{};
        doc.m_tableDirectory[i].tag = TagBytes(kSlotTags[size_t(layout[i])]);
        doc.m_nTableSlots[size_t(layout[i])] = int32_t(i);
    }
    doc.m_offsetTable.sfntVersion = kSfntVersionTrueType;
    doc.m_offsetTable.numTables = uint16_t(layout.size());
}

void FillNames(CKanvelDoc& doc, const TemplateSpec& spec)
{
    const QString english = QStringLiteral("KanvelFont");
    const QString japanese = spec.fontKind == kFontKindJapanese ? QStringLiteral("書体名未設定") : english;
    auto& n = doc.m_strNames;
    n[kNameFamilyJa] = n[kNameUniqueIdJa] = n[kNameFullNameJa] = n[kNameTrademarkJa] = japanese;
    n[kNameFamilyEn] = n[kNameUniqueIdEn] = n[kNameFullNameEn] = n[kNameTrademarkEn] = english;
    n[kNamePostScript] = english;
    n[kNameSubfamily] = QStringLiteral("Regular");
    n[kNameVersion] = QStringLiteral("Version 1.00");
}

std::vector<uint8_t> BuildTemplate(const TemplateSpec& spec)
{
    const uint16_t em = spec.unitsPerEm;
    const bool japanese = spec.fontKind == kFontKindJapanese;
    const bool vertical = japanese;
    const GlyphPlan plan = PlanGlyphs(spec);
    const auto notdef = NotdefSquareGlyph(em, japanese);
    if (!notdef)
        throw InvalidArgumentException(QStringLiteral("no square glyph for em %1").arg(em));

    std::vector<TableSlot> layout = {kSlotHead, kSlotHhea, kSlotMaxp, kSlotOS2, kSlotHmtx, kSlotCmap,
                                     kSlotFpgm, kSlotPrep, kSlotCvt,  kSlotLoca, kSlotPost, kSlotGasp};
    if (!plan.vertPairs.empty())
        layout.push_back(kSlotGSUB);
    if (vertical) {
        layout.push_back(kSlotVhea);
        layout.push_back(kSlotVmtx);
    }
    layout.push_back(kSlotName);   // name right before glyf: a longer name moves only glyf
    layout.push_back(kSlotGlyf);   // glyf last: glyphs grow at the end of the file

    CKanvelDoc doc;
    AssignSlots(doc, layout);
    doc.m_nFontKind = spec.fontKind;
    doc.m_dDataVersion = kFontRevisionValue;

    const int32_t ascent = Scale(kAscentPer1024, em);
    const int32_t descent = Scale(kDescentPer1024, em);

    // head
    sfnt_head& head = doc.m_head;
    head.version = 0x00010000;
    head.fontRevision = kFontRevision;
    head.magicNumber = kHeadMagic;
    head.flags = kHeadFlags;
    head.unitsPerEm = em;
    head.created = head.modified = UnixTimeToLongDateTime(kCreatedUnixTime);
    head.lowestRecPPEM = kLowestRecPpem;
    head.fontDirectionHint = kFontDirectionMixed;
    head.indexToLocFormat = 1;
    head.glyphDataFormat = 0;

    // maxp
    sfnt_maxp& maxp = doc.m_maxp;
    maxp.version = 0x00010000;
    maxp.numGlyphs = plan.numGlyphs;
    maxp.maxZones = kMaxZones;
    maxp.maxFunctionDefs = kDefaultFunctionCount;
    maxp.maxStackElements = kMaxStackElements;

    // hhea and hmtx: every glyph its own advance in proportional fonts (a width change
    // touches one glyph); the monospaced Western and symbol fonts share one.
    const bool sharedAdvance = spec.fixedPitch && !japanese;
    sfnt_hhea& hhea = doc.m_hhea;
    hhea.version = 0x00010000;
    hhea.ascender = int16_t(ascent);
    hhea.descender = int16_t(-descent);
    hhea.caretSlopeRise = 1;
    hhea.numberOfHMetrics = sharedAdvance ? 1 : plan.numGlyphs;
    const int16_t squareX0 = int16_t((*notdef)[2] << 8 | (*notdef)[3]);
    const int16_t squareYMax = int16_t((*notdef)[8] << 8 | (*notdef)[9]);
    for (uint16_t g = 0; g < plan.numGlyphs; ++g) {
        const int16_t lsb = g == 0 ? squareX0 : 0;
        if (g < hhea.numberOfHMetrics)
            doc.m_hmtx.hMetrics.push_back({plan.advance[g], lsb});
        else
            doc.m_hmtx.leftSideBearings.push_back(lsb);
    }

    // vhea and vmtx: one em of advance; the square stands below the ascent line.
    if (vertical) {
        sfnt_vhea& vhea = doc.m_vhea;
        vhea.version = 0x00011000;
        vhea.vertTypoAscender = int16_t(em / 2);
        vhea.vertTypoDescender = int16_t(-(em / 2));
        vhea.caretSlopeRise = 0;
        vhea.caretSlopeRun = 1;
        vhea.numOfLongVerMetrics = plan.numGlyphs;
        for (uint16_t g = 0; g < plan.numGlyphs; ++g)
            doc.m_vmtx.vMetrics.push_back({em, int16_t(g == 0 ? ascent - squareYMax : 0)});
    }

    // loca and glyf: glyph 0 the square, every other glyph empty.
    doc.m_loca.longFormat = true;
    doc.m_loca.offsets.assign(size_t(plan.numGlyphs) + 1, uint32_t(kNotdefGlyphSize));
    doc.m_loca.offsets[0] = 0;
    const std::vector<uint8_t> glyf(notdef->begin(), notdef->end());
    doc.RecalcFontMetrics(BinaryReader(glyf, QStringLiteral("glyf")), spec.gaiji);

    // cmap: the program's own builder, with the records of the font kind.
    const bool symbol = spec.fontKind == kFontKindSymbol;
    {
        std::vector<CmapCodeGlyph> mapping;
        for (const auto& [code, glyph] : plan.glyphOfCode)
            mapping.push_back({code, glyph});
        std::map<uint32_t, CMakeCmapIVS> byBase;
        for (const auto& [selector, bases] : plan.sequences) {
            for (const auto& [base, glyph] : bases) {
                CMakeCmapIVS& r = byBase[base];
                r.baseCode = base;
                r.selectors.push_back({selector, glyph});
            }
        }
        std::vector<CMakeCmapIVS> ivs;
        for (auto& [base, r] : byBase)
            ivs.push_back(std::move(r));
        const bool withSequences = !ivs.empty();
        const auto records = [&](uint16_t platformID, uint16_t encodingID) {
            if (platformID == kPlatformUnicode)
                return withSequences && encodingID == kUnicodeEncodingVariationSequences;
            return platformID == kPlatformWindows
                   && encodingID == (symbol ? kWindowsEncodingSymbol : kWindowsEncodingUnicodeBmp);
        };
        uint32_t counter = plan.numGlyphs;
        CmapBuild built = BuildCmap(GroupConsecutiveCodes(mapping), ivs, records, counter);
        if (built.status != CmapBuildStatus::Built)
            throw InvalidArgumentException(CmapBuildErrorMessage(built.status));
        doc.m_cmap = std::move(built.cmap);
    }

    // OS/2
    sfnt_OS2& os2 = doc.m_os2;
    os2.version = 4;
    {
        int64_t sum = 0, count = 0;   // the average of the non-zero advances
        for (uint16_t a : plan.advance) {
            if (a != 0) {
                sum += a;
                ++count;
            }
        }
        os2.xAvgCharWidth = int16_t(count ? sum / count : 0);
    }
    os2.usWeightClass = 400;
    os2.usWidthClass = 5;
    os2.fsType = 0;   // installable
    os2.ySubscriptXSize = os2.ySubscriptYSize = int16_t(Scale(666, em));
    os2.ySubscriptYOffset = int16_t(Scale(143, em));
    os2.ySuperscriptXSize = os2.ySuperscriptYSize = int16_t(Scale(666, em));
    os2.ySuperscriptYOffset = int16_t(Scale(491, em));
    os2.yStrikeoutSize = int16_t(Scale(51, em));
    os2.yStrikeoutPosition = int16_t(Scale(264, em));
    if (spec.fixedPitch) {
        os2.panose[0] = kPanoseLatinText;
        os2.panose[3] = kPanoseMonospaced;
    }
    os2.achVendID = {' ', ' ', ' ', ' '};
    os2.fsSelection = kFsSelectionRegular;
    if (spec.gaiji) {
        // The end-user-defined-character pattern: one code as first and last.
        os2.usFirstCharIndex = os2.usLastCharIndex = uint16_t(kFirstGaiji);
    } else {
        os2.usFirstCharIndex = uint16_t(plan.glyphOfCode.begin()->first);
        os2.usLastCharIndex = uint16_t(std::prev(plan.glyphOfCode.end())->first);
    }
    os2.sTypoAscender = int16_t(ascent);
    os2.sTypoDescender = int16_t(-descent);
    os2.sTypoLineGap = 0;
    os2.usWinAscent = uint16_t(ascent);
    os2.usWinDescent = uint16_t(descent);
    os2.ulCodePageRange1 = spec.gaiji ? kCodePageJapan
                           : japanese ? (kCodePageLatin1 | kCodePageJapan)
                           : symbol   ? kCodePageSymbol
                                      : kCodePageLatin1;
    os2.usDefaultChar = 0;
    os2.usBreakChar = 0x20;
    os2.usMaxContext = plan.vertPairs.empty() ? 0 : 1;

    // The default tables.
    doc.MakeDefaultCvt();
    doc.MakeDefaultFpgm();
    doc.MakeDefaultPrep();
    doc.MakeDefaultGasp();
    doc.MakeDefaultPost();
    doc.m_post.isFixedPitch = spec.fixedPitch ? 1 : 0;
    doc.m_post.underlinePosition = int16_t(doc.m_post.underlinePosition * int32_t(em) / kDesignEm);
    doc.m_post.underlineThickness = int16_t(doc.m_post.underlineThickness * int32_t(em) / kDesignEm);
    if (!plan.vertPairs.empty()) {
        if (spec.variationSequences)
            doc.MakeDefaultGsubVertAalt(plan.vertPairs);
        else
            doc.MakeDefaultGsubVert(plan.vertPairs);
    }

    FillNames(doc, spec);
    doc.RebuildNameTable(spec.gaiji);

    std::vector<SfntTableData> tables;
    for (TableSlot slot : layout) {
        SfntTableData t;
        t.tag = TagBytes(kSlotTags[size_t(slot)]);
        if (slot == kSlotGlyf)
            t.bytes = glyf;
        else if (slot == kSlotGSUB && !spec.variationSequences)
            t.bytes = doc.SerializeSimpleGsub();
        else
            t.bytes = doc.SerializeTable(slot);
        tables.push_back(std::move(t));
    }
    return BuildSfnt(kSfntVersionTrueType, tables).bytes.ToVector();
}

std::vector<std::pair<QString, TemplateSpec>> AllTemplates()
{
    std::vector<std::pair<QString, TemplateSpec>> all;
    const auto add = [&all](const TemplateSpec& spec) {
        QString name = TemplateFontFileName(spec.fontKind, spec.fixedPitch, spec.variationSequences, spec.gaiji,
                                            spec.unitsPerEm);
        all.emplace_back(name.mid(kTemplateFontFolder.size()), spec);
    };
    for (bool fixed : {true, false}) {
        add({kFontKindJapanese, fixed, true, false, kDesignEm});
        add({kFontKindJapanese, fixed, false, false, kDesignEm});
        add({kFontKindWestern, fixed, false, false, kDesignEm});
        add({kFontKindSymbol, fixed, false, false, kDesignEm});
    }
    for (uint16_t em : {256, 512, 1024, 2048, 4096})
        add({kFontKindJapanese, false, false, true, em});
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: maketemplates OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "maketemplates: cannot create %s\n", argv[1]);
        return 1;
    }
    try {
        // Each file aside and renamed; flushed to the disk together at the end.
        SafeSaveBatch batch;
        for (const auto& [name, spec] : AllTemplates()) {
            const std::vector<uint8_t> bytes = BuildTemplate(spec);
            batch.WriteFile(folder + u'/' + name, bytes.data(), bytes.size());
        }
        batch.Finish();
    } catch (const FileException& e) {
        std::fprintf(stderr, "maketemplates: cannot write %s: %s\n", qPrintable(e.m_strFileName),
                     qPrintable(FileErrorCauseText(e)));
        return 1;
    } catch (const KvException& e) {
        std::fprintf(stderr, "maketemplates: %s\n", qPrintable(e.what()));
        return 1;
    }
    return 0;
}
