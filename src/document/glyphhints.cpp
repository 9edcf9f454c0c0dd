// The document's glyph programs: generated for the outlines a save writes when
// hinting is on, and only into fonts whose hinting tables are the defaults the
// programs call.

#include "document/kanveldoc.h"
#include "fontfile/instructiongenerator.h"
#include "platform/checkedarray.h"

#include <algorithm>

int32_t CKanvelDoc::MakeGlyphInstruction(int32_t viewIndex)
{
    const CViewData& view = At(m_arrViewData, viewIndex);
    GlyphProgram program = GenerateGlyphProgram(view.m_charData.m_arrPoints);
    m_nHintStackDepth = std::max(m_nHintStackDepth, program.maxStackDepth);
    m_arrGlyphInstruction = std::move(program.bytes);
    return int32_t(m_arrGlyphInstruction.size());
}

std::vector<uint8_t> CKanvelDoc::GlyphInstructions(const std::vector<CGlyphPoint>& outline)
{
    // The programs call functions 0 to 19 and read control values 1 to 127 of the
    // default tables: in a font with tables of its own they would call something else.
    if (!HasDefaultHintingTables())
        return {};
    GlyphProgram program = GenerateGlyphProgram(outline);
    m_nHintStackDepth = std::max(m_nHintStackDepth, program.maxStackDepth);
    return std::move(program.bytes);
}

bool CKanvelDoc::HasDefaultHintingTables() const
{
    if (!m_fontFile.IsOpen() || !HasTable(kSlotFpgm) || !HasTable(kSlotPrep) || !HasTable(kSlotCvt))
        return false;
    const BinaryReader file = m_fontFile.Reader();
    try {
        const BinaryReader fpgm = TableBytes(file, TableRecord(kSlotFpgm));
        const BinaryReader prep = TableBytes(file, TableRecord(kSlotPrep));
        const BinaryReader cvt = TableBytes(file, TableRecord(kSlotCvt));
        return AreDefaultHintingTables(fpgm.data(), prep.data(), cvt.data());
    } catch (const KvException&) {
        return false;   // a table outside the file is nobody's default
    }
}

void CKanvelDoc::CoverHintingProgramsInMaxp()
{
    if (HasDefaultHintingTables())
        CoverDefaultHintingInMaxp(m_maxp, m_nHintStackDepth);
    m_nHintStackDepth = 0;
}
