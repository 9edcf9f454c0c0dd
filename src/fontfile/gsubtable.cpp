#include "fontfile/gsubtable.h"

#include "document/checkedarray.h"
#include "fontfile/readbudget.h"
#include "fontfile/sfntcontainer.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr uint32_t kTagKana = MakeTag('k', 'a', 'n', 'a');
constexpr uint32_t kTagVert = MakeTag('v', 'e', 'r', 't');
constexpr uint16_t kLookupSingleSubstitution = 1;

std::array<uint8_t, 4> ReadTag(BinaryReader& in)
{
    std::array<uint8_t, 4> tag{};
    for (uint8_t& b : tag)
        b = in.u8();
    return tag;
}

uint32_t TagValue(const std::array<uint8_t, 4>& t)
{
    return MakeTag(char(t[0]), char(t[1]), char(t[2]), char(t[3]));
}

// A count of records of recordSize bytes must fit in what remains before anything
// is allocated for them.
void CheckCount(const BinaryReader& in, size_t count, size_t recordSize, const char* what)
{
    if (count > in.remaining() / recordSize)
        in.fail(QStringLiteral("%1 %2 run past the end").arg(count).arg(QLatin1String(what)));
}

void ReadScriptList(LMT_LayoutTable& t, const BinaryReader& gsub, ReadBudget& budget)
{
    if (t.scriptListOffset == 0)
        return;   // no scripts
    const BinaryReader scriptList = gsub.sliceFrom(t.scriptListOffset);
    BinaryReader in = scriptList;
    t.scriptCount = in.u16();
    CheckCount(in, t.scriptCount, 6, "script records");
    t.scriptRecords.resize(t.scriptCount);
    for (LMT_ScriptRecord& r : t.scriptRecords) {
        r.scriptTag = ReadTag(in);
        r.scriptOffset = in.u16();
    }
    t.scripts.resize(t.scriptCount);
    for (size_t i = 0; i < t.scriptCount; ++i) {
        BinaryReader s = scriptList.sliceFrom(t.scriptRecords[i].scriptOffset);
        LMT_Script& script = t.scripts[i];
        script.defaultLangSysOffset = s.u16();
        script.langSysCount = s.u16();
        CheckCount(s, script.langSysCount, 6, "language-system records");
        budget.Spend(s, script.langSysCount);
        script.langSysRecords.resize(script.langSysCount);
        for (LMT_LangSysRecord& r : script.langSysRecords) {
            r.langSysTag = ReadTag(s);
            r.langSysOffset = s.u16();
        }
    }
    t.defaultLangSys.resize(t.scriptCount);
    for (size_t i = 0; i < t.scriptCount; ++i) {
        const uint16_t offset = t.scripts[i].defaultLangSysOffset;
        if (offset == 0)
            continue;   // a script without a default language system: an empty one stands for it
        BinaryReader l = scriptList.sliceFrom(t.scriptRecords[i].scriptOffset).sliceFrom(offset);
        LMT_LangSys& langSys = t.defaultLangSys[i];
        langSys.lookupOrderOffset = l.u16();
        langSys.requiredFeatureIndex = l.u16();
        langSys.featureIndexCount = l.u16();
        budget.Spend(l, langSys.featureIndexCount);
        langSys.featureIndices = l.u16Array(langSys.featureIndexCount);
    }
}

void ReadFeatureList(LMT_LayoutTable& t, const BinaryReader& gsub, ReadBudget& budget)
{
    if (t.featureListOffset == 0)
        return;
    const BinaryReader featureList = gsub.sliceFrom(t.featureListOffset);
    BinaryReader in = featureList;
    t.featureCount = in.u16();
    CheckCount(in, t.featureCount, 6, "feature records");
    t.featureRecords.resize(t.featureCount);
    for (LMT_FeatureRecord& r : t.featureRecords) {
        r.featureTag = ReadTag(in);
        r.featureOffset = in.u16();
    }
    t.features.resize(t.featureCount);
    for (size_t i = 0; i < t.featureCount; ++i) {
        BinaryReader f = featureList.sliceFrom(t.featureRecords[i].featureOffset);
        LMT_Feature& feature = t.features[i];
        feature.featureParamsOffset = f.u16();
        feature.lookupIndexCount = f.u16();
        budget.Spend(f, feature.lookupIndexCount);
        feature.lookupListIndices = f.u16Array(feature.lookupIndexCount);
    }
}

void ReadLookupList(LMT_LayoutTable& t, const BinaryReader& gsub, ReadBudget& budget)
{
    if (t.lookupListOffset == 0)
        return;
    const BinaryReader lookupList = gsub.sliceFrom(t.lookupListOffset);
    BinaryReader in = lookupList;
    const uint16_t lookupCount = in.u16();
    t.lookupOffsets = in.u16Array(lookupCount);
    t.lookups.resize(lookupCount);
    for (size_t i = 0; i < lookupCount; ++i) {
        BinaryReader l = lookupList.sliceFrom(t.lookupOffsets[i]);
        LMT_Lookup& lookup = t.lookups[i];
        lookup.lookupType = l.u16();
        lookup.lookupFlag = l.u16();
        lookup.subTableCount = l.u16();
        budget.Spend(l, lookup.subTableCount);
        lookup.subTableOffsets = l.u16Array(lookup.subTableCount);
    }
}

// Coverage format 2: each range start..end gives coverage indices
// startCoverageIndex.. in glyph order. Ranges are applied in file order, so where
// two claim the same index the later one wins. Walking them backwards and skipping
// indices already set gives the same result in time linear in the pairs and the
// ranges, however large or overlapping the ranges claim to be.
void FillFromCoverageRanges(BinaryReader& coverage, std::vector<CLMT_vert>& pairs)
{
    const uint16_t rangeCount = coverage.u16();
    CheckCount(coverage, rangeCount, 6, "coverage ranges");
    struct Range {
        uint16_t start, end, startCoverageIndex;
    };
    std::vector<Range> ranges(rangeCount);
    for (Range& r : ranges) {
        r.start = coverage.u16();
        r.end = coverage.u16();
        r.startCoverageIndex = coverage.u16();
    }
    const size_t count = pairs.size();
    // nextUnset[i]: the first index >= i not yet set (count when none).
    std::vector<size_t> nextUnset(count + 1);
    std::iota(nextUnset.begin(), nextUnset.end(), size_t(0));
    auto find = [&nextUnset](size_t i) {
        while (nextUnset[i] != i) {
            nextUnset[i] = nextUnset[nextUnset[i]];
            i = nextUnset[i];
        }
        return i;
    };
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
        if (r->end < r->start || r->startCoverageIndex >= count)
            continue;
        const size_t first = r->startCoverageIndex;
        const size_t last = std::min(first + size_t(r->end - r->start), count - 1);
        for (size_t i = find(first); i <= last; i = find(i)) {
            pairs[i].glyph = uint16_t(r->start + (i - first));
            nextUnset[i] = i + 1;
        }
    }
}

} // namespace

LMT_LayoutTable LMT_LayoutTable::Parse(BinaryReader gsub)
{
    LMT_LayoutTable t;
    BinaryReader header = gsub;
    t.version = header.u32();
    t.scriptListOffset = header.u16();
    t.featureListOffset = header.u16();
    t.lookupListOffset = header.u16();
    // Entries of 16 bits: language-system records, feature and lookup indices,
    // subtable offsets.
    ReadBudget budget(gsub.size(), 2);
    ReadScriptList(t, gsub, budget);
    ReadFeatureList(t, gsub, budget);
    ReadLookupList(t, gsub, budget);
    t.vertPairs = ReadVerticalPairs(t, gsub);
    return t;
}

std::vector<CLMT_vert> LMT_LayoutTable::ReadVerticalPairs(const LMT_LayoutTable& t, const BinaryReader& gsub)
{
    if (t.defaultLangSys.empty())
        return {};
    size_t script = 0;
    for (size_t i = 0; i < t.scriptRecords.size(); ++i) {
        if (TagValue(t.scriptRecords[i].scriptTag) == kTagKana) {
            script = i;
            break;
        }
    }
    const LMT_LangSys& langSys = At(t.defaultLangSys, script);

    const LMT_Feature* vert = nullptr;
    for (uint16_t index : langSys.featureIndices) {
        if (index < t.featureCount && TagValue(At(t.featureRecords, index).featureTag) == kTagVert) {
            vert = &At(t.features, index);
            break;
        }
    }
    if (!vert)
        return {};

    // The feature's first lookup; an index outside the lists ends the open.
    const uint16_t lookupIndex = At(vert->lookupListIndices, 0);
    const LMT_Lookup& lookup = At(t.lookups, lookupIndex);
    if (lookup.lookupType != kLookupSingleSubstitution || lookup.subTableCount == 0)
        return {};

    const BinaryReader subtable =
        gsub.sliceFrom(t.lookupListOffset).sliceFrom(At(t.lookupOffsets, lookupIndex)).sliceFrom(lookup.subTableOffsets[0]);
    BinaryReader in = subtable;
    const uint16_t substFormat = in.u16();
    if (substFormat != 2)
        return {};   // format 1 (a delta for all glyphs) is not used
    const uint16_t coverageOffset = in.u16();
    const uint16_t glyphCount = in.u16();
    const std::vector<uint16_t> substitutes = in.u16Array(glyphCount);
    std::vector<CLMT_vert> pairs(glyphCount);
    for (size_t k = 0; k < glyphCount; ++k)
        pairs[k].vertGlyph = substitutes[k];

    BinaryReader coverage = subtable.sliceFrom(coverageOffset);
    const uint16_t coverageFormat = coverage.u16();
    if (coverageFormat == 1) {
        const uint16_t coverageCount = coverage.u16();
        const std::vector<uint16_t> glyphs = coverage.u16Array(coverageCount);
        const size_t n = std::min<size_t>(coverageCount, glyphCount);   // extra coverage glyphs are skipped
        for (size_t k = 0; k < n; ++k)
            pairs[k].glyph = glyphs[k];
    } else if (coverageFormat == 2) {
        FillFromCoverageRanges(coverage, pairs);
    }
    return pairs;
}
