#pragma once
// The open font document as printing sees it (KvPrintFont): lookups, metrics, and
// the outline of each printed glyph as the user has it now, the edit window's
// unsaved outline included.

#include "editview/printlayout.h"

#include <vector>

class CKanvelDoc;

class KvDocPrintFont final : public KvPrintFont {
public:
    KvDocPrintFont(CKanvelDoc& doc, bool eudcMode) : m_doc(doc), m_eudc(eudcMode) {}

    int32_t FontKind() const override;
    bool IsEudcMode() const override { return m_eudc; }
    uint32_t GlyphCount() const override;
    bool HasPlane2Codes() const override;
    uint16_t FindGlyph(uint32_t code, int32_t codeType, bool vertical) const override;
    bool HasGlyphForCode(uint32_t code, int32_t codeType) const override;
    uint16_t AdvanceWidth(uint16_t glyph) const override;
    int32_t UnitsPerEm() const override;
    int32_t Ascent() const override;
    int32_t Descent() const override;
    // A glyph not read yet is read with the 512 codes from its code on; when the
    // font file cannot be opened for that, FileException says why.
    std::span<const CGlyphPoint> Outline(uint32_t code, uint16_t glyph, int32_t codeType, bool vertical) override;
    std::vector<uint32_t> VerticalFormCodes(int32_t codeType) const override;
    QString FaceName() const override;
    uint32_t CodeToUnicode(uint32_t code, int32_t codeType) const override;

private:
    CKanvelDoc& m_doc;
    bool m_eudc;
};
