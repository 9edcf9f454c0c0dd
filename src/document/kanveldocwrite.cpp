// The document's side of writing a font: one writer per table, each putting the
// document's fields back over its table's place in the file, and the one-pass
// writer that lays a whole font out afresh.

#include "document/kanveldoc.h"

#include <algorithm>

namespace {

constexpr size_t kPostHeaderSize = sfnt_post::kSize;

} // namespace

std::vector<uint8_t> CKanvelDoc::SerializeTable(TableSlot slot) const
{
    // The table as it is in the file tells how large it will be, near enough: room
    // for that at once, not a copy at every doubling of a per-glyph table.
    BinaryWriter out(HasTable(slot) ? size_t(TableRecord(slot).length) : 0);
    switch (slot) {
    case kSlotHead: m_head.Serialize(out); break;
    case kSlotHhea: m_hhea.Serialize(out); break;
    case kSlotVhea: m_vhea.Serialize(out); break;
    case kSlotMaxp: m_maxp.Serialize(out); break;
    case kSlotPost: m_post.Serialize(out); break;
    case kSlotOS2: m_os2.Serialize(out); break;
    case kSlotHmtx: m_hmtx.Serialize(out, m_hhea.numberOfHMetrics, m_maxp.numGlyphs); break;
    case kSlotVmtx: m_vmtx.Serialize(out, m_vhea.numOfLongVerMetrics, m_maxp.numGlyphs); break;
    case kSlotLoca: m_loca.Serialize(out, m_head.indexToLocFormat != 0, m_maxp.numGlyphs); break;
    case kSlotMort: m_mort.Serialize(out); break;
    case kSlotName: m_name.Serialize(out); break;
    case kSlotCmap: m_cmap.Serialize(out); break;
    case kSlotCvt: m_cvt.Serialize(out); break;
    case kSlotFpgm: m_fpgm.Serialize(out); break;
    case kSlotPrep: m_prep.Serialize(out); break;
    case kSlotGasp: m_gasp.Serialize(out); break;
    case kSlotGSUB: m_gsub.SerializeGsub(out); break;
    case kSlotGPOS: SerializeGpos(m_gpos, m_gposMarkBase, out); break;
    default:
        throw InvalidArgumentException(
            QStringLiteral("テーブル %1 は書き込めません。").arg(TagToString(kSlotTags.at(size_t(slot)))));
    }
    return out.release();
}

std::vector<uint8_t> CKanvelDoc::SerializeSimpleGsub() const
{
    BinaryWriter out;
    m_simpleGsub.Serialize(out);
    return out.release();
}

std::vector<uint8_t> CKanvelDoc::RewriteTable(TableSlot slot, const BinaryReader& source) const
{
    std::vector<uint8_t> bytes = SerializeTable(slot);
    if (slot == kSlotPost && HasTable(kSlotPost)) {
        BinaryReader old = TableBytes(source, TableRecord(kSlotPost));
        // The names belong to the version they were written for.
        if (old.size() > kPostHeaderSize && old.u32() == m_post.version) {
            const std::span<const uint8_t> names = old.data().subspan(kPostHeaderSize);
            bytes.insert(bytes.end(), names.begin(), names.end());
        }
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// Writers over the table's place in the file

namespace {

// Writes bytes at the record's offset; bytes longer than the record would run into
// the next table.
void WriteOverRecord(ByteFile& file, const sfnt_TableRecord& record, std::span<const uint8_t> bytes)
{
    if (bytes.size() > record.length)
        throw InvalidArgumentException(QStringLiteral("テーブル %2 の %1 バイトがファイルの中の %3 バイトに収まりません。")
                                           .arg(bytes.size())
                                           .arg(TagToString(record.TagValue()))
                                           .arg(record.length));
    file.Seek(int64_t(record.offset), ByteFile::begin);
    file.Write(bytes.data(), bytes.size());
}

} // namespace

namespace {

// The writer of one slot: the serialized table over the record's place.
void WriteSlot(const CKanvelDoc& doc, ByteFile& file, TableSlot slot)
{
    if (doc.HasTable(slot))
        WriteOverRecord(file, doc.TableRecord(slot), doc.SerializeTable(slot));
}

} // namespace

void CKanvelDoc::WriteHeadTable(ByteFile& file) { WriteSlot(*this, file, kSlotHead); }
void CKanvelDoc::WriteHheaTable(ByteFile& file) { WriteSlot(*this, file, kSlotHhea); }
void CKanvelDoc::WriteVheaTable(ByteFile& file) { WriteSlot(*this, file, kSlotVhea); }
void CKanvelDoc::WriteMaxpTable(ByteFile& file) { WriteSlot(*this, file, kSlotMaxp); }
void CKanvelDoc::WritePostTable(ByteFile& file) { WriteSlot(*this, file, kSlotPost); }
void CKanvelDoc::WriteHmtxTable(ByteFile& file) { WriteSlot(*this, file, kSlotHmtx); }
void CKanvelDoc::WriteVmtxTable(ByteFile& file) { WriteSlot(*this, file, kSlotVmtx); }
void CKanvelDoc::WriteMortTable(ByteFile& file) { WriteSlot(*this, file, kSlotMort); }
void CKanvelDoc::WriteCmapTable(ByteFile& file) { WriteSlot(*this, file, kSlotCmap); }
void CKanvelDoc::WriteCvtTable(ByteFile& file) { WriteSlot(*this, file, kSlotCvt); }
void CKanvelDoc::WriteFpgmTable(ByteFile& file) { WriteSlot(*this, file, kSlotFpgm); }
void CKanvelDoc::WritePrepTable(ByteFile& file) { WriteSlot(*this, file, kSlotPrep); }
void CKanvelDoc::WriteGaspTable(ByteFile& file) { WriteSlot(*this, file, kSlotGasp); }
void CKanvelDoc::WriteGsubTable(ByteFile& file) { WriteSlot(*this, file, kSlotGSUB); }
void CKanvelDoc::WriteLocaTable(ByteFile& file) { WriteSlot(*this, file, kSlotLoca); }
void CKanvelDoc::WriteOS2Table(ByteFile& file) { WriteSlot(*this, file, kSlotOS2); }

void CKanvelDoc::WriteNameTable(ByteFile& file)
{
    if (!HasTable(kSlotName))
        return;
    const sfnt_TableRecord& record = TableRecord(kSlotName);
    const std::vector<uint8_t> bytes = SerializeTable(kSlotName);
    if (bytes.size() > record.length)
        WriteOverRecord(file, record, bytes);   // refuses
    // Clear the old table and its padding first: a shorter table leaves no old strings.
    const std::vector<uint8_t> zeros((size_t(record.length) + 3) & ~size_t(3), 0);
    file.Seek(int64_t(record.offset), ByteFile::begin);
    file.Write(zeros.data(), zeros.size());
    WriteOverRecord(file, record, bytes);
}

void CKanvelDoc::WriteSimpleGsubTable(ByteFile& file)
{
    if (HasTable(kSlotGSUB))
        WriteOverRecord(file, TableRecord(kSlotGSUB), SerializeSimpleGsub());
}

void CKanvelDoc::WriteGposTable(ByteFile& file)
{
    if (!HasTable(kSlotGPOS))
        return;
    const sfnt_TableRecord& record = TableRecord(kSlotGPOS);
    WriteOverRecord(file, record, SerializeTable(kSlotGPOS));
    // Zeros from the table's end up to the next multiple of four.
    const uint8_t zeros[3] = {};
    file.Seek(int64_t(record.offset) + int64_t(record.length), ByteFile::begin);
    file.Write(zeros, (4 - record.length % 4) % 4);
}
