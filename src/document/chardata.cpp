#include "document/chardata.h"

CCharData::CCharData(int32_t code, int32_t variationSelector, int32_t codeType, int32_t vertical,
                     uint16_t glyphIndex, int16_t vertTop, int16_t vertBottom, int16_t advanceWidth)
    : m_nCode(code),
      m_nVariationSelector(variationSelector),
      m_nCodeType(codeType),
      m_bVertical(vertical),
      m_nGlyphIndex(glyphIndex),
      m_nVertTop(vertTop),
      m_nVertBottom(vertBottom),
      m_nVertCenter(0),
      m_nAdvanceWidth(advanceWidth)
{
    // The five flags that default on, the tool fields and the modified mark keep the
    // values of the default construction.
}

void CCharData::Store(ByteFile& file) const
{
    (void)file;   // nothing of its own: see the header
}

void CCharData::Load(ByteFile& file)
{
    (void)file;
}

CViewData::CViewData(const CViewData& other)
{
    *this = other;
}

CViewData& CViewData::operator=(const CViewData& other)
{
    if (this == &other)
        return *this;
    m_charData = other.m_charData;
    m_arrDragPoints = other.m_arrDragPoints;
    m_arrPreDragPoints = other.m_arrPreDragPoints;
    // The undo history, its position, the selection box with its valid flag and the
    // transform centre belong to the target's window and stay as they were.
    return *this;
}

size_t CCharData::OutlineDigest() const
{
    size_t digest = m_arrPoints.size();
    const auto mix = [&digest](size_t v) { digest = (digest ^ v) * 0x100000001B3ull; };
    mix(m_nGlyphIndex);
    mix(size_t(m_bModified != 0));
    for (const CGlyphPoint& p : m_arrPoints)
        mix(size_t(uint16_t(p.x)) | size_t(uint16_t(p.y)) << 16 | size_t(p.flags & ~kPointSelected) << 32);
    return digest;
}
