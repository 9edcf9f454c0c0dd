/*
 * Tests codes in ascending order against the document's glyph lookup and appends the bytes of
 * those that map to a glyph. The Unicode branch hands each accepted code to PutUnicodeChar, which
 * applies the options and encodes through PutCodePoint and PutUnit. The other branch writes its
 * bytes directly and never reads withIVS.
 */
#include "document/charlisttext.h"

#include "document/chardata.h"
#include "document/kanveldoc.h"
#include "document/valuetypes.h"

namespace {

bool IsSurrogate(uint32_t code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

void PutUnit(std::vector<uint8_t>& out, uint32_t unit)
{
    out.push_back(uint8_t(unit & 0xFF));
    out.push_back(uint8_t(unit >> 8));
}

void PutCodePoint(std::vector<uint8_t>& out, uint32_t code)
{
    if (code < 0x10000) {
        PutUnit(out, code);
        return;
    }
    // U+20BB7 leaves v = 0x10BB7, so the units are 0xD842 and 0xDFB7, stored as 42 D8 B7 DF.
    const uint32_t v = code - 0x10000;
    PutUnit(out, 0xD800 + (v >> 10));
    PutUnit(out, 0xDC00 + (v & 0x3FF));
}

// The base, then its variation sequences that are not a default-UVS range's.
void PutUnicodeChar(std::vector<uint8_t>& out, const CKanvelDoc& doc, uint32_t code, const KvCharListOptions& options)
{
    // A base without an outline also drops its variation sequences, even those whose own glyph has
    // one.
    if (options.existGlyphOnly && !doc.HasOutlineForCode(code, 0, kCodeTypeUnicode, false))
        return;
    PutCodePoint(out, code);
    if (!options.withIVS)
        return;
    std::vector<CIVSVariationSelectorInfo> selectors;
    if (!doc.FindUnicodeIVS(code, selectors))
        return;
    for (const CIVSVariationSelectorInfo& s : selectors) {
        // Selectors past 0x10FFFF would push the high unit beyond 0xDBFF.
        if (s.m_bDefault || IsSurrogate(s.m_nVariationSelector) || s.m_nVariationSelector > 0x10FFFF)
            continue;
        if (options.existGlyphOnly && !doc.HasOutlineForCode(code, s.m_nVariationSelector, kCodeTypeUnicode, false))
            continue;
        // The base is repeated for each sequence: two kept selectors give base, base, s1, base,
        // s2.
        PutCodePoint(out, code);
        PutCodePoint(out, s.m_nVariationSelector);
    }
}

}   // namespace

std::vector<uint8_t> BuildCharListText(const CKanvelDoc& doc, const KvCharListOptions& options)
{
    std::vector<uint8_t> out;
    if (options.codeKind == kCodeTypeUnicode) {
        out = {0xFF, 0xFE};
        for (uint32_t code = 0x20; code <= 0xFFFF; ++code) {
            // A font may map surrogate code points; alone they are no text.
            if (!IsSurrogate(code) && doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false) != kNoGlyph)
                PutUnicodeChar(out, doc, code, options);
        }
        if (doc.m_cmap.hasFormat12) {
            doc.m_cmap.format12.ForEachMapping([&](uint32_t code, uint16_t) {
                // Format 12 groups can also cover codes below 0x10000, which the loop above has
                // already written.
                if (code >= 0x10000 && doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false) != kNoGlyph)
                    PutUnicodeChar(out, doc, code, options);
            });
        }
        return out;
    }
    for (uint32_t code = 0x20; code <= 0xFFFF; ++code) {
        if (doc.FindGlyphIndex(code, 0, kCodeTypeShiftJIS, false) == kNoGlyph)
            continue;
        if (options.existGlyphOnly && !doc.HasOutlineForCode(code, 0, kCodeTypeShiftJIS, false))
            continue;
        // 0x82A0 becomes 82 A0, while 0x41 stays the single byte 41.
        if (code > 0xFF)
            out.push_back(uint8_t(code >> 8));
        out.push_back(uint8_t(code & 0xFF));
    }
    return out;
}
