/*
 * Copies the wholly selected contours of an outline in one forward pass, then fills in the
 * header's point count, known only once the pass is over.
 */
#include "document/outlineblock.h"

#include <algorithm>
#include <climits>

namespace {

void PutBlock16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

} // namespace

QByteArray EncodeOutlineBlock(int16_t ascent, int16_t descent, uint16_t unitsPerEm,
                              const std::vector<CGlyphPoint>& points)
{
    QByteArray out;
    out.reserve(kOutlineHeaderBytes + kOutlineRecordBytes * int(points.size()));
    PutBlock16(out, uint16_t(ascent));
    PutBlock16(out, uint16_t(descent));
    PutBlock16(out, unitsPerEm);
    PutBlock16(out, 0);
    PutBlock16(out, 0);
    PutBlock16(out, 0);   // the count, patched below
    int n = 0;
    for (size_t s = 0; s < points.size();) {
        size_t e = s;
        while (e + 1 < points.size() && !points[e].IsContourEnd())
            ++e;
        const bool whole = std::all_of(points.begin() + ptrdiff_t(s), points.begin() + ptrdiff_t(e) + 1,
                                       [](const CGlyphPoint& p) { return p.flags & kPointSelected; });
        // A last run without an end flag is left out even when fully selected. A contour that
        // would take n past 32767 is skipped whole, but a later one may still fit: at n = 32760,
        // ten points are dropped, seven accepted.
        if (whole && points[e].IsContourEnd() && n + int(e - s + 1) <= INT16_MAX) {
            for (size_t k = s; k <= e; ++k) {
                PutBlock16(out, uint16_t(points[k].x));
                PutBlock16(out, uint16_t(points[k].y));
                PutBlock16(out, points[k].flags);
                ++n;
            }
        }
        s = e + 1;
    }
    // Low byte first, as PutBlock16 does: n = 300 gives 0x2C, 0x01.
    out[10] = char(n & 0xFF);
    out[11] = char(n >> 8);
    return out;
}
