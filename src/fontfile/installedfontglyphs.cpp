/*
 * Turns a character into a 16-bit glyph index: the face's cmap lookup comes first, then, for a
 * vertical request without a selector, the map built from the GSUB 'vert' pairs. The comparison of
 * two fonts rests on the same lookup.
 */
#include "fontfile/installedfontglyphs.h"

#include "fontfile/gsubtable.h"
#include "platform/binaryreader.h"
#include "platform/exceptions.h"

namespace {

constexpr uint32_t kNoGlyph16 = 0xFFFF;

KvFontFace::GlyphMap ReadVerticalForms(const std::vector<uint8_t>& gsub)
{
    KvFontFace::GlyphMap forms;
    try {
        const LMT_LayoutTable table = LMT_LayoutTable::Parse(BinaryReader(gsub, QStringLiteral("GSUB")));
        for (const CLMT_vert& pair : table.vertPairs)
            forms.try_emplace(pair.glyph, pair.vertGlyph);   // the first pair of a glyph decides
    } catch (const KvException&) {
        forms.clear();   // a damaged GSUB gives no vertical forms
    }
    return forms;
}

} // namespace

uint32_t VerticalGlyph(const KvFontFace& face, uint32_t glyph)
{
    // The face keeps the map ReadVerticalForms builds, so GSUB is not parsed anew for each glyph.
    const KvFontFace::GlyphMap& forms = face.VerticalForms(ReadVerticalForms);
    const auto it = forms.find(glyph);
    return it == forms.end() ? glyph : it->second;
}

uint16_t GetGlyphIndexDirectWrite(const KvFontFace* face, uint32_t codePoint, uint32_t variationSelector, bool vertical)
{
    if (!face)
        return uint16_t(kNoGlyph16);
    uint32_t glyph = face->GlyphOfChar(codePoint, variationSelector);
    // Tested before the vertical step, so a missing glyph is never looked up among the vertical
    // forms.
    if (glyph == 0 || glyph >= kNoGlyph16)
        return uint16_t(kNoGlyph16);
    if (variationSelector == 0 && vertical)
        glyph = VerticalGlyph(*face, glyph);
    return glyph >= kNoGlyph16 ? uint16_t(kNoGlyph16) : uint16_t(glyph);
}

bool FontsMapCharDifferently(const KvFontFace& font1, const KvFontFace& font2, char16_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return false;
    const uint16_t g1 = GetGlyphIndexDirectWrite(&font1, unit, 0);
    const uint16_t g2 = GetGlyphIndexDirectWrite(&font2, unit, 0);
    // A glyph missing from either font gives false: 5 against 0xFFFF is no difference, 5 against 7
    // is.
    return g1 != kNoGlyph16 && g2 != kNoGlyph16 && g1 != g2;
}
