// The glyph store (one record per glyph index, filled lazily from the font file and
// by commits from the edit windows), the getters of the active edit window's
// character, the numeric point table refresh and the data range.

#include "platform/checkedarray.h"
#include "document/documentframe.h"
#include "document/kanveldoc.h"
#include "platform/settingsstore.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Filling the store

void CKanvelDoc::LoadGlyphRange(KvFontFileImage& file, int32_t codeType, uint32_t firstCode, uint32_t count,
                                bool vertical)
{
    if (!file.IsOpen() && !file.TryOpen(m_strPathName))
        return;
    const BinaryReader reader = file.Reader();

    // The range includes first + count; it never runs past the font's last code
    // (Unicode) or the 16-bit codes of the other kinds.
    const uint64_t limit = codeType == kCodeTypeUnicode ? uint64_t(std::max<int32_t>(m_nLastCode, 0)) : 0xFFFF;
    const uint64_t last = std::min<uint64_t>(uint64_t(firstCode) + count, limit);

    std::vector<CIVSVariationSelectorInfo> selectors;
    for (uint64_t c = firstCode; c <= last; ++c) {
        const uint32_t code = uint32_t(c);
        const uint16_t glyph = FindGlyphIndex(code, 0, codeType, vertical);
        if (glyph == kNoGlyph)
            continue;
        CCharTblData& record = At(m_arrCharTbl, glyph);
        if (!record.m_bLoaded) {
            // A glyph without an outline is loaded as it is: empty.
            if (HasSavedOutlineForCode(code, 0, codeType, vertical))
                ReadGlyph(record.m_arrPoints, code, 0, codeType, vertical, reader, GetGlyphOffset(glyph));
            record.m_bLoaded = 1;
        }
        const uint32_t unicode = CodeToUnicode(code, codeType, m_nFontKind);
        if (unicode != 0 && FindUnicodeIVS(unicode, selectors)) {
            for (const CIVSVariationSelectorInfo& info : selectors)
                LoadVariantGlyph(file, unicode, info.m_nVariationSelector);
        }
    }
}

void CKanvelDoc::LoadVariantGlyph(KvFontFileImage& file, uint32_t baseCode, uint32_t variationSelector)
{
    if (!file.IsOpen() && !file.TryOpen(m_strPathName))
        return;
    const uint16_t glyph = FindIVSGlyphIndex(baseCode, variationSelector);
    if (glyph == kNoGlyph)
        return;
    CCharTblData& record = At(m_arrCharTbl, glyph);
    if (record.m_bLoaded)
        return;
    if (HasSavedOutlineForCode(baseCode, variationSelector, kCodeTypeUnicode, false))
        ReadGlyph(record.m_arrPoints, baseCode, variationSelector, kCodeTypeUnicode, false, file.Reader(),
                  GetGlyphOffset(glyph));
    record.m_bLoaded = 1;
}

void CKanvelDoc::CommitViewGlyph(int32_t viewIndex)
{
    if (viewIndex == kNoViewIndex) {
        KvDocumentFrame& frame = CurrentDocumentFrame();
        viewIndex = frame.ActiveViewIndex(*this);
        if (viewIndex < 0)
            viewIndex = frame.FindOutlineViewIndex(*this);
        if (viewIndex < 0)
            return;
    }
    const CCharData& chr = At(m_arrViewData, viewIndex).m_charData;
    if (!chr.m_bModified)
        return;
    CCharTblData& record = At(m_arrCharTbl, chr.m_nGlyphIndex);
    record.m_arrPoints = chr.m_arrPoints;
    record.m_bModified = 1;
    record.m_bLoaded = 1;
    // The view keeps its own modified mark until the font is saved.
}

void CKanvelDoc::SetGlyphOwnerView(int32_t viewIndex)
{
    const uint16_t glyph = At(m_arrViewData, viewIndex).m_charData.m_nGlyphIndex;
    if (glyph == kNoGlyph)
        return;
    At(m_arrCharTbl, glyph).m_nOwnerView = viewIndex;
}

// ---------------------------------------------------------------------------
// The active edit window's character

namespace {

const CCharData& ActiveCharData(const CKanvelDoc& doc)
{
    return At(doc.m_arrViewData, CurrentDocumentFrame().ActiveViewIndex(doc)).m_charData;
}

} // namespace

int32_t CKanvelDoc::GetActiveCodeType() const
{
    return ActiveCharData(*this).m_nCodeType;
}

int32_t CKanvelDoc::GetActiveCode() const
{
    return ActiveCharData(*this).m_nCode;
}

int32_t CKanvelDoc::GetActiveVariationSelector() const
{
    return ActiveCharData(*this).m_nVariationSelector;
}

bool CKanvelDoc::IsActiveViewVertical() const
{
    return ActiveCharData(*this).m_bVertical != 0;
}

void RefreshActiveGridView()
{
    CurrentDocumentFrame().RefreshGridView(false);
}

void CKanvelDoc::CommitAndRefreshGridView()
{
    CurrentDocumentFrame().RefreshGridView(true);
}

// ---------------------------------------------------------------------------
// Data range

void CKanvelDoc::LoadPointLimits()
{
    const int32_t em = m_head.unitsPerEm;
    m_nPointLimitXMin = -em;
    m_nPointLimitXMax = 4 * em;
    m_nPointLimitYMin = -em;
    m_nPointLimitYMax = 2 * em;
    QString text;
    std::array<int32_t, 4> limits{};
    if (RegReadString(QStringLiteral("Settings"), QStringLiteral("PointLimit%1").arg(em), text)
        && ParseFourIntegers(text, limits)) {
        m_nPointLimitXMin = limits[0];
        m_nPointLimitXMax = limits[1];
        m_nPointLimitYMin = limits[2];
        m_nPointLimitYMax = limits[3];
    }
}
