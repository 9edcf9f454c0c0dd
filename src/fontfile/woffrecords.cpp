/*
 * Encodes the WOFF header and directory in memory and passes each to the file in a single write.
 * With seekFirst they go to their fixed places, otherwise the header has to be written before the
 * directory.
 */
#include "fontfile/woffrecords.h"

#include "platform/bytefile.h"

void WoffHeader::Serialize(BinaryWriter& out) const
{
    // The calls follow the file order and must add up to kSize, 44 bytes.
    out.bytes(signature);
    out.u32(flavor);
    out.u32(length);
    out.u16(numTables);
    out.u16(reserved);
    out.u32(totalSfntSize);
    out.u16(majorVersion);
    out.u16(minorVersion);
    out.u32(metaOffset);
    out.u32(metaLength);
    out.u32(metaOrigLength);
    out.u32(privOffset);
    out.u32(privLength);
}

void WoffTableDirectoryEntry::Serialize(BinaryWriter& out) const
{
    out.bytes(tag);
    out.u32(offset);
    out.u32(compLength);
    out.u32(origLength);
    out.u32(origChecksum);
}

void WriteWoffHeader(ByteFile& file, const WoffHeader& header, bool seekFirst)
{
    BinaryWriter out(WoffHeader::kSize);
    header.Serialize(out);
    if (seekFirst)
        file.SeekToBegin();
    file.Write(out.data().data(), out.size());
}

void WriteWoffTableDirectory(ByteFile& file, const std::vector<WoffTableDirectoryEntry>& entries, bool seekFirst)
{
    BinaryWriter out(entries.size() * WoffTableDirectoryEntry::kSize);
    for (const WoffTableDirectoryEntry& e : entries)
        e.Serialize(out);
    // The directory starts right behind the header, so entry i lies at 44 + 20 × i.
    if (seekFirst)
        file.Seek(int64_t(WoffHeader::kSize), ByteFile::begin);
    file.Write(out.data().data(), out.size());
}
