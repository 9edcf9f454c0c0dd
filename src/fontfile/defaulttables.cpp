// The default tables of fonts the program builds: fixed hinting tables (the glyph
// programs it generates call functions 0 to 19 of this font program and read the
// control values 1 to 127 this prep sets), gasp, post, and the GSUB that carries the
// vertical substitutions.

#include "fontfile/defaulttables.h"

#include "fontfile/instructionopcodes.h"

#include "platform/exceptions.h"

namespace {

// Function 16 aligns one point; the functions that follow call it in a loop.
constexpr uint8_t kAlignFunction = 16;
// Scan control: dropout control on at every size (0x01FF), scan type 1 (with stubs).
constexpr uint16_t kScanControl = 0x01FF;
constexpr uint8_t kScanType = 1;
// cvt entries 129 .. 255 hold 1 .. 127 font units; prep copies their scaled values
// into entries 1 .. 127, which the glyph programs read.
constexpr int kCvtSourceBase = 128;
constexpr int kCvtCopiedCount = 127;

// gasp: grid-fit only up to 8 pixels per em, grid-fit and grey-scale above.
constexpr uint16_t kGaspSmallMaxPpem = 8;
constexpr uint16_t kGaspGridFit = 0x0001;
constexpr uint16_t kGaspGreyScale = 0x0002;

constexpr uint32_t kPostVersion3 = 0x00030000;   // no glyph names
constexpr int16_t kPostUnderlinePosition = -96;  // font units of a 1024 em
constexpr int16_t kPostUnderlineThickness = 48;

constexpr uint32_t kGsubVersion = 0x00010000;

std::array<uint8_t, 4> Tag(const char (&text)[5])
{
    return {uint8_t(text[0]), uint8_t(text[1]), uint8_t(text[2]), uint8_t(text[3])};
}

// n vertical pairs must keep the largest 16-bit offset of the layout, a coverage
// offset of fixedBytes + bytesPerPair × n, below 65536.
void CheckPairCount(size_t n, size_t bytesPerPair, size_t fixedBytes)
{
    if (n > (0xFFFFu - fixedBytes) / bytesPerPair)
        throw InvalidArgumentException(QStringLiteral("縦書き用の置き換えが %1 組あり、GSUB テーブルの 16 ビットのオフセットに収まりません。").arg(n));
}

} // namespace

std::vector<int16_t> DefaultCvtValues()
{
    std::vector<int16_t> values(kDefaultCvtCount, 0);
    for (int k = kCvtSourceBase + 1; k < kDefaultCvtCount; ++k)
        values[size_t(k)] = int16_t(k - kCvtSourceBase);
    return values;
}

std::vector<uint8_t> DefaultFpgmBytes()
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kDefaultFpgmLength);
    const auto begin = [&bytes](uint8_t function) {
        bytes.insert(bytes.end(), {kPUSHB0, function, kFDEF});
    };
    const auto loopAlign = [&bytes] { bytes.insert(bytes.end(), {kPUSHB0, kAlignFunction, kLOOPCALL}); };
    // Functions 0 to 15, n = 4a + b: round the first point, align a points to it, link
    // the next point at a cvt distance, align b points to that one.
    for (uint8_t a = 0; a < 4; ++a) {
        for (uint8_t b = 0; b < 4; ++b) {
            begin(uint8_t(4 * a + b));
            bytes.push_back(kMDAP);
            bytes.insert(bytes.end(), a, kALIGNRP);
            bytes.push_back(kMIRP);
            bytes.insert(bytes.end(), b, kALIGNRP);
            bytes.push_back(kENDF);
        }
    }
    // 16: align one point (called by LOOPCALL with a count from the glyph program).
    begin(16);
    bytes.insert(bytes.end(), {kALIGNRP, kENDF});
    // 17 to 19: the same with counted runs of aligned points before and/or after the link.
    begin(17);
    bytes.push_back(kMDAP);
    loopAlign();
    bytes.insert(bytes.end(), {kMIRP, kENDF});
    begin(18);
    bytes.insert(bytes.end(), {kMDAP, kMIRP});
    loopAlign();
    bytes.push_back(kENDF);
    begin(19);
    bytes.push_back(kMDAP);
    loopAlign();
    bytes.push_back(kMIRP);
    loopAlign();
    bytes.push_back(kENDF);
    return bytes;
}

std::vector<uint8_t> DefaultPrepBytes()
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kDefaultPrepLength);
    bytes.insert(bytes.end(), {kPUSHW0, uint8_t(kScanControl >> 8), uint8_t(kScanControl & 0xFF), kSCANCTRL});
    bytes.insert(bytes.end(), {kPUSHB0, kScanType, kSCANTYPE});
    for (int k = 1; k <= kCvtCopiedCount; ++k)
        bytes.insert(bytes.end(), {kPUSHB1, uint8_t(k), uint8_t(k + kCvtSourceBase), kRCVT, kWCVTP});
    return bytes;
}

// ---------------------------------------------------------------------------
// Tables of a new font

sfnt_gasp DefaultGasp()
{
    sfnt_gasp gasp;
    gasp.version = 0;
    gasp.numRanges = 2;
    gasp.ranges = {{kGaspSmallMaxPpem, kGaspGreyScale}, {0xFFFF, uint16_t(kGaspGridFit | kGaspGreyScale)}};
    return gasp;
}

sfnt_post DefaultPost()
{
    sfnt_post post;
    post.version = kPostVersion3;
    post.underlinePosition = kPostUnderlinePosition;
    post.underlineThickness = kPostUnderlineThickness;
    return post;
}

LMT_SimpleGsub DefaultGsubVert(std::span<const CLMT_vert> pairs)
{
    const size_t n = pairs.size();
    CheckPairCount(n, 2, 6);   // coverageOffset 6 + 2n
    LMT_SimpleGsub g;
    g.coverageOffset = uint16_t(6 + 2 * n);
    for (const CLMT_vert& p : pairs) {
        g.substitutes.glyphs.push_back(p.vertGlyph);
        g.coverage.glyphs.push_back(p.glyph);
    }
    return g;
}

LMT_LayoutTable DefaultGsubVertAalt(std::span<const CLMT_vert> pairs)
{
    const size_t n = pairs.size();
    CheckPairCount(n, 4, 12);   // lookup 0's coverageOffset 12 + 4n
    // Where the writer puts the three lists one after another.
    constexpr uint16_t kScriptListOffset = 10;
    constexpr uint16_t kFeatureListOffset = 112;
    constexpr uint16_t kLookupListOffset = 234;
    // Per script: its record (6 bytes) and then, after all records, its Script (4)
    // followed by its default LangSys with two feature indices (10).
    constexpr uint16_t kScriptCount = 5;
    constexpr uint16_t kScriptAndLangSysSize = 14;
    constexpr uint16_t kFirstScriptOffset = 2 + 6 * kScriptCount;
    constexpr uint16_t kFeatureCount = 10;
    constexpr uint16_t kFeatureSize = 6;
    constexpr uint16_t kFirstFeatureOffset = 2 + 6 * kFeatureCount;

    LMT_LayoutTable g;
    g.version = kGsubVersion;
    g.scriptListOffset = kScriptListOffset;
    g.featureListOffset = kFeatureListOffset;
    g.lookupListOffset = kLookupListOffset;

    const std::array<std::array<uint8_t, 4>, kScriptCount> scripts = {Tag("cyrl"), Tag("grek"), Tag("hani"),
                                                                       Tag("kana"), Tag("latn")};
    g.scriptCount = kScriptCount;
    for (uint16_t k = 0; k < kScriptCount; ++k) {
        g.scriptRecords.push_back({scripts[k], uint16_t(kFirstScriptOffset + k * kScriptAndLangSysSize)});
        LMT_Script script;
        script.defaultLangSysOffset = 4;   // right behind the Script table
        script.langSysCount = 0;
        g.scripts.push_back(script);
        LMT_LangSys langSys;
        langSys.lookupOrderOffset = 0;
        langSys.requiredFeatureIndex = 0xFFFF;
        langSys.featureIndexCount = 2;
        langSys.featureIndices = {k, uint16_t(k + kScriptCount)};   // its 'aalt', its 'vert'
        g.defaultLangSys.push_back(langSys);
    }

    g.featureCount = kFeatureCount;
    for (uint16_t i = 0; i < kFeatureCount; ++i) {
        const bool aalt = i < kScriptCount;
        g.featureRecords.push_back({aalt ? Tag("aalt") : Tag("vert"), uint16_t(kFirstFeatureOffset + i * kFeatureSize)});
        LMT_Feature feature;
        feature.featureParamsOffset = 0;
        feature.lookupIndexCount = 1;
        feature.lookupListIndices = {uint16_t(aalt ? 0 : 1)};
        g.features.push_back(feature);
    }

    // LookupList: count and two offsets (6 bytes), lookup 0 at 6 and lookup 1 at 14
    // (8 bytes each), subtable 0 at 22, subtable 1 at 28 + 2n, then the coverages.
    g.lookupOffsets = {6, 14};
    LMT_Lookup lookup0;
    lookup0.lookupType = 1;
    lookup0.lookupFlag = 0;
    lookup0.subTableCount = 1;
    lookup0.subTableOffsets = {16};
    LMT_Lookup lookup1 = lookup0;
    lookup1.subTableOffsets = {uint16_t(14 + 2 * n)};
    g.lookups = {lookup0, lookup1};

    for (size_t s = 0; s < 2; ++s) {
        LMT_SingleSubstitution& sub = g.singleSubstitutions[s];
        sub.substFormat = 2;
        sub.coverageOffset = uint16_t((s == 0 ? 12 : 10) + 4 * n);
        sub.coverageFormat = 1;
        for (const CLMT_vert& p : pairs) {
            sub.substitutes.glyphs.push_back(p.vertGlyph);
            sub.coverage.glyphs.push_back(p.glyph);
        }
    }
    g.vertPairs.assign(pairs.begin(), pairs.end());
    return g;
}
