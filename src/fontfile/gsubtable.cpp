/*
 * Reads a GSUB table into plain records, extracts the glyph pairs of its vertical feature, and
 * writes such tables back. Parsing goes from the header through the script, feature and lookup
 * lists, and only then follows one path across all three to the pairs. Counts and offsets stay in
 * the records as read. The writers emit them as held, except for the three list offsets in
 * SerializeGsub, so whoever fills the records must match the order in which the writers lay out
 * the tables.
 */
#include "fontfile/gsubtable.h"

#include "platform/checkedarray.h"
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

// Turns the four bytes kept in a record into the number form of the kTag constants, so that tags
// can be compared.
uint32_t TagValue(const std::array<uint8_t, 4>& t)
{
    return MakeTag(char(t[0]), char(t[1]), char(t[2]), char(t[3]));
}

// A count of records of recordSize bytes must fit in what remains before anything
// is allocated for them.
void CheckCount(const BinaryReader& in, size_t count, size_t recordSize, const char* what)
{
    // Dividing what remains ignores a partial record: 17 bytes hold two records of 6, so a count
    // of 3 fails.
    if (count > in.remaining() / recordSize)
        in.fail(QStringLiteral("%1 %2 run past the end").arg(count).arg(QLatin1String(what)));
}

// Works in three passes: the script records, each script's language-system records, then each
// script's default language system. The three vectors end up with scriptCount entries, so one
// index serves them all. Of the other language systems only the tag and offset are kept.
void ReadScriptList(LMT_LayoutTable& t, const BinaryReader& gsub, ReadBudget& budget)
{
    if (t.scriptListOffset == 0)
        return;   // no scripts
    // This reader stays at the start of the list because script offsets count from there; the copy
    // below is the one that advances.
    const BinaryReader scriptList = gsub.sliceFrom(t.scriptListOffset);
    BinaryReader in = scriptList;
    t.scriptCount = in.u16();
    CheckCount(in, t.scriptCount, 6, "スクリプトレコード");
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
        CheckCount(s, script.langSysCount, 6, "言語システムレコード");
        // Several script records may point at the same bytes, and each would pass CheckCount by
        // itself. Charging the shared budget before the resize also limits their sum.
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
        // The offset counts from the script's own table, not from the script list, hence the two
        // slices.
        BinaryReader l = scriptList.sliceFrom(t.scriptRecords[i].scriptOffset).sliceFrom(offset);
        LMT_LangSys& langSys = t.defaultLangSys[i];
        langSys.lookupOrderOffset = l.u16();
        langSys.requiredFeatureIndex = l.u16();
        langSys.featureIndexCount = l.u16();
        budget.Spend(l, langSys.featureIndexCount);
        langSys.featureIndices = l.u16Array(langSys.featureIndexCount);
    }
}

// Fills featureRecords and features in parallel, so a feature index taken from a language system
// finds both the tag and the lookup indices. A zero list offset leaves both empty.
void ReadFeatureList(LMT_LayoutTable& t, const BinaryReader& gsub, ReadBudget& budget)
{
    if (t.featureListOffset == 0)
        return;
    const BinaryReader featureList = gsub.sliceFrom(t.featureListOffset);
    BinaryReader in = featureList;
    t.featureCount = in.u16();
    CheckCount(in, t.featureCount, 6, "フィーチャーレコード");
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

// Keeps each lookup's header and subtable offsets but does not read the subtables. There is no
// separate count field: the size of lookupOffsets is the count, which SerializeLookupList relies
// on.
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
    // At first every index is unset and points to itself. The extra entry at count is never set,
    // so a search always ends there.
    std::iota(nextUnset.begin(), nextUnset.end(), size_t(0));
    auto find = [&nextUnset](size_t i) {
        while (nextUnset[i] != i) {
            // Halves the path while walking it, so later searches jump over long stretches of
            // indices already set.
            nextUnset[i] = nextUnset[nextUnset[i]];
            i = nextUnset[i];
        }
        return i;
    };
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
        // Drops reversed ranges and those starting beyond the pairs. With no pairs every range is
        // dropped here, so count - 1 below cannot wrap.
        if (r->end < r->start || r->startCoverageIndex >= count)
            continue;
        const size_t first = r->startCoverageIndex;
        const size_t last = std::min(first + size_t(r->end - r->start), count - 1);
        // Say three pairs and, in file order, glyphs 10..12 from index 0 and 20..21 from index 1.
        // The second range goes first and sets indices 1 and 2 to 20 and 21. The first then sets
        // index 0 to 10, and find jumps to 3, past last. The result is 10, 20, 21.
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
    // The header is read through a copy, so gsub stays at the table's start, from which the list
    // offsets count.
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
    // Must come last, since it looks up scripts, features and lookups filled by the three readers
    // above.
    t.vertPairs = ReadVerticalPairs(t, gsub);
    return t;
}

// Follows script, default language system, feature, lookup and first subtable to the substitution
// pairs. A missing feature or a kind of lookup not handled here gives an empty result.
std::vector<CLMT_vert> LMT_LayoutTable::ReadVerticalPairs(const LMT_LayoutTable& t, const BinaryReader& gsub)
{
    if (t.defaultLangSys.empty())
        return {};
    // The first script stands in when none has the kana tag. The empty check above guarantees that
    // index 0 exists.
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
        // An index past the feature list is skipped rather than ending the search, so a later
        // valid one can still match.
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

    // Each offset counts from the table that holds it: the lookup list from the GSUB start, the
    // lookup from that list, the subtable from the lookup.
    const BinaryReader subtable =
        gsub.sliceFrom(t.lookupListOffset).sliceFrom(At(t.lookupOffsets, lookupIndex)).sliceFrom(lookup.subTableOffsets[0]);
    BinaryReader in = subtable;
    const uint16_t substFormat = in.u16();
    if (substFormat != 2)
        return {};   // format 1 (a delta for all glyphs) is not used
    const uint16_t coverageOffset = in.u16();
    const uint16_t glyphCount = in.u16();
    const std::vector<uint16_t> substitutes = in.u16Array(glyphCount);
    // A pair's position is its coverage index. The substitutes fill one half here, and the
    // coverage table below supplies the glyph they replace.
    std::vector<CLMT_vert> pairs(glyphCount);
    for (size_t k = 0; k < glyphCount; ++k)
        pairs[k].vertGlyph = substitutes[k];

    BinaryReader coverage = subtable.sliceFrom(coverageOffset);
    const uint16_t coverageFormat = coverage.u16();
    if (coverageFormat == 1) {
        const uint16_t coverageCount = coverage.u16();
        const std::vector<uint16_t> glyphs = coverage.u16Array(coverageCount);
        // With 3 substitutes and 5 coverage glyphs the first 3 are paired. With fewer coverage
        // glyphs than substitutes, the remaining pairs keep their initial glyph.
        const size_t n = std::min<size_t>(coverageCount, glyphCount);   // extra coverage glyphs are skipped
        for (size_t k = 0; k < n; ++k)
            pairs[k].glyph = glyphs[k];
    } else if (coverageFormat == 2) {
        FillFromCoverageRanges(coverage, pairs);
    }
    return pairs;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

constexpr uint32_t kTagJan = MakeTag('J', 'A', 'N', ' ');

void WriteTag(BinaryWriter& out, uint32_t tag)
{
    out.u32(tag);
}

void WriteTag(BinaryWriter& out, const std::array<uint8_t, 4>& tag)
{
    out.bytes(tag);
}

// Guards the loops that run to a stored count instead of the vector's size. Holding more than the
// count is accepted, and the surplus is not written.
void CheckHeld(size_t held, size_t count, const char* what)
{
    // QString::arg fills the lowest marker first, so held goes to %1 although %2 stands earlier in
    // the text.
    if (held < count)
        throw InvalidArgumentException(QStringLiteral("GSUB テーブルの%2が %1 個しかなく、%3 個を書き込めません。").arg(held).arg(QString::fromUtf8(what)).arg(count));
}

// Writes a count and the glyphs, the common tail of a format 2 single substitution and a format 1
// coverage. The size is checked before anything is written.
void WriteGlyphArray(BinaryWriter& out, const LMT_GlyphArray& a)
{
    if (a.glyphs.size() > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("GSUB テーブルの一つの配列にグリフが %1 個あり、65535 個を超えます。").arg(a.glyphs.size()));
    out.u16(uint16_t(a.glyphs.size()));
    for (uint16_t g : a.glyphs)
        out.u16(g);
}

// A 16-bit offset from the start of the table to the writer's end.
uint16_t OffsetHere(const BinaryWriter& out, size_t tableStart)
{
    const size_t offset = out.size() - tableStart;
    if (offset > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("GSUB テーブルのリストの位置 %1 が 16 ビットのオフセットで指せません。").arg(offset));
    return uint16_t(offset);
}

} // namespace

// Writes all script records first, then each script directly followed by its default language
// system. One script without language-system records thus sits at offset 8, and its default
// language system at 4 from there. The default is written even when its offset is 0, taking at
// least 6 bytes.
void LMT_LayoutTable::SerializeScriptList(BinaryWriter& out) const
{
    CheckHeld(scriptRecords.size(), scriptCount, "スクリプトレコード");
    CheckHeld(scripts.size(), scriptCount, "スクリプト");
    CheckHeld(defaultLangSys.size(), scriptCount, "既定の言語システム");
    out.u16(scriptCount);
    for (size_t i = 0; i < scriptCount; ++i) {
        WriteTag(out, scriptRecords[i].scriptTag);
        out.u16(scriptRecords[i].scriptOffset);
    }
    for (size_t i = 0; i < scriptCount; ++i) {
        const LMT_Script& s = scripts[i];
        CheckHeld(s.langSysRecords.size(), s.langSysCount, "言語システムレコード");
        out.u16(s.defaultLangSysOffset);
        out.u16(s.langSysCount);
        for (size_t k = 0; k < s.langSysCount; ++k) {
            WriteTag(out, s.langSysRecords[k].langSysTag);
            out.u16(s.langSysRecords[k].langSysOffset);
        }
        const LMT_LangSys& l = defaultLangSys[i];
        CheckHeld(l.featureIndices.size(), l.featureIndexCount, "フィーチャーの番号");
        out.u16(l.lookupOrderOffset);
        out.u16(l.requiredFeatureIndex);
        out.u16(l.featureIndexCount);
        for (size_t k = 0; k < l.featureIndexCount; ++k)
            out.u16(l.featureIndices[k]);
    }
}

// The feature tables follow the complete record array. Two features with one lookup index each
// belong at offsets 14 and 20: 2 + 2 * 6 bytes of records, then 6 bytes for the first feature.
void LMT_LayoutTable::SerializeFeatureList(BinaryWriter& out) const
{
    CheckHeld(featureRecords.size(), featureCount, "フィーチャーレコード");
    CheckHeld(features.size(), featureCount, "フィーチャー");
    out.u16(featureCount);
    for (size_t i = 0; i < featureCount; ++i) {
        WriteTag(out, featureRecords[i].featureTag);
        out.u16(featureRecords[i].featureOffset);
    }
    for (size_t i = 0; i < featureCount; ++i) {
        const LMT_Feature& f = features[i];
        CheckHeld(f.lookupListIndices.size(), f.lookupIndexCount, "ルックアップの番号");
        out.u16(f.featureParamsOffset);
        out.u16(f.lookupIndexCount);
        for (size_t k = 0; k < f.lookupIndexCount; ++k)
            out.u16(f.lookupListIndices[k]);
    }
}

// Writes the lookup headers and their subtable offsets only; the subtables are the caller's to
// append. A lookup takes 6 bytes plus 2 per subtable, so with a single lookup and a single
// subtable right behind the list, that subtable's offset is 8.
void LMT_LayoutTable::SerializeLookupList(BinaryWriter& out) const
{
    if (lookupOffsets.size() > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("GSUB テーブルのルックアップが %1 個あり、65535 個を超えます。").arg(lookupOffsets.size()));
    CheckHeld(lookups.size(), lookupOffsets.size(), "ルックアップ");
    out.u16(uint16_t(lookupOffsets.size()));
    for (uint16_t offset : lookupOffsets)
        out.u16(offset);
    for (size_t i = 0; i < lookupOffsets.size(); ++i) {
        const LMT_Lookup& l = lookups[i];
        CheckHeld(l.subTableOffsets.size(), l.subTableCount, "subtable offsets");
        out.u16(l.lookupType);
        out.u16(l.lookupFlag);
        out.u16(l.subTableCount);
        for (size_t k = 0; k < l.subTableCount; ++k)
            out.u16(l.subTableOffsets[k]);
    }
}

void LMT_LayoutTable::SerializeGsub(BinaryWriter& out) const
{
    const size_t start = out.size();
    out.u32(version);
    const BinaryWriter::Slot16 scriptListSlot = out.reserveU16();
    const BinaryWriter::Slot16 featureListSlot = out.reserveU16();
    const BinaryWriter::Slot16 lookupListSlot = out.reserveU16();
    // Each slot is patched just before its list is written, because the writer's end is then the
    // list's start. The list offsets held in the record are not used.
    out.patch(scriptListSlot, OffsetHere(out, start));
    SerializeScriptList(out);
    out.patch(featureListSlot, OffsetHere(out, start));
    SerializeFeatureList(out);
    out.patch(lookupListSlot, OffsetHere(out, start));
    SerializeLookupList(out);
    // All subtables come first and all coverages after them, so each coverageOffset has to span
    // the subtables in between. Two subtables with one substitute and one coverage glyph each take
    // 8 bytes apiece; their coverages lie at 16 from the first and 14 from the second.
    for (const LMT_SingleSubstitution& s : singleSubstitutions) {
        out.u16(s.substFormat);
        out.u16(s.coverageOffset);
        WriteGlyphArray(out, s.substitutes);
    }
    for (const LMT_SingleSubstitution& s : singleSubstitutions) {
        // An empty coverage takes no bytes at all, not even a format and count, so those after it
        // move up.
        if (s.coverage.glyphs.empty())
            continue;
        out.u16(s.coverageFormat);
        WriteGlyphArray(out, s.coverage);
    }
}

// Writes a table with one script, language system, feature and lookup as a flat run of fields.
// Nothing is patched: the order of the fields below is the layout, and every offset must already
// agree with it.
void LMT_SimpleGsub::Serialize(BinaryWriter& out) const
{
    out.u32(version);
    // The header takes 10 bytes and scriptCount opens the script list, so scriptListOffset belongs
    // at 10. By the same count the feature list starts at 36 and the lookup list at 50.
    for (uint16_t v : {scriptListOffset, featureListOffset, lookupListOffset, scriptCount})
        out.u16(v);
    WriteTag(out, kTagKana);
    for (uint16_t v : {scriptOffset, defaultLangSysOffset, langSysCount})
        out.u16(v);
    WriteTag(out, kTagJan);
    for (uint16_t v : {langSysOffset, lookupOrderOffset, requiredFeatureIndex, featureIndexCount, featureIndex, featureCount})
        out.u16(v);
    WriteTag(out, kTagVert);
    for (uint16_t v : {featureOffset, featureParamsOffset, lookupIndexCount, lookupIndex, lookupCount, lookupOffset,
                       lookupType, lookupFlag, subTableCount, subTableOffset, substFormat, coverageOffset})
        out.u16(v);
    // The subtable starts at byte 62 with substFormat, and this array at byte 66. The coverage
    // follows 6 + 2n bytes after the subtable's start, which is 12 for three substitutes.
    WriteGlyphArray(out, substitutes);
    out.u16(coverageFormat);
    WriteGlyphArray(out, coverage);
}
