#pragma once
// The rows of the character table's list form, without a widget: one row per
// character of the table (code and variation selector), the texts of its columns
// (glyph index, code, character, advance and left side bearing; with vmtx also
// advance height and top side bearing), the order the list is sorted in, and the row
// of a character. Metrics of a glyph that an edit window has changed are read from
// that window's outline, so the list shows unsaved edits.

#include "chartable/chartablelayout.h"
#include "platform/arraytypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class CKanvelDoc;

struct KvCharListRow {
    uint32_t code = 0;       // in the list's code kind (Unicode in the text-file mode)
    uint32_t selector = 0;   // 0: none
    uint16_t glyph = 0xFFFF; // the row's glyph as the list was filled
};

// What the rows are made of: the table's mode, filter and the lists it keeps.
struct KvCharListSource {
    KvCharTableMode mode = KvCharTableMode::Normal;
    bool onlyCreated = false;
    const CDWordArray* created = nullptr;                 // only-created filter: sorted codes
    const CWordArray* createdGlyphs = nullptr;            // their glyphs
    const std::vector<CTextCharInfo>* textChars = nullptr; // the text-file mode's characters
};

// The columns: 0 glyph index, 1 code, 2 character, 3 advance width, 4 left side
// bearing, 5 advance height, 6 top side bearing (5 and 6 only with vmtx).
inline constexpr int kListColumnGlyph = 0;
inline constexpr int kListColumnCode = 1;
inline constexpr int kListColumnChar = 2;
inline constexpr int kListColumnAdvance = 3;
inline constexpr int kListColumnLeftBearing = 4;
inline constexpr int kListColumnAdvanceHeight = 5;
inline constexpr int kListColumnTopBearing = 6;

class KvCharTableList {
public:
    explicit KvCharTableList(const CKanvelDoc& doc);

    // Code kind 1..3 of the list (others count as Shift-JIS); a change forgets the
    // vertical-form codes.
    void SetCodeKind(int32_t kind);
    int32_t CodeKind() const { return m_nCodeKind; }
    void SetVertical(bool on) { m_bVertical = on; }
    bool Vertical() const { return m_bVertical; }
    void SetTextFile(bool on) { m_bTextFile = on; }
    bool TextFile() const { return m_bTextFile; }
    // The code kind rows are read in: Unicode in the text-file mode.
    int32_t RowCodeKind() const { return m_bTextFile ? kTableCodeUnicode : m_nCodeKind; }

    // Rebuilds the rows (in fill order, unsorted). codeSortFirst: the text-file rows
    // are put in ascending code order first (the list is then sorted by code).
    void Fill(const KvCharListSource& source, bool codeSortFirst = false);
    // Sorts the rows by a column (stable: equal rows keep their order); a column
    // outside the list's leaves the order.
    void Sort(int column, bool ascending);

    int ColumnCount() const;
    static QString ColumnTitle(int column, int32_t codeKind);
    size_t RowCount() const { return m_rows.size(); }
    const KvCharListRow& Row(size_t at) const { return m_rows[at]; }
    const std::vector<KvCharListRow>& Rows() const { return m_rows; }

    // The text of a cell (empty for a row past the end or without glyph).
    QString CellText(size_t row, int column) const;
    // The value a column sorts by (0 for a row without glyph).
    int64_t SortKey(size_t row, int column) const;
    // The glyph of a row as the table finds it now.
    uint16_t GlyphOf(const KvCharListRow& row) const;

    // The row of a character (code in codeKind); -1 when the list has none. Rows are
    // found by code and selector: several codes may share one glyph.
    int FindRow(uint32_t code, uint32_t selector, int32_t codeKind) const;
    // The row a block starting at code jumps to: the first at or after the code in
    // code order, the last row when every code is smaller; -1 for an empty list.
    int FindBlockRow(uint32_t code) const;

private:
    const CWordArray& VerticalFormCodes() const;
    // The glyph whose vertical metrics a row shows: its vertical form when the code has
    // one outside the vertical-forms mode, else the row's glyph.
    uint16_t VerticalMetricsGlyph(const KvCharListRow& row, uint16_t glyph) const;
    // The code of a row in the list's code kind (text-file rows converted; 0: none).
    uint32_t DisplayCode(const KvCharListRow& row) const;
    // Left and top side bearings as the list shows them: an edit window's outline when
    // the glyph is changed there.
    int16_t LeftBearing(uint16_t glyph) const;
    int16_t TopBearing(uint16_t glyph, uint16_t verticalGlyph) const;
    // The edit window state holding the glyph with unsaved changes, -1 for none.
    int ModifiedViewOf(uint16_t glyph) const;
    bool HasVmtx() const;

    const CKanvelDoc& m_doc;
    int32_t m_nCodeKind = kTableCodeShiftJIS;
    bool m_bVertical = false;
    bool m_bTextFile = false;
    mutable CWordArray m_vertCodes;
    mutable bool m_bVertCodesFilled = false;
    std::vector<KvCharListRow> m_rows;
};
