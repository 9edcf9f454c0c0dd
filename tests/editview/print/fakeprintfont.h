#pragma once
// A scripted font for the print layout tests: codes of one code kind mapped to glyphs
// with or without points, vertical substitutes, and the font's kind and mode.

#include "editview/printlayout.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

class FakePrintFont final : public KvPrintFont {
public:
    int32_t kind = 0;
    bool eudc = false;
    uint32_t glyphCount = 10000;
    bool plane2 = false;
    int32_t upem = 1000, ascent = 880, descent = 120;
    uint16_t advance = 1000;
    std::map<uint32_t, uint16_t> glyphs;     // code (of the order's kind) -> glyph
    std::set<uint16_t> emptyGlyphs;          // glyphs without points
    std::map<uint32_t, uint16_t> vertical;   // code -> vertical substitute
    int outlineCalls = 0;
    bool unreadable = false;                 // Outline throws, as for a font file gone

    // Maps every code of [first, last] to a glyph with points.
    void MapRange(uint32_t first, uint32_t last)
    {
        for (uint32_t c = first; c <= last; ++c)
            glyphs[c] = uint16_t(1 + glyphs.size());
    }

    int32_t FontKind() const override { return kind; }
    bool IsEudcMode() const override { return eudc; }
    uint32_t GlyphCount() const override { return glyphCount; }
    bool HasPlane2Codes() const override { return plane2; }
    uint16_t FindGlyph(uint32_t code, int32_t, bool vert) const override
    {
        const auto& table = vert ? vertical : glyphs;
        const auto it = table.find(code);
        return it == table.end() ? kPrintNoGlyph : it->second;
    }
    bool HasGlyphForCode(uint32_t code, int32_t) const override { return glyphs.count(code) != 0; }
    uint16_t AdvanceWidth(uint16_t) const override { return advance; }
    int32_t UnitsPerEm() const override { return upem; }
    int32_t Ascent() const override { return ascent; }
    int32_t Descent() const override { return descent; }
    std::span<const CGlyphPoint> Outline(uint32_t, uint16_t glyph, int32_t, bool) override
    {
        ++outlineCalls;
        if (unreadable)
            throw std::runtime_error("font file unreadable");
        if (emptyGlyphs.count(glyph))
            return {};
        return m_square;
    }
    std::vector<uint32_t> VerticalFormCodes(int32_t) const override
    {
        std::vector<uint32_t> codes;
        for (const auto& [code, glyph] : vertical)
            codes.push_back(code);
        for (uint32_t extra : verticalListOnly)
            codes.push_back(extra);
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    QString FaceName() const override { return QStringLiteral("Fake Face"); }
    uint32_t CodeToUnicode(uint32_t code, int32_t) const override { return code; }

    std::vector<uint32_t> verticalListOnly;   // listed as vertical forms but without a substitute

private:
    std::vector<CGlyphPoint> m_square{
        CGlyphPoint(100, 0, 0x0101), CGlyphPoint(100, 700, 0x0001), CGlyphPoint(800, 700, 0x0001),
        CGlyphPoint(800, 0, 0x0201)};
};
