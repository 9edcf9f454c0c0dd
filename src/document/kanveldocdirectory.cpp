// The document's table directory: slots, checksums, offsets of a new file, and the
// whole font laid out in one pass.

#include "document/kanveldoc.h"
#include "platform/checkedarray.h"
#include "platform/binarywriter.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// The document's directory

namespace {

// Points every slot at its tag's record (the later of two records with one tag).
void RefillSlots(const std::array<sfnt_TableRecord, kMaxTableRecords>& directory, size_t count,
                 std::array<int32_t, kTableSlotCount>& slotIndex)
{
    // -1 stands for a tag without a record. The slots hold positions in the directory, so they
    // must be refilled whenever records are sorted or replaced.
    slotIndex.fill(-1);
    for (size_t i = 0; i < count; ++i) {
        for (size_t slot = 0; slot < kSlotTags.size(); ++slot) {
            if (kSlotTags[slot] == directory[i].TagValue())
                slotIndex[slot] = int32_t(i);
        }
    }
}

std::vector<uint8_t> ReadExactly(ByteFile& file, uint64_t position, size_t length)
{
    std::vector<uint8_t> bytes(length);
    file.Seek(int64_t(position), ByteFile::begin);
    size_t done = 0;
    // A read may return fewer bytes than asked for, so it repeats until the length is reached. A
    // file that ends early throws instead of yielding a partly filled buffer; a length of 0 reads
    // nothing.
    while (done < length) {
        const size_t got = file.Read(bytes.data() + done, length - done);
        if (got == 0)
            throw FileException(FileException::endOfFile, file.GetFilePath());
        done += got;
    }
    return bytes;
}

// The order in which a new file's tables follow head; the tables of other tags come
// before name, so that name stays just before glyf and glyf last.
constexpr TableSlot kNewFileOrderBeforeOthers[] = {kSlotHhea, kSlotMaxp, kSlotOS2,  kSlotHmtx, kSlotCmap, kSlotFpgm,
                                                   kSlotPrep, kSlotCvt,  kSlotLoca, kSlotPost, kSlotGasp, kSlotMort,
                                                   kSlotGSUB, kSlotVhea, kSlotVmtx, kSlotEBLC, kSlotEBDT, kSlotGPOS};
constexpr TableSlot kNewFileOrderAfterOthers[] = {kSlotName, kSlotGlyf};

} // namespace

// Sums the bytes that lie in the file at the record's offset and length, not the document's
// members, so the table must already be written there and its record be current.
uint32_t CKanvelDoc::CalcTableChecksum(ByteFile& file, int directoryIndex) const
{
    const size_t count = std::min<size_t>(m_offsetTable.numTables, kMaxTableRecords);
    CheckIndex(directoryIndex, count);
    const sfnt_TableRecord& r = m_tableDirectory[size_t(directoryIndex)];
    const std::vector<uint8_t> bytes = ReadExactly(file, r.offset, r.length);
    return TableRecordChecksum(r.TagValue(), bytes);
}

void CKanvelDoc::UpdateTableChecksums(ByteFile& file)
{
    const size_t count = std::min<size_t>(m_offsetTable.numTables, kMaxTableRecords);
    for (size_t i = 0; i < count; ++i)
        m_tableDirectory[i].checkSum = CalcTableChecksum(file, int(i));
}

// Adds the checksums stored in the records, so UpdateTableChecksums has to run first. The sum
// wraps at 32 bits, as sfnt checksums do.
uint32_t CKanvelDoc::SumTableChecksums() const
{
    const size_t count = std::min<size_t>(m_offsetTable.numTables, kMaxTableRecords);
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += m_tableDirectory[i].checkSum;
    return sum;
}

namespace {

uint64_t OffsetTablePosition(const CKanvelDoc& doc)
{
    // A single font starts at the beginning of its file; a font in a collection starts where the
    // collection header says.
    if (!doc.m_bIsCollection)
        return 0;
    CheckIndex(doc.m_nChosenFont, doc.m_ttcHeader.offsets.size());
    return doc.m_ttcHeader.offsets[size_t(doc.m_nChosenFont)];
}

} // namespace

void CKanvelDoc::WriteDirectoryRecords(ByteFile& file, bool seekFirst)
{
    const size_t count = std::min<size_t>(m_offsetTable.numTables, kMaxTableRecords);
    // Sorting moves records, so an index taken before this call may name another table afterwards.
    // The stable sort keeps records with equal tags in their order, so the same one of them still
    // gets the slot.
    std::stable_sort(m_tableDirectory.begin(), m_tableDirectory.begin() + ptrdiff_t(count), TagOrderLess);
    RefillSlots(m_tableDirectory, count, m_nTableSlots);
    BinaryWriter out(count * sfnt_TableRecord::kSize);
    for (size_t i = 0; i < count; ++i)
        m_tableDirectory[i].Serialize(out);
    // Without the seek the records go to the file's current position, which the caller must have
    // set.
    if (seekFirst)
        file.Seek(int64_t(OffsetTablePosition(*this) + sfnt_OffsetTable::kSize), ByteFile::begin);
    file.Write(out.data().data(), out.size());
}

void CKanvelDoc::WriteOffsetTable(ByteFile& file, bool seekFirst)
{
    BinaryWriter out(sfnt_OffsetTable::kSize);
    m_offsetTable.Serialize(out);
    if (seekFirst)
        file.Seek(int64_t(OffsetTablePosition(*this)), ByteFile::begin);
    file.Write(out.data().data(), out.size());
}

void CKanvelDoc::WriteTableDirectory(ByteFile& file)
{
    // head's checkSum leaves checkSumAdjustment out, so the order of these steps
    // does not matter for it.
    UpdateTableChecksums(file);
    // The records must be in the file, sorted and with their new checksums, before the directory
    // is read back below.
    WriteDirectoryRecords(file, true);
    const size_t count = std::min<size_t>(m_offsetTable.numTables, kMaxTableRecords);
    // The offset table is read back too but not written here, so it must already be in the file,
    // as must the tables.
    const std::vector<uint8_t> directory =
        ReadExactly(file, OffsetTablePosition(*this), sfnt_OffsetTable::kSize + count * sfnt_TableRecord::kSize);
    const uint32_t directorySum = ::CalcTableChecksum(directory.data(), directory.size());
    // Unsigned subtraction wraps, which is intended: taking away 0xFFFFFFFF is the same as adding
    // 1.
    m_head.checkSumAdjustment = kSfntChecksumMagic - directorySum - SumTableChecksums();
    WriteHeadTable(file);
}

// Sets only the offsets in the records, from their lengths; no table data is moved or written.
// Returns the end of the last table, without padding after it.
uint32_t CKanvelDoc::AssignTableOffsets()
{
    const size_t count = std::min<size_t>(m_offsetTable.numTables, kMaxTableRecords);
    std::vector<size_t> chain;
    std::vector<bool> placed(count, false);
    auto add = [&](TableSlot slot) {
        // The index is checked against count as well, because chain and placed may only refer to
        // records in use.
        if (HasTable(slot) && size_t(SlotIndex(slot)) < count) {
            chain.push_back(size_t(SlotIndex(slot)));
            placed[size_t(SlotIndex(slot))] = true;
        }
    };
    add(kSlotHead);
    for (TableSlot slot : kNewFileOrderBeforeOthers)
        add(slot);
    const size_t othersAt = chain.size();
    for (TableSlot slot : kNewFileOrderAfterOthers)
        add(slot);
    // Records no slot above names (other tags, DSIG, CFF) go before name and glyf.
    std::vector<size_t> others;
    // The earlier of two records with one tag also ends up here, since the slot names only the
    // later one; it still needs an offset of its own.
    for (size_t i = 0; i < count; ++i) {
        if (!placed[i])
            others.push_back(i);
    }
    chain.insert(chain.begin() + ptrdiff_t(othersAt), others.begin(), others.end());

    // Counted in 64 bits so that passing 4 GB shows up instead of wrapping. With 10 tables the
    // directory ends at 12 + 160 = 172; a head of 54 bytes there ends at 226, and the next table
    // starts at 228.
    uint64_t end = sfnt_OffsetTable::kSize + sfnt_TableRecord::kSize * uint64_t(count);
    for (size_t i : chain) {
        sfnt_TableRecord& r = m_tableDirectory[i];
        const uint64_t offset = (end + 3) & ~uint64_t(3);
        // An offset too large for this cast also makes end exceed the limit, so the check below
        // throws even for an empty table. Records earlier in the chain keep their new offsets
        // then.
        r.offset = uint32_t(offset);
        end = offset + r.length;
        if (end > 0xFFFFFFFFu)
            throw InvalidArgumentException(QStringLiteral("フォントが %1 バイトになり、4 GB を超えます。").arg(end));
    }
    return uint32_t(end);
}

// ---------------------------------------------------------------------------
// A whole font in one pass

SfntImage CKanvelDoc::BuildFontImage(const BinaryReader& source, const std::vector<SfntTableData>& replacements)
{
    std::vector<SfntTableView> views;
    views.reserve(replacements.size());
    // The views only point at the bytes in replacements, which outlives the call.
    for (const SfntTableData& t : replacements)
        views.push_back({t.tag, t.bytes});
    return BuildFontImage(source, views);
}

// Tables come from source or from replacements, not from the document's members, so an edited
// member reaches the image only if the caller passes it as a replacement. The source must be the
// file the current directory describes.
SfntImage CKanvelDoc::BuildFontImage(const BinaryReader& source, std::span<const SfntTableView> replacements)
{
    if (m_bIsCollection)
        throw InvalidArgumentException(QStringLiteral("フォントコレクションの中のフォントはそのファイルに書き戻せません。"));
    const size_t count = std::min<size_t>(m_offsetTable.numTables, kMaxTableRecords);

    // The tables in the order they lie in the source (directory order among equals).
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_tableDirectory[a].offset < m_tableDirectory[b].offset; });

    // These entries refer to bytes held elsewhere, so the source and the replacements must stay in
    // place until BuildSfnt has run.
    std::vector<SfntTableView> tables;
    tables.reserve(count + replacements.size());
    std::vector<bool> used(replacements.size(), false);
    for (size_t i : order) {
        const sfnt_TableRecord& record = m_tableDirectory[i];
        auto r = std::find_if(replacements.begin(), replacements.end(),
                              [&](const SfntTableView& x) { return x.TagValue() == record.TagValue(); });
        if (r != replacements.end()) {
            tables.push_back({record.tag, r->bytes});
            used[size_t(r - replacements.begin())] = true;
        } else {
            tables.push_back({record.tag, TableBytes(source, record).data()});
        }
    }
    // Replacements whose tag the font lacks become new tables at the end: 12 records and 3
    // replacements, 2 of them matching, give 13 tables.
    for (size_t k = 0; k < replacements.size(); ++k) {
        if (!used[k])
            tables.push_back({replacements[k].tag, replacements[k].bytes});
    }
    // Checked before the document changes, so it still describes the source if this throws. The
    // copy into the fixed-size directory below relies on this limit.
    if (tables.size() > size_t(kMaxTableRecords))
        throw InvalidArgumentException(QStringLiteral("テーブルが %1 個あり、%2 個を超えます。").arg(tables.size()).arg(kMaxTableRecords));

    SfntImage image = BuildSfnt(m_offsetTable.sfntVersion, tables);

    // The document now describes the image.
    m_offsetTable = image.offsetTable;
    m_nTablesInFile = image.offsetTable.numTables;
    // Cleared first so that no old record remains behind the new ones.
    m_tableDirectory = {};
    std::copy(image.records.begin(), image.records.end(), m_tableDirectory.begin());
    RefillSlots(m_tableDirectory, image.records.size(), m_nTableSlots);
    // The directory and slots already describe the image, so the record's offset is valid in its
    // bytes. A head too short to hold the field leaves the old value; other members of m_head are
    // not reread.
    if (HasTable(kSlotHead) && TableRecord(kSlotHead).length >= kHeadChecksumAdjustmentOffset + 4)
        m_head.checkSumAdjustment = ReadUInt32BE(image.bytes.data() + TableRecord(kSlotHead).offset + kHeadChecksumAdjustmentOffset);
    return image;
}
