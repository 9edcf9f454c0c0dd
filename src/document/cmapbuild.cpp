// The document's cmap builder: the cmap of a font written from kept characters, and
// the cmap of a font the program built, made again from what it maps when it is saved.

#include "document/kanveldoc.h"
#include "platform/host.h"

#include <algorithm>
#include <map>

namespace {

// OS/2 ulUnicodeRange bit 57 (bit 25 of the second word): characters beyond the
// Basic Multilingual Plane are supported.
constexpr uint32_t kSupplementaryPlanesBit = 1u << 25;

void ShowCmapError(CmapBuildStatus status)
{
    CurrentHost().MessageBox(CmapBuildErrorMessage(status), KvHost::Buttons::Ok, KvHost::Icon::Error);
}

} // namespace

bool CKanvelDoc::BuildCmapFormat4Segments(std::span<const CmapCodeGroup> groups, std::vector<MAKE_CMAP_DATA>& segments,
                                          std::vector<uint16_t>& words)
{
    const CmapBuildStatus status = ::BuildCmapFormat4Segments(groups, segments, words);
    if (status == CmapBuildStatus::GroupCrossesBmp || status == CmapBuildStatus::Format4TooLarge)
        ShowCmapError(status);
    return status == CmapBuildStatus::Built;
}

bool CKanvelDoc::BuildCmapFormat14(std::span<const CMakeCmapIVS> ivsRecords)
{
    return ::BuildCmapFormat14(ivsRecords, m_nGlyphCounter, m_cmap.format14);
}

bool CKanvelDoc::BuildCmapData(const CKanvelDoc& source, std::span<const uint32_t> keptCodes,
                               std::span<const CMakeCmapIVS> ivsRecords)
{
    // Glyphs 0 and 1 are the source's first two; the kept codes follow in code order.
    std::vector<CmapCodeGlyph> mapping;
    mapping.reserve(keptCodes.size());
    uint32_t glyph = 2;
    for (const uint32_t code : keptCodes)
        mapping.push_back({code, uint16_t(glyph++)});
    uint32_t counter = uint32_t(keptCodes.size()) + 1;
    const std::vector<CmapCodeGroup> groups = GroupConsecutiveCodes(mapping);
    CmapBuild built = BuildCmap(
        groups, ivsRecords, [&source](uint16_t platformID, uint16_t encodingID) {
            return source.HasCmapEncoding(platformID, encodingID);
        },
        counter);
    if (built.status != CmapBuildStatus::Built) {
        ShowCmapError(built.status);
        return false;
    }
    m_cmap = std::move(built.cmap);
    CmapChanged();
    m_nGlyphCounter = counter;
    if (HasTable(kSlotCmap))
        m_tableDirectory[size_t(SlotIndex(kSlotCmap))].length = built.length;
    return true;
}

bool CKanvelDoc::RebuildCmapFromMappings()
{
    // Every character the font maps, each once, with the glyph the lookup gives.
    std::map<uint32_t, uint16_t> glyphOfCode;
    const auto keep = [&](uint32_t code, uint16_t g) {
        if (g != 0 && g != sfnt_cmap_Format4::kNoGlyph && g < m_maxp.numGlyphs)
            glyphOfCode.emplace(code, g);
    };
    if (m_cmap.hasFormat12)
        m_cmap.format12.ForEachMapping(keep);
    if (m_cmap.hasFormat4)
        m_cmap.format4.ForEachMapping(keep);
    std::vector<CmapCodeGlyph> mapping;
    mapping.reserve(glyphOfCode.size());
    for (const auto& [code, g] : glyphOfCode)
        mapping.push_back({code, g});

    // The variation sequences the document knows, by base character.
    std::vector<CMakeCmapIVS> ivs;
    for (const std::vector<CUnicodeIVS>* list : {&m_arrUnicodeIVS, &m_arrSingleIVS}) {
        for (const CUnicodeIVS& entry : *list) {
            CMakeCmapIVS record;
            record.baseCode = entry.m_nCodePoint;
            for (const CIVSVariationSelectorInfo& info : entry.m_arrSelectors) {
                if (info.m_bDefault && record.defaultSelector == 0)
                    record.defaultSelector = info.m_nVariationSelector;
                record.selectors.push_back({info.m_nVariationSelector, uint16_t(info.m_nGlyphIndex)});
            }
            ivs.push_back(std::move(record));
        }
    }
    std::sort(ivs.begin(), ivs.end(), [](const CMakeCmapIVS& a, const CMakeCmapIVS& b) { return a.baseCode < b.baseCode; });

    // Glyphs are kept: nothing is numbered anew.
    uint32_t counter = m_maxp.numGlyphs;
    CmapBuild built = BuildCmap(
        GroupConsecutiveCodes(mapping), ivs,
        [this](uint16_t platformID, uint16_t encodingID) { return HasCmapEncoding(platformID, encodingID); }, counter);
    if (built.status != CmapBuildStatus::Built) {
        ShowCmapError(built.status);
        return false;
    }
    m_cmap = std::move(built.cmap);
    CmapChanged();
    if (HasTable(kSlotCmap))
        m_tableDirectory[size_t(SlotIndex(kSlotCmap))].length = built.length;
    if (built.supplementary)
        m_os2.ulUnicodeRange2 |= kSupplementaryPlanesBit;
    else
        m_os2.ulUnicodeRange2 &= ~kSupplementaryPlanesBit;
    return true;
}
