// The document's default tables: the fixed hinting tables, gasp, post and the
// vertical substitutions of a font the program builds.

#include "document/kanveldoc.h"
#include "fontfile/defaulttables.h"

// ---------------------------------------------------------------------------
// The document's builders

namespace {

// Gives the slot's directory record the length of the default table just built. AssignTableOffsets
// later lays the file out from these lengths. A font with no record for the slot gets none added
// here, though the builder has still set the table's contents.
void SetLength(CKanvelDoc& doc, TableSlot slot, size_t length)
{
    if (doc.HasTable(slot))
        doc.m_tableDirectory[size_t(doc.SlotIndex(slot))].length = uint32_t(length);
}

} // namespace

void CKanvelDoc::MakeDefaultCvt()
{
    m_cvt.values = DefaultCvtValues();
    SetLength(*this, kSlotCvt, kDefaultCvtLength);
}

void CKanvelDoc::MakeDefaultFpgm()
{
    m_fpgm.bytes = DefaultFpgmBytes();
    SetLength(*this, kSlotFpgm, kDefaultFpgmLength);
}

void CKanvelDoc::MakeDefaultPrep()
{
    m_prep.bytes = DefaultPrepBytes();
    SetLength(*this, kSlotPrep, kDefaultPrepLength);
}

void CKanvelDoc::MakeDefaultGasp()
{
    m_gasp = DefaultGasp();
    SetLength(*this, kSlotGasp, kDefaultGaspLength);
}

void CKanvelDoc::MakeDefaultPost()
{
    m_post = DefaultPost();
    SetLength(*this, kSlotPost, kDefaultPostLength);
}

void CKanvelDoc::MakeDefaultGsubVert(std::span<const CLMT_vert> pairs)
{
    m_simpleGsub = DefaultGsubVert(pairs);
    // Each pair adds 4 bytes to the fixed part, so 10 pairs add 40.
    SetLength(*this, kSlotGSUB, kSimpleGsubVertFixedLength + 4 * pairs.size());
}

void CKanvelDoc::MakeDefaultGsubVertAalt(std::span<const CLMT_vert> pairs)
{
    m_gsub = DefaultGsubVertAalt(pairs);
    // Each pair adds 8 bytes here, so 10 pairs add 80. Both GSUB builders set this one record but
    // fill different members, so its length fits whichever ran last.
    SetLength(*this, kSlotGSUB, kGsubVertAaltFixedLength + 8 * pairs.size());
}
