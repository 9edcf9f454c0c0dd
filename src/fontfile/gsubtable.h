#pragma once
// GSUB: the common layout lists (scripts, language systems, features, lookups) as
// the program keeps them, and the vertical substitutions of the 'vert' feature.
// The same record serves the GPOS holder, which only the default builders fill.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <array>
#include <cstdint>
#include <vector>

struct LMT_ScriptRecord {
    std::array<uint8_t, 4> scriptTag{};
    uint16_t scriptOffset = 0;         // from the start of the ScriptList
};

struct LMT_LangSysRecord {
    std::array<uint8_t, 4> langSysTag{};
    uint16_t langSysOffset = 0;        // from the start of its Script table
};

struct LMT_Script {
    uint16_t defaultLangSysOffset = 0; // from the start of the Script table; 0 when there is none
    uint16_t langSysCount = 0;
    std::vector<LMT_LangSysRecord> langSysRecords;   // other language systems: tag and offset only
};

struct LMT_LangSys {
    uint16_t lookupOrderOffset = 0;
    uint16_t requiredFeatureIndex = 0xFFFF;
    uint16_t featureIndexCount = 0;
    std::vector<uint16_t> featureIndices;
};

struct LMT_FeatureRecord {
    std::array<uint8_t, 4> featureTag{};
    uint16_t featureOffset = 0;        // from the start of the FeatureList
};

class LMT_Feature {
public:
    LMT_Feature() = default;
    LMT_Feature(const LMT_Feature&) = default;
    LMT_Feature(LMT_Feature&&) = default;
    LMT_Feature& operator=(const LMT_Feature&) = default;
    LMT_Feature& operator=(LMT_Feature&&) = default;
    virtual ~LMT_Feature() = default;

    uint16_t featureParamsOffset = 0;
    uint16_t lookupIndexCount = 0;
    std::vector<uint16_t> lookupListIndices;
};

class LMT_Lookup {
public:
    LMT_Lookup() = default;
    LMT_Lookup(const LMT_Lookup&) = default;
    LMT_Lookup(LMT_Lookup&&) = default;
    LMT_Lookup& operator=(const LMT_Lookup&) = default;
    LMT_Lookup& operator=(LMT_Lookup&&) = default;
    virtual ~LMT_Lookup() = default;

    uint16_t lookupType = 0;           // 1: single substitution
    uint16_t lookupFlag = 0;
    uint16_t subTableCount = 0;
    std::vector<uint16_t> subTableOffsets;   // from the start of the Lookup table
};

// A glyph array of a coverage table or of a substitution's substitutes.
struct LMT_GlyphArray {
    std::vector<uint16_t> glyphs;
};

// A single substitution (format 2) with its coverage (format 1), as the default
// builders lay them out.
struct LMT_SingleSubstitution {
    uint16_t substFormat = 2;
    uint16_t coverageOffset = 0;       // from the start of the subtable
    LMT_GlyphArray substitutes;
    uint16_t coverageFormat = 1;
    LMT_GlyphArray coverage;
};

// One vertical substitution: a glyph and its vertical form.
struct CLMT_vert {
    uint16_t glyph = 0;
    uint16_t vertGlyph = 0;
};

struct LMT_LayoutTable {
    uint32_t version = 0;              // 0x00010000
    uint16_t scriptListOffset = 0;     // from the start of the table
    uint16_t featureListOffset = 0;
    uint16_t lookupListOffset = 0;

    uint16_t scriptCount = 0;
    std::vector<LMT_ScriptRecord> scriptRecords;
    std::vector<LMT_Script> scripts;            // one per script record
    std::vector<LMT_LangSys> defaultLangSys;    // one per script: its default language system

    uint16_t featureCount = 0;
    std::vector<LMT_FeatureRecord> featureRecords;
    std::vector<LMT_Feature> features;

    std::vector<uint16_t> lookupOffsets;        // from the start of the LookupList; size is lookupCount
    std::vector<LMT_Lookup> lookups;

    // Filled only by the default builders.
    std::array<LMT_SingleSubstitution, 2> singleSubstitutions;

    // The substitutions of the 'vert' feature, in coverage order.
    std::vector<CLMT_vert> vertPairs;

    // Reads the three lists and the vertical pairs of a GSUB table. Offsets and counts
    // that lead outside the table throw FontFormatError. A lookup index outside the
    // lookup list, or a 'vert' feature without lookups, throws
    // InvalidArgumentException (the open ends with a report).
    static LMT_LayoutTable Parse(BinaryReader gsub);

    // The vertical pairs of the 'vert' feature of the script 'kana' (else the first
    // script), found in the lists already read. Called by Parse.
    static std::vector<CLMT_vert> ReadVerticalPairs(const LMT_LayoutTable& lists, const BinaryReader& gsub);

    // Writing, for tables the default builders lay out. The list offsets inside the
    // lists (script, language-system, feature, lookup and subtable offsets) are
    // written as held: the builder computes them for exactly this layout.
    //
    // The whole GSUB: the header, the ScriptList, FeatureList and LookupList one after
    // another (their offsets in the header are where they land), then the two single
    // substitutions and their coverages. A coverage without glyphs is not written.
    void SerializeGsub(BinaryWriter& out) const;
    // The three lists, each starting at the writer's current end (the caller records
    // where): scriptCount, the script records, then for each script its Script table,
    // its language-system records and at once its default language system;
    // featureCount, the records, the features; lookupCount (the number of lookup
    // offsets held), the offsets, the lookups. Arrays holding fewer elements than
    // their counts raise InvalidArgumentException.
    void SerializeScriptList(BinaryWriter& out) const;
    void SerializeFeatureList(BinaryWriter& out) const;
    void SerializeLookupList(BinaryWriter& out) const;
};

// The one-script ('kana', with language system 'JAN '), one-feature ('vert'), one-
// lookup GSUB of the default builders, held as its fixed image: every field below in
// file order, the defaults being the image's fixed values (offsets from the start of
// the table for the lists, else from the start of the structure they belong to).
// The builder sets the two glyph arrays and coverageOffset (6 + 2n).
struct LMT_SimpleGsub {
    uint32_t version = 0x00010000;
    uint16_t scriptListOffset = 10;
    uint16_t featureListOffset = 36;
    uint16_t lookupListOffset = 50;
    uint16_t scriptCount = 1;          // one record: 'kana'
    uint16_t scriptOffset = 8;
    uint16_t defaultLangSysOffset = 10;
    uint16_t langSysCount = 1;         // one record: 'JAN ', sharing the default LangSys
    uint16_t langSysOffset = 10;
    uint16_t lookupOrderOffset = 0;
    uint16_t requiredFeatureIndex = 0xFFFF;
    uint16_t featureIndexCount = 1;
    uint16_t featureIndex = 0;
    uint16_t featureCount = 1;         // one record: 'vert'
    uint16_t featureOffset = 8;
    uint16_t featureParamsOffset = 0;
    uint16_t lookupIndexCount = 1;
    uint16_t lookupIndex = 0;
    uint16_t lookupCount = 1;
    uint16_t lookupOffset = 4;
    uint16_t lookupType = 1;           // single substitution
    uint16_t lookupFlag = 1;
    uint16_t subTableCount = 1;
    uint16_t subTableOffset = 8;
    uint16_t substFormat = 2;
    uint16_t coverageOffset = 6;       // 6 + 2n for n substitutes
    LMT_GlyphArray substitutes;        // the vertical glyphs
    uint16_t coverageFormat = 1;
    LMT_GlyphArray coverage;           // the base glyphs, ascending

    // Appends the image: 72 + 4n bytes for n pairs.
    void Serialize(BinaryWriter& out) const;
};
