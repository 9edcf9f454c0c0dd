#pragma once
// The cmap of a font the program builds: format-4 segments and format-12 groups from
// the characters the font keeps and their glyphs, the format-14 subtable from their
// variation sequences, and the encoding records the font should carry. The result
// fills the same fields the cmap reader fills, so the cmap writer writes it.

#include "fontfile/cmaptable.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A run of consecutive codes mapped to consecutive glyphs.
struct CmapCodeGroup {
    uint32_t startCode = 0;
    uint32_t endCode = 0;
    uint32_t startGlyph = 0;          // glyph of startCode; the next codes take the next glyphs

    friend bool operator==(const CmapCodeGroup&, const CmapCodeGroup&) = default;
};

// One character and its glyph.
struct CmapCodeGlyph {
    uint32_t code = 0;
    uint16_t glyph = 0;
};

// One format-4 segment as built; its idRangeOffset travels in the word list beside it.
struct MAKE_CMAP_DATA {
    uint16_t startCode = 0;
    uint16_t endCode = 0;
    uint16_t idDelta = 0;

    friend bool operator==(const MAKE_CMAP_DATA&, const MAKE_CMAP_DATA&) = default;
};

// One variation sequence of a base character: its selector and glyph (0: a glyph the
// builder numbers).
struct MAKE_CMAP_IVSSelectorCID {
    uint32_t variationSelector = 0;
    uint16_t glyph = 0;
};

// A base character with its variation sequences; defaultSelector names the sequence
// that shows the base character's own glyph (0 when none does).
class CMakeCmapIVS {
public:
    CMakeCmapIVS() = default;
    CMakeCmapIVS(const CMakeCmapIVS&) = default;
    CMakeCmapIVS(CMakeCmapIVS&&) = default;
    CMakeCmapIVS& operator=(const CMakeCmapIVS&) = default;
    CMakeCmapIVS& operator=(CMakeCmapIVS&&) = default;
    virtual ~CMakeCmapIVS() = default;

    uint32_t baseCode = 0;
    std::vector<MAKE_CMAP_IVSSelectorCID> selectors;
    uint32_t defaultSelector = 0;
};

enum class CmapBuildStatus {
    Built,
    NoCodes,            // nothing to map in the Basic Multilingual Plane
    GroupCrossesBmp,    // one run holds codes on both sides of U+FFFF
    Format4TooLarge,    // more segments than a 64 KB subtable holds
};

// The message shown when a cmap cannot be built.
[[nodiscard]] QString CmapBuildErrorMessage(CmapBuildStatus status);

// Maximal runs of consecutive codes on consecutive glyphs. mapping must be in
// ascending code order; each code once.
[[nodiscard]] std::vector<CmapCodeGroup> GroupConsecutiveCodes(std::span<const CmapCodeGlyph> mapping);

// Format-4 segments from groups in ascending code order. A group is one segment
// mapped by idDelta, unless the next group begins right after it (on glyphs that do
// not continue its own): then the groups form one segment whose glyphs are listed in
// glyphIdArray. Groups above U+FFFF are left to format 12; U+FFFF itself is never
// mapped. The closing 0xFFFF segment is appended. words receives segCount
// idRangeOffset values followed by the glyphIdArray. segments and words are
// untouched unless Built.
CmapBuildStatus BuildCmapFormat4Segments(std::span<const CmapCodeGroup> groups, std::vector<MAKE_CMAP_DATA>& segments,
                                         std::vector<uint16_t>& words);
// The format-4 subtable of those segments (search fields and length set).
[[nodiscard]] sfnt_cmap_Format4 MakeCmapFormat4(std::span<const MAKE_CMAP_DATA> segments,
                                                std::span<const uint16_t> words);
// The format-12 subtable of every group, those below U+10000 included.
[[nodiscard]] sfnt_cmap_Format12 MakeCmapFormat12(std::span<const CmapCodeGroup> groups);

// Whether a code point is a variation selector the format-14 subtable carries:
// VS1-VS16 (U+FE00-U+FE0F) and VS17-VS256 (U+E0100-U+E01EF).
[[nodiscard]] bool IsVariationSelector(uint32_t code);

// The format-14 subtable of the variation sequences (records in ascending base
// order): one selector record per selector used, ascending; sequences of a record's
// default selector become default ranges (runs of consecutive bases merged, at most
// 256 code points a range), the others mappings to their glyphs. A mapping whose glyph
// is 0 gets the next glyph id: ++glyphCounter. False (and no records) when there are
// no records.
bool BuildCmapFormat14(std::span<const CMakeCmapIVS> records, uint32_t& glyphCounter, sfnt_cmap_Format14& format14);

// A whole cmap. hasEncoding tells which (platform, encoding) records the font should
// carry; each is made only when asked for and its subtable exists:
//   (0,3) format 4, (0,4) format 12, (0,5) format 14, (3,0) format 4, (3,1) format 4,
//   (3,10) format 12.
// Format 4 is always built, format 12 when a code lies above U+FFFF, format 14 when
// there are variation sequences; a subtable no record points at is left out (its
// flag cleared). The subtables follow the records: format 4, then 12, then 14.
struct CmapBuild {
    CmapBuildStatus status = CmapBuildStatus::NoCodes;
    sfnt_cmap cmap;
    uint32_t length = 0;               // of the whole table
    bool supplementary = false;        // a code above U+FFFF is mapped (format 12 kept)
};
[[nodiscard]] CmapBuild BuildCmap(std::span<const CmapCodeGroup> groups, std::span<const CMakeCmapIVS> ivs,
                                  const std::function<bool(uint16_t platformID, uint16_t encodingID)>& hasEncoding,
                                  uint32_t& glyphCounter);
