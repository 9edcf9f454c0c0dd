#pragma once
// cmap format 4: segment mapping of the Basic Multilingual Plane.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct sfnt_cmap_Format4 {
    uint16_t format = 4;
    uint16_t length = 0;
    uint16_t language = 0;
    uint16_t segCountX2 = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
    uint16_t reservedPad = 0;
    std::vector<uint16_t> endCode;     // segCount each
    std::vector<uint16_t> startCode;
    std::vector<uint16_t> idDelta;     // added modulo 65536
    // idRangeOffset (segCount words) immediately followed by glyphIdArray, so that an
    // idRangeOffset resolves against this one buffer as the format prescribes: the
    // glyph id of code c in segment i is word i + idRangeOffset[i] / 2 + (c - startCode[i]).
    std::vector<uint16_t> idRangeOffsetAndGlyphIdArray;

    static constexpr uint16_t kNoGlyph = 0xFFFF;

    size_t SegCount() const { return segCountX2 / 2; }
    // The number of segments whose four arrays all exist (a table filled by hand may
    // be short); the lookups never look past them.
    size_t UsableSegments() const;
    // Whether an end code of 0xFFFF comes before a segment whose end code is not
    // 0xFFFF: the segments after the first 0xFFFF are then unsorted leftovers, which
    // a search by halving would stray into.
    bool HasInnerEndCode() const;

    // The glyph of code: the segment found by halving over the end codes (one by one
    // up to the first 0xFFFF end code when innerEndCode is set, see HasInnerEndCode)
    // maps it by idDelta or through glyphIdArray. kNoGlyph for a code above 0xFFFF
    // (never its low 16 bits), one in no segment or in the closing 0xFFFF segment, a
    // glyph id of 0, and a glyph id position outside the array (a damaged
    // idRangeOffset).
    uint16_t Lookup(uint32_t code, bool innerEndCode = false) const;
    // The glyph of code c in usable segment i, which holds it, by the rules of Lookup.
    uint16_t SegmentGlyph(size_t i, uint32_t c) const;

    // Calls visit(code, glyph) for every code of every usable segment, in segment
    // order, except 0xFFFF, which is never mapped: the codes below 0xFFFF of a segment
    // ending there, the segments after an early 0xFFFF end code and a code held by two
    // overlapping segments (once for each) are visited as well, although the lookup
    // gives none of them, so that every glyph the subtable names gets a code. glyph is
    // kNoGlyph where SegmentGlyph gives none. The work is the sum of the segments'
    // lengths: at most 65535 codes for each of the segments a 64 KB subtable can hold.
    template <typename Visit>
    void ForEachMapping(Visit&& visit) const
    {
        const size_t count = UsableSegments();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t end = std::min<uint32_t>(endCode[i], 0xFFFE);
            for (uint32_t c = startCode[i]; c <= end; ++c)
                visit(c, SegmentGlyph(i, c));
        }
    }

    // subtable runs from the subtable's start to the end of cmap. distanceToNext is the
    // distance in bytes to the next subtable (or to the end of cmap), taken as 16 bits:
    // the glyph ids are read up to whichever of the length field and that distance
    // reaches further, and never past the end of cmap, so a length field that
    // undercounts still gives the glyph ids before the next subtable. Throws
    // FontFormatError when the segment arrays do not fit.
    static sfnt_cmap_Format4 Parse(BinaryReader subtable, uint16_t distanceToNext);

    // Appends the subtable with every held word of idRangeOffset and glyphIdArray.
    // The length written counts those bytes (so a subtable whose length field
    // undercounted its glyph ids is written with the length it needs); search
    // fields, language and pad are written as held. Segment arrays shorter than
    // segCount, or a subtable past 65535 bytes, raise InvalidArgumentException.
    void Serialize(BinaryWriter& out) const;
};
