#pragma once
// cmap format 14: Unicode variation sequences (a base character followed by a
// variation selector). For each selector, the default UVS ranges use the base
// character's own glyph and the non-default mappings name a glyph of their own.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

struct sfnt_cmap_Format14_UnicodeValueRange {
    uint32_t startUnicodeValue = 0;    // 24 bits in the file
    uint8_t additionalCount = 0;       // the range is start .. start + additionalCount
};

struct sfnt_cmap_Format14_UVSMapping {
    uint32_t unicodeValue = 0;         // 24 bits in the file
    uint16_t glyphID = 0;
};

class sfnt_cmap_Format14_VarSelectorRecords {
public:
    sfnt_cmap_Format14_VarSelectorRecords() = default;
    sfnt_cmap_Format14_VarSelectorRecords(const sfnt_cmap_Format14_VarSelectorRecords&) = default;
    sfnt_cmap_Format14_VarSelectorRecords(sfnt_cmap_Format14_VarSelectorRecords&&) = default;
    sfnt_cmap_Format14_VarSelectorRecords& operator=(const sfnt_cmap_Format14_VarSelectorRecords&) = default;
    sfnt_cmap_Format14_VarSelectorRecords& operator=(sfnt_cmap_Format14_VarSelectorRecords&&) = default;
    virtual ~sfnt_cmap_Format14_VarSelectorRecords() = default;

    uint32_t varSelector = 0;          // 24 bits in the file
    std::vector<sfnt_cmap_Format14_UnicodeValueRange> defaultUVS;
    std::vector<sfnt_cmap_Format14_UVSMapping> nonDefaultUVS;
};

// How the subtable maps one variation sequence.
struct sfnt_cmap_Format14_Match {
    enum Kind {
        None,          // the sequence is not in the subtable
        Default,       // a default UVS: the base character's own glyph
        NonDefault,    // a UVS mapping: glyphID
    } kind = None;
    uint16_t glyphID = 0;
};

struct sfnt_cmap_Format14 {
    uint16_t format = 14;
    uint32_t length = 0;
    uint32_t numVarSelectorRecords = 0;
    std::vector<sfnt_cmap_Format14_VarSelectorRecords> records;

    // subtable runs from the subtable's start to the end of cmap; the UVS offsets count
    // from the subtable's start. Throws FontFormatError when a record, an offset or a
    // count leads past the end of cmap.
    static sfnt_cmap_Format14 Parse(BinaryReader subtable);
    // Appends the subtable: the selector records, then for each record its default
    // ranges and its mappings, each list's offset counted from the subtable's start
    // (0 for an empty list). Length and numVarSelectorRecords are written for what
    // is held. A selector or code point above 24 bits raises
    // InvalidArgumentException.
    void Serialize(BinaryWriter& out) const;

    // The sequence base + selector through the first record of the selector: its
    // default ranges, then its mappings. Both lists are sorted by code point in a
    // sound font and are searched by halving; a damaged one at worst misses a
    // sequence.
    sfnt_cmap_Format14_Match Lookup(uint32_t base, uint32_t selector) const;

    // Calls visit(base, selector, match) for every sequence in record order: each
    // record's default ranges code by code (up to U+10FFFF), then its mappings.
    template <typename Visit>
    void ForEachSequence(Visit&& visit) const
    {
        constexpr uint32_t kLastUnicode = 0x10FFFF;
        for (const sfnt_cmap_Format14_VarSelectorRecords& r : records) {
            for (const sfnt_cmap_Format14_UnicodeValueRange& range : r.defaultUVS) {
                const uint32_t last = std::min(range.startUnicodeValue + range.additionalCount, kLastUnicode);
                for (uint32_t code = range.startUnicodeValue; code <= last; ++code)
                    visit(code, r.varSelector, sfnt_cmap_Format14_Match{sfnt_cmap_Format14_Match::Default, 0});
            }
            for (const sfnt_cmap_Format14_UVSMapping& m : r.nonDefaultUVS)
                visit(m.unicodeValue, r.varSelector, sfnt_cmap_Format14_Match{sfnt_cmap_Format14_Match::NonDefault, m.glyphID});
        }
    }
};
