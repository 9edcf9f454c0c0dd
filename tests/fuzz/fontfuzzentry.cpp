#include "fontfuzzentry.h"

#include "document/kanveldoc.h"
#include "fontfile/bigendianfile.h"

#include <span>

namespace {

// Lookups that later work relies on, run over what was read.
void ExerciseReadData(const CKanvelDoc& doc)
{
    const sfnt_cmap& cmap = doc.m_cmap;
    for (uint32_t code : {0x0u, 0x41u, 0x3042u, 0x82A0u, 0xFFFFu, 0x20000u, 0x10FFFFu}) {
        (void)cmap.format12.Lookup(code);
        (void)cmap.format4.Lookup(code, false);
        (void)cmap.format4.Lookup(code, true);
        (void)cmap.format2.Lookup(code);
        (void)cmap.format14.Lookup(code, 0xE0100);
    }
    for (const sfnt_cmap_Format12_Group& g : cmap.format12.groups)
        (void)cmap.format12.Lookup(g.startCharCode);
    (void)doc.FaceName();
}

// The item reader of byte files over the same bytes: every item size it serves.
void ExerciseItemReads(const uint8_t* data, size_t size)
{
    MemoryFile file(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    uint8_t out[64];
    static constexpr int kSizes[] = {2, 4, 1, 8, 3, 16};
    for (size_t i = 0; file.GetPosition() < file.GetLength(); ++i) {
        const int itemSize = kSizes[i % std::size(kSizes)];
        const int count = int(sizeof out) / itemSize;
        if (ReadBigEndianItems(file, out, itemSize, count) < itemSize * count)
            break;
    }
}

} // namespace

FuzzOutcome FuzzFontImage(const uint8_t* data, size_t size)
{
    const BinaryReader file(std::span<const uint8_t>(data, size));
    // The last byte picks the collection member, so collections are explored too.
    const int member = size > 0 ? data[size - 1] % 4 : 0;
    FuzzOutcome outcome = FuzzOutcome::Read;
    CKanvelDoc doc;
    try {
        if (!doc.ReadFontImage(file, member, size % 2 == 1).isEmpty())
            outcome = FuzzOutcome::Refused;
        else
            ExerciseReadData(doc);
    } catch (const InvalidArgumentException&) {
        outcome = FuzzOutcome::ListIndex;
    }
    if (size <= 4096)
        ExerciseItemReads(data, size);
    return outcome;
}
