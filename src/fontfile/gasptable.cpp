/*
 * Converts gasp between bytes and records, checking numRanges both ways.
 */
#include "fontfile/gasptable.h"

sfnt_gasp sfnt_gasp::Parse(BinaryReader in)
{
    sfnt_gasp t;
    t.version = in.u16();
    t.numRanges = in.u16();
    // A range takes four bytes: with 10 left, two fit and a count of 3 is refused.
    if (t.numRanges > in.remaining() / 4)
        in.fail(QStringLiteral("%1 gasp ranges run past the end").arg(t.numRanges));
    t.ranges.resize(t.numRanges);
    for (sfnt_gaspRange& r : t.ranges) {
        r.rangeMaxPPEM = in.u16();
        r.rangeGaspBehavior = in.u16();
    }
    return t;
}

void sfnt_gasp::Serialize(BinaryWriter& out) const
{
    // Checked before anything is appended; ranges beyond numRanges are left out.
    if (ranges.size() < numRanges)
        throw InvalidArgumentException(QStringLiteral("gasp テーブルの範囲が %1 個しかなく、%2 個を書き込めません。").arg(ranges.size()).arg(numRanges));
    out.u16(version);
    out.u16(numRanges);
    for (size_t i = 0; i < numRanges; ++i) {
        out.u16(ranges[i].rangeMaxPPEM);
        out.u16(ranges[i].rangeGaspBehavior);
    }
}
