/*
 * Turns a format-14 subtable into one record per selector and back, and tells how a base character
 * followed by a selector is mapped. Parse follows each record's two offsets to its lists, while
 * Serialize lays the lists out afresh behind the records and patches the offsets in, so lists that
 * shared bytes when read are written separately. Lookup works on the records alone and relies on
 * their lists being in ascending order.
 */
#include "fontfile/cmapformat14.h"

#include "fontfile/readbudget.h"

#include <algorithm>

namespace {

constexpr size_t kVarSelectorRecordSize = 11;   // varSelector (3), two u32 offsets
constexpr size_t kValueRangeSize = 4;           // startUnicodeValue (3), additionalCount (1)
constexpr size_t kMappingSize = 5;              // unicodeValue (3), glyphID (2)

} // namespace

sfnt_cmap_Format14 sfnt_cmap_Format14::Parse(BinaryReader in)
{
    // Stays at the subtable's start while in moves on, because the UVS offsets count from there.
    const BinaryReader subtable = in;
    sfnt_cmap_Format14 t;
    t.format = in.u16();
    t.length = in.u32();
    t.numVarSelectorRecords = in.u32();
    if (t.numVarSelectorRecords > in.remaining() / kVarSelectorRecordSize)
        in.fail(QStringLiteral("%1 selector records run past the end").arg(t.numVarSelectorRecords));
    t.records.reserve(t.numVarSelectorRecords);
    // Ranges take 4 bytes and mappings 5; the lists of many selectors may share them.
    ReadBudget budget(subtable.size(), kValueRangeSize);
    for (uint32_t i = 0; i < t.numVarSelectorRecords; ++i) {
        sfnt_cmap_Format14_VarSelectorRecords record;
        record.varSelector = in.u24();
        const uint32_t defaultUVSOffset = in.u32();
        const uint32_t nonDefaultUVSOffset = in.u32();
        // Offset 0 means the selector has no such list. Each list is read through a reader of its
        // own, so in stays at the next selector record.
        if (defaultUVSOffset != 0) {
            BinaryReader d = subtable.sliceFrom(defaultUVSOffset);
            const uint32_t count = d.u32();
            if (count > d.remaining() / kValueRangeSize)
                d.fail(QStringLiteral("%1 default UVS ranges run past the end").arg(count));
            // The check above bounds one list only, and records pointing at the same bytes could
            // each pass it, so the budget is charged before the list is allocated.
            budget.Spend(d, count);
            record.defaultUVS.resize(count);
            for (sfnt_cmap_Format14_UnicodeValueRange& r : record.defaultUVS) {
                r.startUnicodeValue = d.u24();
                r.additionalCount = d.u8();
            }
        }
        if (nonDefaultUVSOffset != 0) {
            BinaryReader m = subtable.sliceFrom(nonDefaultUVSOffset);
            const uint32_t count = m.u32();
            if (count > m.remaining() / kMappingSize)
                m.fail(QStringLiteral("%1 UVS mappings run past the end").arg(count));
            budget.Spend(m, count);
            record.nonDefaultUVS.resize(count);
            for (sfnt_cmap_Format14_UVSMapping& u : record.nonDefaultUVS) {
                u.unicodeValue = m.u24();
                u.glyphID = m.u16();
            }
        }
        t.records.push_back(std::move(record));
    }
    return t;
}

void sfnt_cmap_Format14::Serialize(BinaryWriter& out) const
{
    // A separate writer makes t.size() an offset from the subtable's start whatever out already
    // holds, and a value refused midway leaves out untouched.
    BinaryWriter t;
    t.u16(format);
    const BinaryWriter::Slot32 length = t.reserveU32();
    t.u32(uint32_t(records.size()));
    struct Offsets {
        BinaryWriter::Slot32 defaultUVS, nonDefaultUVS;
    };
    std::vector<Offsets> offsetSlots;
    offsetSlots.reserve(records.size());
    for (const sfnt_cmap_Format14_VarSelectorRecords& r : records) {
        t.u24(r.varSelector);
        const BinaryWriter::Slot32 d = t.reserveU32();
        offsetSlots.push_back({d, t.reserveU32()});
    }
    // An empty list is not written and its offset stays 0.
    for (size_t i = 0; i < records.size(); ++i) {
        const sfnt_cmap_Format14_VarSelectorRecords& r = records[i];
        if (!r.defaultUVS.empty()) {
            // Taken just before the count is written, which is where Parse starts reading the
            // list. With one record, the 10 header bytes and the record's 11 put the first list at
            // offset 21.
            t.patch(offsetSlots[i].defaultUVS, uint32_t(t.size()));
            t.u32(uint32_t(r.defaultUVS.size()));
            for (const sfnt_cmap_Format14_UnicodeValueRange& range : r.defaultUVS) {
                t.u24(range.startUnicodeValue);
                t.u8(range.additionalCount);
            }
        }
        if (!r.nonDefaultUVS.empty()) {
            t.patch(offsetSlots[i].nonDefaultUVS, uint32_t(t.size()));
            t.u32(uint32_t(r.nonDefaultUVS.size()));
            for (const sfnt_cmap_Format14_UVSMapping& m : r.nonDefaultUVS) {
                t.u24(m.unicodeValue);
                t.u16(m.glyphID);
            }
        }
    }
    t.patch(length, uint32_t(t.size()));
    out.bytes(t.data());
}

sfnt_cmap_Format14_Match sfnt_cmap_Format14::Lookup(uint32_t base, uint32_t selector) const
{
    const auto r = std::find_if(records.begin(), records.end(),
                                [selector](const sfnt_cmap_Format14_VarSelectorRecords& v) { return v.varSelector == selector; });
    if (r == records.end())
        return {};
    // Finds the first range starting after base; in sorted, separate ranges only the one before it
    // can hold base.
    const auto range = std::upper_bound(r->defaultUVS.begin(), r->defaultUVS.end(), base,
                                        [](uint32_t cp, const sfnt_cmap_Format14_UnicodeValueRange& v) {
                                            return cp < v.startUnicodeValue;
                                        });
    if (range != r->defaultUVS.begin()) {
        const sfnt_cmap_Format14_UnicodeValueRange& v = *(range - 1);
        // A range from 0x4E00 with additionalCount 2 ends at 0x4E02: base 0x4E02 gives 2 and
        // matches, 0x4E03 gives 3 and goes on to the mappings.
        if (base - v.startUnicodeValue <= v.additionalCount)
            return {sfnt_cmap_Format14_Match::Default, 0};
    }
    const auto mapping = std::lower_bound(r->nonDefaultUVS.begin(), r->nonDefaultUVS.end(), base,
                                          [](const sfnt_cmap_Format14_UVSMapping& m, uint32_t cp) {
                                              return m.unicodeValue < cp;
                                          });
    // The search stops at the first mapping not below base, which may belong to a later character,
    // so equality is still tested.
    if (mapping != r->nonDefaultUVS.end() && mapping->unicodeValue == base)
        return {sfnt_cmap_Format14_Match::NonDefault, mapping->glyphID};
    return {};
}
