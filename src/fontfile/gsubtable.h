#pragma once
// GSUB: the common layout lists (scripts, language systems, features, lookups) as
// the program keeps them, and the vertical substitutions of the 'vert' feature.
// The same record serves the GPOS holder, which only the default builders fill.

#include "platform/binaryreader.h"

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
};
