// The cmap builder: segments, groups and variation sequences of a font the program
// writes, and the encoding records pointing at them.

#include "fontfile/cmapbuilder.h"

#include "fontfile/fontnumbers.h"
#include "fontfile/opentypeids.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

constexpr uint32_t kLastBmpCode = 0xFFFF;
// U+FFFF is not a character: it only closes the format-4 segment list.
constexpr uint32_t kLastFormat4Code = 0xFFFE;
// The subtable's length field has 16 bits.
constexpr size_t kMaxFormat4Length = 0xFFFF;
// Seven 2-byte fields before the end codes and the 2-byte pad after them; each segment then adds 8
// bytes.
constexpr size_t kFormat4HeaderSize = 16;
constexpr size_t kFormat12HeaderSize = 16;
constexpr size_t kFormat12GroupSize = 12;
// Format 14: header 10, selector record 11, list counts 4, range 4, mapping 5.
constexpr size_t kFormat14HeaderSize = 10;
constexpr size_t kFormat14RecordSize = 11;
constexpr size_t kFormat14ListHeaderSize = 4;
constexpr size_t kFormat14RangeSize = 4;
constexpr size_t kFormat14MappingSize = 5;
// A default range covers its start and at most 255 more code points.
constexpr uint32_t kMaxAdditionalCount = 255;

} // namespace

// Built has no text, so an empty string stands for success.
QString CmapBuildErrorMessage(CmapBuildStatus status)
{
    switch (status) {
    case CmapBuildStatus::GroupCrossesBmp:
        return QStringLiteral("エラー\n2Byteと4Byteの文字コードを同一の範囲に含めています。");
    case CmapBuildStatus::Format4TooLarge:
        return QStringLiteral("エラー\n文字コードの範囲が多すぎて、cmap フォーマット4に収まりません。");
    case CmapBuildStatus::NoCodes:
        return QStringLiteral("エラー\ncmap に登録する文字がありません。");
    case CmapBuildStatus::Built:
        break;
    }
    return {};
}

// Joins entries while code and glyph both rise by one. Only the last group is looked at, so
// mapping must be ascending by code. Codes 0x41, 0x42, 0x43 with glyphs 5, 6, 9 give the groups
// 0x41-0x42 from glyph 5 and 0x43 alone from glyph 9.
std::vector<CmapCodeGroup> GroupConsecutiveCodes(std::span<const CmapCodeGlyph> mapping)
{
    std::vector<CmapCodeGroup> groups;
    for (const CmapCodeGlyph& m : mapping) {
        if (!groups.empty()) {
            CmapCodeGroup& last = groups.back();
            if (m.code == last.endCode + 1 && m.glyph == last.startGlyph + (m.code - last.startCode)) {
                last.endCode = m.code;
                continue;
            }
        }
        groups.push_back({m.code, m.code, m.glyph});
    }
    return groups;
}

// Gathers groups with adjoining codes into one segment each. A segment of one group needs only an
// idDelta; one of several groups lists its glyph ids, as their glyphs do not run on. The groups
// must be ascending by code. Everything is built in locals and moved out at the end, so segments
// and words are untouched when an error is returned.
CmapBuildStatus BuildCmapFormat4Segments(std::span<const CmapCodeGroup> groups, std::vector<MAKE_CMAP_DATA>& segments,
                                         std::vector<uint16_t>& words)
{
    // In ascending groups, a first code past U+FFFE means that there is nothing format 4 could
    // hold.
    if (groups.empty() || groups.front().startCode > kLastFormat4Code)
        return CmapBuildStatus::NoCodes;

    std::vector<MAKE_CMAP_DATA> built;
    std::vector<uint16_t> rangeOffsets;   // per segment; joined segments hold their first glyph's position for now
    std::vector<bool> joined;
    std::vector<uint16_t> glyphIds;
    size_t pending = 0;                   // first group of the segment being gathered
    for (size_t i = 0; i < groups.size(); ++i) {
        const CmapCodeGroup& g = groups[i];
        if (g.startCode > kLastBmpCode)
            break;   // format 12 holds these
        if (g.endCode > kLastBmpCode)
            return CmapBuildStatus::GroupCrossesBmp;
        const bool last = i + 1 == groups.size();
        // The last condition keeps U+FFFF and the codes beyond from joining, so the gathered
        // segment is closed before the loop reaches such a group.
        if (!last && g.endCode + 1 == groups[i + 1].startCode && groups[i + 1].startCode <= kLastFormat4Code)
            continue;   // the next group joins this segment
        const uint32_t start = groups[pending].startCode;
        const uint32_t end = std::min(g.endCode, kLastFormat4Code);
        if (start > end) {
            pending = i + 1;
            continue;   // a group of U+FFFF alone
        }
        MAKE_CMAP_DATA segment{uint16_t(start), uint16_t(end), 0};
        if (pending == i) {
            // Glyph 5 for code 0x41 gives 5 - 65 = -60, stored as 65476; adding 65 to that wraps
            // back to 5.
            segment.idDelta = uint16_t(g.startGlyph - g.startCode);   // modulo 65536
            rangeOffsets.push_back(0);
            joined.push_back(false);
        } else {
            // Fits 16 bits because the length check after the previous segment keeps the list
            // below 32768 glyph ids.
            rangeOffsets.push_back(uint16_t(glyphIds.size()));
            joined.push_back(true);
            // The groups 0x41-0x42 from glyph 5 and 0x43 from glyph 9 become the segment 0x41-0x43
            // with the list 5, 6, 9. Its idDelta stays 0, since the listed ids are final.
            for (size_t k = pending; k <= i; ++k) {
                const CmapCodeGroup& member = groups[k];
                const uint32_t memberEnd = std::min(member.endCode, kLastFormat4Code);
                for (uint32_t c = member.startCode; c <= memberEnd; ++c)
                    glyphIds.push_back(uint16_t(member.startGlyph + (c - member.startCode)));
            }
        }
        built.push_back(segment);
        pending = i + 1;
        // The + 1 reserves room for the closing segment added after the loop. With no joined
        // segments, 8188 of them fit besides it: 16 + 8 * 8189 = 65528.
        if (kFormat4HeaderSize + 8 * (built.size() + 1) + 2 * glyphIds.size() > kMaxFormat4Length)
            return CmapBuildStatus::Format4TooLarge;
    }
    // The format requires a last segment ending at 0xFFFF, where a reader's search stops. The
    // segments built above end at 0xFFFE at the latest, so it cannot overlap them.
    built.push_back({0xFFFF, 0xFFFF, 1});   // maps nothing: 0xFFFF + 1 is glyph 0
    rangeOffsets.push_back(0);
    joined.push_back(false);

    const size_t segCount = built.size();
    std::vector<uint16_t> out;
    out.reserve(segCount + glyphIds.size());
    // A joined segment's offset counts the bytes over the remaining offset words and the glyph ids
    // listed before its own: segment 1 of 3 with list position 4 gets 2 * 2 + 2 * 4 = 12. An
    // offset of 0 tells a reader to use idDelta alone.
    for (size_t i = 0; i < segCount; ++i) {
        // From the segment's own idRangeOffset word to its first glyph id.
        out.push_back(joined[i] ? uint16_t(2 * (segCount - i) + 2 * rangeOffsets[i]) : uint16_t(0));
    }
    // The ids must follow the offset words directly, because the offsets just computed count on
    // it.
    out.insert(out.end(), glyphIds.begin(), glyphIds.end());
    segments = std::move(built);
    words = std::move(out);
    return CmapBuildStatus::Built;
}

// words must start with one offset word per segment, as BuildCmapFormat4Segments delivers it.
sfnt_cmap_Format4 MakeCmapFormat4(std::span<const MAKE_CMAP_DATA> segments, std::span<const uint16_t> words)
{
    sfnt_cmap_Format4 f;
    const size_t segCount = segments.size();
    for (const MAKE_CMAP_DATA& s : segments) {
        f.startCode.push_back(s.startCode);
        f.endCode.push_back(s.endCode);
        f.idDelta.push_back(s.idDelta);
    }
    f.idRangeOffsetAndGlyphIdArray.assign(words.begin(), words.end());
    f.format = 4;
    f.language = 0;
    f.segCountX2 = uint16_t(2 * segCount);
    // The search fields rest on the largest power of two not above the segment count: 6 segments
    // give entrySelector 2, searchRange 8 and rangeShift 12 - 8 = 4. There must be at least one
    // segment; the closing one sees to that.
    const int log2 = FloorLog2(uint16_t(segCount));
    f.searchRange = uint16_t(2u << log2);
    f.entrySelector = uint16_t(log2);
    f.rangeShift = uint16_t(f.segCountX2 - f.searchRange);
    f.reservedPad = 0;
    // The 8 bytes per segment already include its offset word, so only the words beyond those are
    // added. The min keeps the subtraction from wrapping when words is shorter than segments.
    f.length = uint16_t(kFormat4HeaderSize + 8 * segCount + 2 * (words.size() - std::min(words.size(), segCount)));
    return f;
}

// Takes all groups, those below U+10000 included, because a reader that chooses format 12 does not
// look into format 4 as well.
sfnt_cmap_Format12 MakeCmapFormat12(std::span<const CmapCodeGroup> groups)
{
    sfnt_cmap_Format12 f;
    f.format = 12;
    f.reserved = 0;
    f.language = 0;
    for (const CmapCodeGroup& g : groups)
        f.groups.push_back({g.startCode, g.endCode, g.startGlyph});
    f.numGroups = uint32_t(f.groups.size());
    f.length = uint32_t(kFormat12HeaderSize + kFormat12GroupSize * f.groups.size());
    return f;
}

// Covers VS1 to VS16 and the supplementary VS17 to VS256.
bool IsVariationSelector(uint32_t code)
{
    return (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0100 && code <= 0xE01EF);
}

// Makes one record per selector, with the bases that keep their normal glyph in one list and those
// with a glyph of their own in the other. Bases are written in the order of records, which must
// therefore be ascending by baseCode, as the format wants sorted lists.
bool BuildCmapFormat14(std::span<const CMakeCmapIVS> records, uint32_t& glyphCounter, sfnt_cmap_Format14& format14)
{
    format14.format = 14;
    format14.records.clear();
    format14.numVarSelectorRecords = 0;
    format14.length = kFormat14HeaderSize;
    if (records.empty())
        return false;

    // Every selector used, ascending (the standardized selectors sort before the
    // ideographic ones).
    std::vector<uint32_t> selectors;
    for (const CMakeCmapIVS& r : records) {
        for (const MAKE_CMAP_IVSSelectorCID& s : r.selectors) {
            // A code outside the selector ranges is dropped here and so never gets a record.
            if (IsVariationSelector(s.variationSelector))
                selectors.push_back(s.variationSelector);
        }
    }
    std::sort(selectors.begin(), selectors.end());
    selectors.erase(std::unique(selectors.begin(), selectors.end()), selectors.end());

    size_t length = kFormat14HeaderSize;
    for (const uint32_t v : selectors) {
        sfnt_cmap_Format14_VarSelectorRecords out;
        out.varSelector = v;
        for (const CMakeCmapIVS& r : records) {
            if (r.defaultSelector == v)
                out.defaultUVS.push_back({r.baseCode, 0});
        }
        for (const CMakeCmapIVS& r : records) {
            // These bases are already in the default list, and a base must not stand in both lists
            // of one selector.
            if (r.defaultSelector == v)
                continue;
            for (const MAKE_CMAP_IVSSelectorCID& s : r.selectors) {
                if (s.variationSelector != v)
                    continue;
                uint16_t glyph = s.glyph;
                // Glyph 0 asks for a new number. The counter is raised first, so it must hold the
                // last number in use: from 100 the next variation gets 101.
                if (glyph == 0)
                    glyph = uint16_t(++glyphCounter);
                out.nonDefaultUVS.push_back({r.baseCode, glyph});
            }
        }
        // Consecutive bases become one range, walking back so a range absorbs the
        // ranges after it; no range reaches past 256 code points.
        auto& ranges = out.defaultUVS;
        // Bases 0x4E00 to 0x4E02 merge from the end: 0x4E02 into 0x4E01, then that range into
        // 0x4E00 with a count of 2. Since ranges fill from the end, 300 consecutive bases give one
        // range of 44 and then one of 256.
        for (size_t i = ranges.size(); i-- > 1;) {
            auto& prev = ranges[i - 1];
            const auto& next = ranges[i];
            if (next.startUnicodeValue == prev.startUnicodeValue + 1
                && uint32_t(prev.additionalCount) + next.additionalCount + 1 <= kMaxAdditionalCount) {
                prev.additionalCount = uint8_t(prev.additionalCount + next.additionalCount + 1);
                ranges.erase(ranges.begin() + ptrdiff_t(i));
            }
        }
        length += kFormat14RecordSize;
        // An empty list takes no bytes, not even its count.
        if (!out.defaultUVS.empty())
            length += kFormat14ListHeaderSize + kFormat14RangeSize * out.defaultUVS.size();
        if (!out.nonDefaultUVS.empty())
            length += kFormat14ListHeaderSize + kFormat14MappingSize * out.nonDefaultUVS.size();
        format14.records.push_back(std::move(out));
    }
    format14.numVarSelectorRecords = uint32_t(format14.records.size());
    format14.length = uint32_t(length);
    return true;
}

// Prepares the subtables first, then lets hasEncoding pick the records, and lays out only the
// subtables that a record uses. If format 4 cannot be built it returns at once with the status,
// leaving glyphCounter alone.
CmapBuild BuildCmap(std::span<const CmapCodeGroup> groups, std::span<const CMakeCmapIVS> ivs,
                    const std::function<bool(uint16_t, uint16_t)>& hasEncoding, uint32_t& glyphCounter)
{
    CmapBuild result;
    std::vector<MAKE_CMAP_DATA> segments;
    std::vector<uint16_t> words;
    result.status = BuildCmapFormat4Segments(groups, segments, words);
    if (result.status != CmapBuildStatus::Built)
        return result;

    sfnt_cmap& cmap = result.cmap;
    cmap.version = 0;
    cmap.format4 = MakeCmapFormat4(segments, words);
    // The groups are ascending, so the last one tells whether there is a code beyond the BMP.
    const bool wantFormat12 = !groups.empty() && groups.back().endCode > kLastBmpCode;
    if (wantFormat12)
        cmap.format12 = MakeCmapFormat12(groups);
    // Counts on a copy, because the new glyph numbers matter only if a format 14 record is really
    // written.
    uint32_t counter = glyphCounter;
    const bool wantFormat14 = BuildCmapFormat14(ivs, counter, cmap.format14);

    struct Wanted {
        uint16_t platformID;
        uint16_t encodingID;
        int format;
    };
    // Sorted by platform and then encoding, the order the table requires of its records; a new
    // entry has to keep to it.
    constexpr Wanted kRecords[] = {
        {kPlatformUnicode, 3, 4},
        {kPlatformUnicode, 4, 12},
        {kPlatformUnicode, kUnicodeEncodingVariationSequences, 14},
        {kPlatformWindows, kWindowsEncodingSymbol, 4},
        {kPlatformWindows, kWindowsEncodingUnicodeBmp, 4},
        {kPlatformWindows, kWindowsEncodingUnicodeFull, 12},
    };
    std::vector<int> formatOfRecord;
    for (const Wanted& w : kRecords) {
        if ((w.format == 12 && !wantFormat12) || (w.format == 14 && !wantFormat14))
            continue;
        // An empty hasEncoding picks no record, which leaves a table without subtables.
        if (!hasEncoding || !hasEncoding(w.platformID, w.encodingID))
            continue;
        cmap.encodingRecords.push_back({w.platformID, w.encodingID, 0});
        formatOfRecord.push_back(w.format);
        const int index = int(cmap.encodingRecords.size()) - 1;
        // When several records share a format, the index kept is that of the last one.
        switch (w.format) {
        case 4: cmap.hasFormat4 = true; cmap.format4Record = index; break;
        case 12: cmap.hasFormat12 = true; cmap.format12Record = index; break;
        default: cmap.hasFormat14 = true; cmap.format14Record = index; break;
        }
    }
    cmap.numTables = uint16_t(cmap.encodingRecords.size());

    // Subtables after the records, format 4 first; a subtable no record points at
    // takes no place. Every record of one format points at the same subtable.
    uint32_t offset = uint32_t(4 + 8 * cmap.encodingRecords.size());
    std::map<int, uint32_t> offsetOfFormat;
    for (const auto& [format, has, length] : {std::tuple{4, cmap.hasFormat4, uint32_t(cmap.format4.length)},
                                               std::tuple{12, cmap.hasFormat12, cmap.format12.length},
                                               std::tuple{14, cmap.hasFormat14, cmap.format14.length}}) {
        if (!has)
            continue;
        // With two records the header takes 4 + 8 * 2 = 20 bytes, so format 4 starts at 20 and the
        // next subtable at 20 plus its length.
        offsetOfFormat[format] = offset;
        offset += length;
    }
    // at() finds its entry because each record set the flag of its format above.
    for (size_t i = 0; i < cmap.encodingRecords.size(); ++i)
        cmap.encodingRecords[i].offset = offsetOfFormat.at(formatOfRecord[i]);
    if (cmap.hasFormat14)
        glyphCounter = counter;   // the variation glyphs numbered are in the font
    // Empties a subtable that was prepared but that no record uses.
    if (!cmap.hasFormat12)
        cmap.format12 = {};
    if (!cmap.hasFormat14)
        cmap.format14 = {};
    // After the last subtable, offset equals the size of the whole table.
    result.length = offset;
    result.supplementary = cmap.hasFormat12;
    return result;
}
