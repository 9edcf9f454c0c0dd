// The document's side of reading a font: the container steps and one reader per
// table, each turning its table's bytes into the document's fields.

#include "platform/checkedarray.h"
#include "document/kanveldoc.h"
#include "fontfile/readbudget.h"
#include "fontfile/fontmessages.h"

#include <algorithm>
#include <cstdlib>

namespace {

// |v| as a 16-bit value; -32768 gives 32767, the nearest that fits.
int16_t AbsClamped(int16_t v)
{
    // The absolute value is computed as int, where 32768 exists, but int16_t cannot hold it, so
    // that one input is answered before the cast. A descender of -288 becomes 288.
    return v == INT16_MIN ? INT16_MAX : int16_t(std::abs(v));
}

} // namespace

// ---------------------------------------------------------------------------
// Container

void CKanvelDoc::DetectFontFileKind(const BinaryReader& file)
{
    // The leading :: selects the free function; without it the name would find this method itself.
    const FontFileKind kind = ::DetectFontFileKind(file);
    m_bIsFont = kind != FontFileKind::NotFont ? 1 : 0;
    m_bIsCollection = kind == FontFileKind::Collection ? 1 : 0;
}

void CKanvelDoc::ReadTtcHeader(const BinaryReader& file)
{
    m_ttcHeader = sfnt_TTCHeader::Parse(file);
}

void CKanvelDoc::ReadOffsetTable(const BinaryReader& file)
{
    uint32_t position = 0;
    if (m_bIsCollection) {
        // A choice outside the collection falls back to its first font. The list may still be
        // empty, so the next test has to come before the offset is looked up.
        if (!IsValidIndex(m_nChosenFont, m_ttcHeader.offsets.size()))
            m_nChosenFont = 0;
        if (m_ttcHeader.offsets.empty())
            file.fail(QStringLiteral("the collection holds no font"));
        position = m_ttcHeader.offsets[size_t(m_nChosenFont)];
    }
    m_offsetTable = sfnt_OffsetTable::Parse(file, position);
    // The count stated by the file is kept before it is clamped, because CheckTableDirectory
    // refuses a font on the unclamped number. With a limit of 40, a file stating 45 leaves 45 here
    // and 40 in numTables.
    m_nTablesInFile = m_offsetTable.numTables;
    if (m_offsetTable.numTables > kMaxTableRecords)
        m_offsetTable.numTables = kMaxTableRecords;
}

int CKanvelDoc::ReadTableDirectory(const BinaryReader& file)
{
    // Every slot starts at -1, so a table that an earlier font had and this one lacks does not
    // keep pointing at a record.
    m_nTableSlots.fill(-1);
    // The directory follows the chosen font's own offset table, so this must be the position
    // ReadOffsetTable parsed from; that step has to run first.
    const size_t base = m_bIsCollection && IsValidIndex(m_nChosenFont, m_ttcHeader.offsets.size())
                            ? size_t(m_ttcHeader.offsets[size_t(m_nChosenFont)])
                            : 0;
    const int count = std::min<int>(m_offsetTable.numTables, kMaxTableRecords);
    if (count == 0)
        return 0;
    // In the sfnt format the offset table takes 12 bytes and a record 16, so three tables at base
    // 0 occupy bytes 12 to 59.
    BinaryReader in = file.slice(base + sfnt_OffsetTable::kSize, size_t(count) * sfnt_TableRecord::kSize);
    for (int i = 0; i < count; ++i) {
        const sfnt_TableRecord& r = m_tableDirectory[size_t(i)] = sfnt_TableRecord::Parse(in);
        const uint32_t tag = r.TagValue();
        // A record whose tag is not in kSlotTags stays in m_tableDirectory but gets no slot, so
        // the readers never ask for it.
        for (size_t slot = 0; slot < kSlotTags.size(); ++slot) {
            if (kSlotTags[slot] == tag)
                m_nTableSlots[slot] = i;   // a tag met twice keeps the later record
        }
    }
    return count;
}

bool CKanvelDoc::AreTablesInsideFile(const BinaryReader& file) const
{
    const uint64_t fileLength = file.size();
    const int count = std::min<int>(m_offsetTable.numTables, kMaxTableRecords);
    for (int i = 0; i < count; ++i) {
        // Records are tested against the length of the whole file, for a collection too, because
        // sfnt table offsets count from the file's start and not from the member's.
        if (!m_tableDirectory[size_t(i)].IsInside(fileLength))
            return false;
    }
    return true;
}

// Returns the message to show, or an empty string when the font is accepted. The count is tested
// first because records beyond the limit were not read, and a missing glyf could be among them.
// The choice of message depends on this order: a font without glyf is reported as such even when
// its tables also reach past the end of the file.
QString CKanvelDoc::CheckTableDirectory(const BinaryReader& file) const
{
    // Tables past the 40th would not be kept, and saving would drop them.
    if (m_nTablesInFile > uint32_t(kMaxTableRecords))
        return fontmsg::UnsupportedFormat();
    if (!HasTable(kSlotGlyf))
        return HasTable(kSlotCFF) ? fontmsg::PostScriptOpenType() : fontmsg::NotTrueType();
    if (!AreTablesInsideFile(file))
        return fontmsg::FileMayBeBroken();
    if (!HasTable(kSlotHmtx))
        return fontmsg::NotValidFontFile();
    return {};
}

const sfnt_TableRecord& CKanvelDoc::TableRecord(TableSlot slot) const
{
    const int32_t index = SlotIndex(slot);
    // The index is checked against the number of records kept, not the capacity of the array, so
    // an entry left from a longer directory cannot be returned.
    CheckIndex(index, size_t(std::min<int>(m_offsetTable.numTables, kMaxTableRecords)));
    return m_tableDirectory[size_t(index)];
}

BinaryReader CKanvelDoc::SlotBytes(const BinaryReader& file, TableSlot slot) const
{
    return ::TableBytes(file, TableRecord(slot));
}

// ---------------------------------------------------------------------------
// Table readers

void CKanvelDoc::ReadCmapTable(const BinaryReader& file)
{
    if (HasTable(kSlotCmap))
        m_cmap.Read(SlotBytes(file, kSlotCmap));
    CmapChanged();
}

void CKanvelDoc::ReadHeadTable(const BinaryReader& file)
{
    // A font without head leaves both m_head and m_dDataVersion as they were.
    if (!HasTable(kSlotHead))
        return;
    m_head = sfnt_head::Parse(SlotBytes(file, kSlotHead));
    m_dDataVersion = m_head.FontRevisionValue();
}

void CKanvelDoc::ReadMaxpTable(const BinaryReader& file)
{
    if (HasTable(kSlotMaxp))
        m_maxp = sfnt_maxp::Parse(SlotBytes(file, kSlotMaxp));
}

void CKanvelDoc::ReadHheaTable(const BinaryReader& file)
{
    if (HasTable(kSlotHhea))
        m_hhea = sfnt_hhea::Parse(SlotBytes(file, kSlotHhea));
}

void CKanvelDoc::ReadLocaTable(const BinaryReader& file)
{
    if (!HasTable(kSlotLoca))
        return;
    // Emptied first so that a Parse that throws leaves no offsets from an earlier font behind; the
    // hmtx, name and vmtx readers do the same.
    m_loca = {};
    // In TrueType, indexToLocFormat 0 means 16-bit offsets stored halved and 1 means 32-bit
    // offsets, so a stale m_head would misread the whole table.
    m_loca = sfnt_loca::Parse(SlotBytes(file, kSlotLoca), m_head.indexToLocFormat != 0, m_maxp.numGlyphs);
}

void CKanvelDoc::ReadHmtxTable(const BinaryReader& file)
{
    if (!HasTable(kSlotHmtx))
        return;
    m_hmtx = {};
    // The first numberOfHMetrics glyphs have an advance and a bearing, the rest only a bearing;
    // the table does not state either count itself.
    m_hmtx = sfnt_hmtx::Parse(SlotBytes(file, kSlotHmtx), m_hhea.numberOfHMetrics, m_maxp.numGlyphs);
}

void CKanvelDoc::ReadNameTable(const BinaryReader& file)
{
    if (!HasTable(kSlotName))
        return;
    m_name = {};
    m_name = sfnt_name::Parse(SlotBytes(file, kSlotName));
}

void CKanvelDoc::ReadOS2Table(const BinaryReader& file)
{
    if (!HasTable(kSlotOS2)) {
        m_os2 = {};
        m_nAscent = m_hhea.ascender;
        m_nDescent = AbsClamped(m_hhea.descender);
        return;
    }
    m_os2 = sfnt_OS2::Parse(SlotBytes(file, kSlotOS2));
    // A typographic ascender of 0 counts as not set, and then both values come from hhea, so the
    // pair is never mixed. Typo 0 and -200 with hhea 859 and -141 gives 859 and 141.
    if (m_os2.sTypoAscender != 0) {
        m_nAscent = m_os2.sTypoAscender;
        m_nDescent = AbsClamped(m_os2.sTypoDescender);
    } else {
        m_nAscent = m_hhea.ascender;
        m_nDescent = AbsClamped(m_hhea.descender);
    }
    constexpr size_t kPanoseProportion = 3;
    constexpr uint8_t kPanoseMonospaced = 9;
    if (m_os2.panose[kPanoseProportion] == kPanoseMonospaced)
        m_bMonospaced = 1;
}

void CKanvelDoc::ReadPostTable(const BinaryReader& file)
{
    if (HasTable(kSlotPost))
        m_post = sfnt_post::Parse(SlotBytes(file, kSlotPost));
}

void CKanvelDoc::ReadMortTable(const BinaryReader& file)
{
    if (!HasTable(kSlotMort)) {
        m_mort = {};
        m_bLargeMort = 0;
        return;
    }
    m_mort.pairs.clear();
    m_mort = sfnt_mort::Parse(SlotBytes(file, kSlotMort));
    // Exactly kLinearSearchLimit pairs still counts as small; one more sets the flag.
    m_bLargeMort = m_mort.pairs.size() > sfnt_mort::kLinearSearchLimit ? 1 : 0;
}

void CKanvelDoc::ReadVheaTable(const BinaryReader& file)
{
    if (HasTable(kSlotVhea))
        m_vhea = sfnt_vhea::Parse(SlotBytes(file, kSlotVhea));
}

void CKanvelDoc::ReadVmtxTable(const BinaryReader& file)
{
    // Without vhea the number of long metrics is unknown.
    if (!HasTable(kSlotVmtx) || !HasTable(kSlotVhea))
        return;
    m_vmtx = {};
    m_vmtx = sfnt_vmtx::Parse(SlotBytes(file, kSlotVmtx), m_vhea.numOfLongVerMetrics, m_maxp.numGlyphs);
}

void CKanvelDoc::ReadGsubTable(const BinaryReader& file)
{
    // Cleared outside the test, so a font without GSUB does not keep the vertical pairs of one
    // read before it.
    m_gsub.vertPairs.clear();
    if (HasTable(kSlotGSUB))
        m_gsub = LMT_LayoutTable::Parse(SlotBytes(file, kSlotGSUB));
}

// ---------------------------------------------------------------------------
// A whole font

void CKanvelDoc::ReadFontTables(const BinaryReader& file, const std::function<void(int)>& progress)
{
    // Progress is reported after the reader returns, so a reader that throws never has its
    // percentage announced. An empty progress function is allowed.
    auto step = [&](void (CKanvelDoc::*reader)(const BinaryReader&), int percent) {
        (this->*reader)(file);
        if (progress)
            progress(percent);
    };
    // Dependencies fix the order: loca needs head and maxp, hmtx needs hhea and maxp,
    // OS/2 needs hhea, vmtx needs vhea and maxp.
    step(&CKanvelDoc::ReadCmapTable, 10);
    step(&CKanvelDoc::ReadHeadTable, 15);
    step(&CKanvelDoc::ReadMaxpTable, 20);
    step(&CKanvelDoc::ReadHheaTable, 30);
    step(&CKanvelDoc::ReadLocaTable, 40);
    step(&CKanvelDoc::ReadHmtxTable, 45);
    step(&CKanvelDoc::ReadNameTable, 50);
    step(&CKanvelDoc::ReadOS2Table, 70);
    step(&CKanvelDoc::ReadPostTable, 75);
    step(&CKanvelDoc::ReadMortTable, 80);
    step(&CKanvelDoc::ReadVheaTable, 85);
    step(&CKanvelDoc::ReadVmtxTable, 90);
    // These three run without a report, so 90 is the last percentage a caller receives; completion
    // is known from the return.
    ReadGsubTable(file);
    ReadEblcTable(file);
    ReadEbdtTable(file);
}

// Returns an empty string on success, else the message to show. The steps write straight into the
// document's fields, so after a message they may hold part of the refused font.
QString CKanvelDoc::ReadFontImage(const BinaryReader& file, int member, bool eudcMode)
{
    DetectFontFileKind(file);
    if (!m_bIsFont) {
        if (!eudcMode)
            return fontmsg::NotTrueType();
        return FileSignature(file) == kTagOtto ? fontmsg::GaijiIsPostScript() : fontmsg::GaijiNotTrueType();
    }
    try {
        m_nChosenFont = 0;
        if (m_bIsCollection) {
            ReadTtcHeader(file);
            // Can only be judged once the TTC header is read; a member out of range leaves the
            // first font chosen.
            if (IsValidIndex(member, m_ttcHeader.offsets.size()))
                m_nChosenFont = member;
        }
        ReadOffsetTable(file);
        ReadTableDirectory(file);
        const QString refusal = CheckTableDirectory(file);
        if (!refusal.isEmpty())
            return refusal;
    } catch (const FontFormatError&) {
        // A format error in the header or directory means a broken file, while the same exception
        // from a table reader below is reported as a read error. That is why there are two try
        // blocks.
        return fontmsg::FileMayBeBroken();
    }
    try {
        ReadFontTables(file);
    } catch (const SharedDataBeyondReason&) {
        return fontmsg::FileMayBeBroken();
    } catch (const FontFormatError&) {
        // A table shorter than its fields: the read that ran past its end fails.
        return fontmsg::ReadError();
    }
    return {};
}
