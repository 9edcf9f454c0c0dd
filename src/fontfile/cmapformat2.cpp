#include "fontfile/cmapformat2.h"

#include <algorithm>

namespace {

// The subtable as 16-bit words: format, length, language, the 256 subHeaderKeys, then
// the subheaders of four words each (firstCode, entryCount, idDelta, idRangeOffset).
constexpr size_t kSubHeadersWord = 3 + 256;
constexpr size_t kSubHeaderWords = 4;
constexpr size_t kRangeOffsetField = 3;

} // namespace

sfnt_cmap_Format2 sfnt_cmap_Format2::Parse(BinaryReader in)
{
    const BinaryReader whole = in;
    sfnt_cmap_Format2 t;
    t.format = in.u16();
    t.length = in.u16();
    t.language = in.u16();
    uint16_t largestKey = 0;
    for (uint16_t& key : t.subHeaderKeys) {
        key = in.u16();
        largestKey = std::max(largestKey, key);
    }
    const size_t count = size_t(largestKey / 8) + 1;
    if (count > in.remaining() / 8)
        in.fail(QStringLiteral("%1 subheaders run past the end").arg(count));
    t.subHeaders.resize(count);
    for (sfnt_cmap_Format2_SubHeader& s : t.subHeaders) {
        s.firstCode = in.u16();
        s.entryCount = in.u16();
        s.idDelta = in.u16();
        s.idRangeOffset = in.u16();
    }
    BinaryReader again = whole;
    t.words = again.u16Array(std::min<size_t>(t.length, again.remaining()) / 2);
    return t;
}

void sfnt_cmap_Format2::Serialize(BinaryWriter& out) const
{
    // Words of the whole-subtable copy before the glyph-index values: format, length,
    // language, the 256 keys and four words per subheader.
    const size_t headerWords = kSubHeadersWord + kSubHeaderWords * subHeaders.size();
    const size_t valueWords = words.size() > headerWords ? words.size() - headerWords : 0;
    const size_t length = 2 * (headerWords + valueWords);
    if (length > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("cmap テーブル（フォーマット 2）が %1 バイトになり、65535 バイトを超えます。").arg(length));
    out.u16(format);
    out.u16(uint16_t(length));
    out.u16(language);
    for (uint16_t key : subHeaderKeys)
        out.u16(key);
    for (const sfnt_cmap_Format2_SubHeader& s : subHeaders) {
        out.u16(s.firstCode);
        out.u16(s.entryCount);
        out.u16(s.idDelta);
        out.u16(s.idRangeOffset);
    }
    for (size_t i = headerWords; i < words.size(); ++i)
        out.u16(words[i]);
}

uint16_t sfnt_cmap_Format2::Lookup(uint32_t c) const
{
    if (c > 0xFFFF)
        return kNoGlyph;
    const uint32_t high = c >> 8;
    const uint32_t low = c & 0xFF;
    const size_t k = subHeaderKeys[high] / 8;
    // Subheader 0 serves the one-byte codes only.
    if (k == 0 && high != 0)
        return kNoGlyph;
    if (k >= subHeaders.size())
        return kNoGlyph;
    const sfnt_cmap_Format2_SubHeader& sh = subHeaders[k];
    if (low < sh.firstCode || low >= uint32_t(sh.firstCode) + sh.entryCount)
        return kNoGlyph;
    // idRangeOffset counts bytes from its own field to the run's first glyph id.
    const size_t word = kSubHeadersWord + kSubHeaderWords * k + kRangeOffsetField + sh.idRangeOffset / 2
                        + (low - sh.firstCode);
    if (word >= words.size())
        return kNoGlyph;
    const uint16_t g = words[word];
    return g == 0 ? kNoGlyph : uint16_t(g + sh.idDelta);
}
