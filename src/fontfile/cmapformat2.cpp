#include "fontfile/cmapformat2.h"

#include <algorithm>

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
