/*
 * Answers the print layout's questions from the open document, mostly by passing them on with the
 * document's own font kind and tables. Outlines take more work: they come from a modified edit
 * window first, then from the loaded glyph table, and last from the font file, which fills the
 * table for the glyphs that follow.
 */
#include "editview/docprintfont.h"

#include "document/kanveldoc.h"

int32_t KvDocPrintFont::FontKind() const
{
    return m_doc.m_nFontKind;
}

uint32_t KvDocPrintFont::GlyphCount() const
{
    return m_doc.m_maxp.numGlyphs;
}

bool KvDocPrintFont::HasPlane2Codes() const
{
    // Plane 2 codes lie above 0xFFFF, so they are looked for in the format 12 groups alone.
    if (!m_doc.m_cmap.hasFormat12)
        return false;
    for (const sfnt_cmap_Format12_Group& g : m_doc.m_cmap.format12.groups) {
        if (g.startCharCode >= 0x20000 && g.startCharCode <= 0x2FFFF)
            return true;
    }
    return false;
}

uint16_t KvDocPrintFont::FindGlyph(uint32_t code, int32_t codeType, bool vertical) const
{
    return m_doc.FindGlyphIndex(code, 0, codeType, vertical);
}

bool KvDocPrintFont::HasGlyphForCode(uint32_t code, int32_t codeType) const
{
    return m_doc.HasGlyphForCode(code, 0, codeType, -1);
}

uint16_t KvDocPrintFont::AdvanceWidth(uint16_t glyph) const
{
    if (glyph == kPrintNoGlyph) {
        // No glyph: the last long metric, which every glyph past the long metrics shares.
        const uint16_t longMetrics = m_doc.m_hhea.numberOfHMetrics;
        // With 3 long metrics this reads glyph 2; with none it returns 0, as the subtraction would
        // wrap to 65535.
        return longMetrics == 0 ? 0 : m_doc.GetAdvanceWidth(uint16_t(longMetrics - 1));
    }
    return m_doc.GetAdvanceWidth(glyph);
}

int32_t KvDocPrintFont::UnitsPerEm() const
{
    return m_doc.m_head.unitsPerEm;
}

int32_t KvDocPrintFont::Ascent() const
{
    return m_doc.m_nAscent;
}

int32_t KvDocPrintFont::Descent() const
{
    return m_doc.m_nDescent;
}

// The span returned points into the document's or the view's own storage and copies nothing: use
// it before those points change or are reloaded.
std::span<const CGlyphPoint> KvDocPrintFont::Outline(uint32_t code, uint16_t glyph, int32_t codeType, bool vertical)
{
    if (glyph >= m_doc.m_arrCharTbl.size())
        return {};
    {
        const CCharTblData& entry = m_doc.m_arrCharTbl[glyph];
        // A glyph shown in an edit window prints as the window has it now.
        const int32_t owner = entry.m_nOwnerView;
        // A negative owner means no view; the size check keeps a stale index from reading past the
        // array.
        if (owner >= 0 && size_t(owner) < m_doc.m_arrViewData.size()) {
            const CCharData& view = m_doc.m_arrViewData[size_t(owner)].m_charData;
            // The view may have moved on to another glyph, and an unmodified one adds nothing to
            // the table's outline.
            if (view.m_nGlyphIndex == glyph && view.m_bModified)
                return view.m_arrPoints;
        }
        if (entry.m_bLoaded)
            return entry.m_arrPoints.Span();
    }
    // The file is left open here, so later glyphs skip this step.
    if (!m_doc.m_fontFile.IsOpen())
        m_doc.m_fontFile.Open(m_doc.GetPathName());   // throws FileException when unreadable
    m_doc.LoadGlyphRange(m_doc.m_fontFile, codeType, code, 512, vertical);
    // The entry is looked up afresh, since loading may have changed the table.
    return m_doc.m_arrCharTbl[glyph].m_arrPoints.Span();
}

std::vector<uint32_t> KvDocPrintFont::VerticalFormCodes(int32_t codeType) const
{
    // Codes are collected as 16-bit words and widened on return; a code type other than the two
    // JIS ones gets the Unicode list.
    CWordArray codes;
    switch (codeType) {
    case kCodeTypeShiftJIS: m_doc.GetVerticalFormCodesShiftJIS(codes); break;
    case kCodeTypeJIS: m_doc.GetVerticalFormCodesJIS(codes); break;
    default: m_doc.GetVerticalFormCodesUnicode(codes); break;
    }
    return std::vector<uint32_t>(codes.begin(), codes.end());
}

QString KvDocPrintFont::FaceName() const
{
    return m_doc.FaceName();
}

uint32_t KvDocPrintFont::CodeToUnicode(uint32_t code, int32_t codeType) const
{
    return m_doc.CodeToUnicode(code, codeType, m_doc.m_nFontKind);
}
