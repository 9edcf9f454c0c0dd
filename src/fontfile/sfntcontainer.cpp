/*
 * Leads from the first bytes of a font file to the bytes of its tables. The signature decides the
 * kind, a collection header gives the places of the offset tables, and each directory record gives
 * the place of one table. The functions share no state: what one returns is what the next needs.
 */
#include "fontfile/sfntcontainer.h"

// The position here is the TableSlot value, so a new slot needs its tag at the same place. A
// forgotten last entry still compiles and leaves a tag of 0.
const std::array<uint32_t, kTableSlotCount> kSlotTags = {
    MakeTag('g', 'l', 'y', 'f'), MakeTag('c', 'm', 'a', 'p'), MakeTag('h', 'e', 'a', 'd'),
    MakeTag('h', 'h', 'e', 'a'), MakeTag('m', 'a', 'x', 'p'), MakeTag('l', 'o', 'c', 'a'),
    MakeTag('h', 'm', 't', 'x'), MakeTag('n', 'a', 'm', 'e'), MakeTag('O', 'S', '/', '2'),
    MakeTag('p', 'o', 's', 't'), MakeTag('f', 'p', 'g', 'm'), MakeTag('p', 'r', 'e', 'p'),
    MakeTag('c', 'v', 't', ' '), MakeTag('m', 'o', 'r', 't'), MakeTag('g', 'a', 's', 'p'),
    MakeTag('v', 'h', 'e', 'a'), MakeTag('v', 'm', 't', 'x'), MakeTag('G', 'S', 'U', 'B'),
    MakeTag('D', 'S', 'I', 'G'), MakeTag('E', 'B', 'L', 'C'), MakeTag('E', 'B', 'D', 'T'),
    MakeTag('C', 'F', 'F', ' '), MakeTag('G', 'P', 'O', 'S'),
};

QString TagToString(uint32_t tag)
{
    // One string made at once: every table's reader is named by its tag.
    const QChar chars[4] = {QChar(ushort(tag >> 24)), QChar(ushort((tag >> 16) & 0xFF)), QChar(ushort((tag >> 8) & 0xFF)),
                            QChar(ushort(tag & 0xFF))};
    // The highest byte comes first: 0x676C7966 gives "glyf".
    return QString(chars, 4);
}

uint32_t FileSignature(const BinaryReader& file)
{
    // 0 matches no known signature, so a short file needs no exception.
    if (file.size() < 4)
        return 0;
    BinaryReader in = file.slice(0, 4);
    return in.u32();
}

FontFileKind DetectFontFileKind(const BinaryReader& file)
{
    if (file.size() < 4)
        return FontFileKind::NotFont;
    switch (FileSignature(file)) {
    case kTagTtcf: return FontFileKind::Collection;
    case kTagTrue:
    case kSfntVersionTrueType: return FontFileKind::TrueType;
    default: return FontFileKind::NotFont;   // 'OTTO' included
    }
}

sfnt_TTCHeader sfnt_TTCHeader::Parse(const BinaryReader& file)
{
    BinaryReader in = file.sliceFrom(0);
    sfnt_TTCHeader h;
    h.TTCTag = in.u32();
    h.version = in.u32();
    h.numFonts = in.u32();
    // The count is bounded by the file: each member needs its four-byte offset here.
    h.offsets = in.u32Array(h.numFonts);
    return h;
}

static_assert(RequiredSize(sfnt_OffsetTable{}) == sfnt_OffsetTable::kSize);
static_assert(RequiredSize(sfnt_TableRecord{}) == sfnt_TableRecord::kSize);

sfnt_OffsetTable sfnt_OffsetTable::Parse(const BinaryReader& file, uint32_t position)
{
    BinaryReader in = file.slice(position, kSize);
    return ReadFieldList<sfnt_OffsetTable>(in);
}

void sfnt_OffsetTable::Serialize(BinaryWriter& out) const
{
    WriteFieldList(out, *this);
}

sfnt_TableRecord sfnt_TableRecord::Parse(BinaryReader& directory)
{
    // Advances the caller's reader, so calling it numTables times walks the directory.
    return ReadFieldList<sfnt_TableRecord>(directory);
}

void sfnt_TableRecord::Serialize(BinaryWriter& out) const
{
    WriteFieldList(out, *this);
}

BinaryReader TableBytes(const BinaryReader& file, const sfnt_TableRecord& record)
{
    // Offsets count from the start of the file, so a collection member also needs the whole file
    // here.
    return file.slice(record.offset, record.length, TagToString(record.TagValue()));
}
