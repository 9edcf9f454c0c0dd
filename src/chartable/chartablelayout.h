#pragma once
// The character table's layout without a widget: which character sits in which cell
// for every code kind (Shift-JIS, JIS, Unicode), font area, display mode and filter;
// the row tables, the block tables of the jump combo, the list of created characters,
// the lines of a text file's characters and the scroll arithmetic the window uses.

#include "platform/arraytypes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CKanvelDoc;

// One character of a text file: a code point and its variation selector (0: none).
struct CTextCharInfo {
    uint32_t m_nCode = 0;
    uint32_t m_nIVS = 0;
    bool operator==(const CTextCharInfo&) const = default;
};
// One row of the text-file layout.
using CTextChar1LineInfo = std::vector<CTextCharInfo>;

inline constexpr int32_t kTableCodeShiftJIS = 1;
inline constexpr int32_t kTableCodeJIS = 2;
inline constexpr int32_t kTableCodeUnicode = 3;

// The display modes of the table (at most one of the two flags of the window).
enum class KvCharTableMode { Normal, VerticalForms, TextFile };

// What a cell shows. valid is false for a cell past the end of its list or line.
struct KvTableCell {
    bool valid = false;
    uint32_t code = 0;
    uint32_t selector = 0;
    int32_t codeKind = kTableCodeShiftJIS;
    bool vertical = false;
};

// One row of a block table: its label and the first code of the block.
struct KvCharBlock {
    const char* label;   // UTF-8
    uint32_t code;
};

// The registry-style area name of a font kind: "1BYTE", "1BYTESYMBOL" or "JAPAN".
QString CharTableAreaName(int32_t fontKind);

// The label and variation-label font sizes in points for a cell width.
struct KvLabelFontSizes {
    int label;
    int variation;
};
KvLabelFontSizes CodeLabelFontSizes(int cellWidth);

// One scroll bar's state after a layout: the visible count (the page; 0 when
// everything fits), the first index (clamped) and the range's maximum.
struct KvTableScroll {
    int visible = 0;
    int first = 0;
    int maximum = 0;
};
// Horizontal: columns of cellWidth after rowHeaderWidth; special layouts never scroll.
KvTableScroll ComputeHorizontalScroll(bool special, int width, int rowHeaderWidth, int cellWidth, int columns,
                                     int firstColumn);
// Vertical: rows of rowHeight below columnHeaderHeight.
KvTableScroll ComputeVerticalScroll(int height, int columnHeaderHeight, int rowHeight, int rows, int firstRow);

class KvCharTableLayout {
public:
    explicit KvCharTableLayout(const CKanvelDoc& doc);

    const CKanvelDoc& Document() const { return m_doc; }

    // --- State ---
    int32_t CodeKind() const { return m_nCodeKind; }
    // Values outside 1..3 are taken as Shift-JIS.
    void SetCodeKind(int32_t kind);
    KvCharTableMode Mode() const { return m_mode; }
    void SetMode(KvCharTableMode mode) { m_mode = mode; }
    bool OnlyCreated() const { return m_bOnlyCreated; }
    void SetOnlyCreated(bool on) { m_bOnlyCreated = on; }
    // Text-file mode, only-created filter or vertical-forms mode: cells row after row,
    // no headers.
    bool IsSpecialLayout() const { return m_mode != KvCharTableMode::Normal || m_bOnlyCreated; }
    int32_t FontKind() const;
    // The font maps U+E000 (the Shift-JIS table then has the private-area rows).
    bool HasPrivateArea() const;

    // --- Rows and columns ---
    // Builds the Shift-JIS and JIS row tables (722 or 602, and 578 rows).
    void BuildRowTables();
    const std::vector<uint16_t>& ShiftJISRows() const { return m_sjisRows; }
    const std::vector<uint16_t>& JISRows() const { return m_jisRows; }
    // Special layouts: max(1, (client width - row header width) / cell width); normal 16.
    int UpdateColumnCount(int clientWidth, int rowHeaderWidth, int cellWidth);
    int Columns() const { return m_nColumns; }
    void SetColumns(int columns) { m_nColumns = columns < 1 ? 1 : columns; }
    // The row count of the layout; for Unicode the plane flags are recomputed first.
    int UpdateRowCount();
    int Rows() const { return m_nRows; }
    // Flag i (0..15) set when plane i + 1 has rows in the Unicode grid.
    const std::array<bool, 16>& PlaneFlags() const { return m_planes; }
    bool AnyPlane() const;
    // The first code of a row of the normal layout (0 for a row outside the table).
    uint32_t RowStartCode(int row) const;
    // The character of a cell (grid column and row, the scroll positions included).
    KvTableCell CellCode(int column, int row) const;

    // --- Blocks ---
    // The rows the block combo lists for the code kind and font.
    std::vector<KvCharBlock> Blocks() const;
    bool BlockComboEnabled() const;
    // The block row to select for the first visible row.
    int SyncBlock(int firstRow) const;

    // --- Scroll positions ---
    uint32_t GetTopCode(int firstRow) const;
    QString GetTopCodeText(int firstRow) const;
    // The first row that shows code, clamped to 0 .. rows - visible rows (visible 0:
    // everything fits, row 0). firstRow is kept in the text-file mode when no line
    // holds the code.
    int ScrollToCode(uint32_t code, int firstRow, int visibleRows) const;

    // --- Created characters ---
    // The glyphs open or modified in edit windows; without one, the glyphs the store
    // marks modified. The shell sets this to the glyphs of its edit windows.
    std::function<std::vector<uint16_t>()> openGlyphs;
    std::vector<uint16_t> OpenGlyphSet() const;
    void BuildCreatedList();
    bool AddCreatedChar(int32_t codeKind, uint32_t code, uint32_t selector, bool vertical);
    bool RemoveCreatedChar(int32_t codeKind, uint32_t code, uint32_t selector, bool vertical);
    const CDWordArray& CreatedCodes() const { return m_created; }
    const CWordArray& CreatedGlyphs() const { return m_createdGlyphs; }
    // The vertical-form codes of the table's code kind.
    const CWordArray& VerticalFormCodes() const { return m_vertCodes; }
    void RefreshVerticalFormCodes();

    // --- Text file ---
    void SetTextChars(std::vector<CTextCharInfo> chars) { m_textChars = std::move(chars); }
    const std::vector<CTextCharInfo>& TextChars() const { return m_textChars; }
    const std::vector<CTextChar1LineInfo>& TextLines() const { return m_textLines; }
    // Breaks the text characters into lines of at most Columns() characters.
    void LayoutTextLines();

private:
    uint32_t ConvertCode(uint32_t code, int32_t fromKind, int32_t toKind) const;

    const CKanvelDoc& m_doc;
    int32_t m_nCodeKind = kTableCodeShiftJIS;
    KvCharTableMode m_mode = KvCharTableMode::Normal;
    bool m_bOnlyCreated = false;
    int m_nColumns = 16;
    int m_nRows = 0;
    std::array<bool, 16> m_planes{};
    std::vector<uint16_t> m_sjisRows;
    std::vector<uint16_t> m_jisRows;
    CDWordArray m_created;
    CWordArray m_createdGlyphs;
    CWordArray m_vertCodes;
    std::vector<CTextCharInfo> m_textChars;
    std::vector<CTextChar1LineInfo> m_textLines;
};
