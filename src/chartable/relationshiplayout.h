#pragma once
// The related-character window's settings (section "BushuRelationshipWnd") and its
// grid arithmetic: cells one after another over the flattened list of groups, rows
// below the dialog bar, scrolling by whole columns and rows, and which character a
// click lands on. No widget: tested headless.

#include "document/valuetypes.h"
#include "framework/windowplacement.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct KvRelationshipSettings {
    static inline const QString kSection = QStringLiteral("BushuRelationshipWnd");
    static constexpr int kMinSize = 12;    // points, as the settings dialog allows them
    static constexpr int kMaxSize = 512;

    int nFontSize = 36;            // glyph cells, points
    int nSampleSize = 16;          // sample row, points
    bool bDispSample = true;
    bool bDispCode = false;
    bool bDispOnlyCreatedChar = false;
    bool bSGClick = false;         // a single click opens (else a double click)
    bool bTopMost = false;
    bool bHidesOnDeactivate = false;
    bool bNewWindow = false;
    int nDrawOrder = 1;            // 0 Shift-JIS, 1 Unicode

    // Reads every value; one outside its range (the store is a file users can edit)
    // falls back to its default.
    void Load();
    // Writes one value by its name in the section.
    static void Write(const char* name, int value);
    // What the settings dialog's OK writes.
    void WriteDialogValues() const;

    static std::optional<KvWindowPlacement> ReadPlacement();
    static void WritePlacement(const KvWindowPlacement& placement);
};

// The font's box above and below the baseline in font units, by which glyphs are
// scaled into cells: its ascent and descent, or, when both are 0 (a damaged font, or
// one edited so), its em above the baseline, so nothing divides by 0.
struct KvEmBox {
    int ascent = 0;
    int descent = 0;
};
[[nodiscard]] KvEmBox RelationshipEmBox(int ascent, int descent, int unitsPerEm);
// Where a text glyph's baseline lies below the glyph area's top: the box's ascent
// share of the text height (all of it for an empty box).
[[nodiscard]] int RelationshipBaselineOffset(const KvEmBox& box, int textHeight);

// The code-label size in points that fits a cell width in pixels.
[[nodiscard]] int RelationshipCodeFontPoints(int cellWidth);

class KvRelationshipLayout {
public:
    // --- Metrics (pixels) ---
    void SetMetrics(int glyphHeight, int sampleHeight, int codeHeight);
    void SetRowsShown(bool sample, bool code);
    int CellWidth() const { return m_nGlyphHeight; }   // cells are square
    int GlyphHeight() const { return m_nGlyphHeight; }
    int SampleHeight() const { return m_bSample ? m_nSampleHeight : 0; }
    int CodeHeight() const { return m_bCode ? m_nCodeHeight : 0; }
    int RowHeight() const { return m_nGlyphHeight + SampleHeight() + CodeHeight(); }
    void SetTopOffset(int top) { m_nTop = top; }
    int TopOffset() const { return m_nTop; }

    // --- The list ---
    void SetGroups(std::vector<CDWordArray2> groups);
    const std::vector<CDWordArray2>& Groups() const { return m_groups; }
    int CharCount() const { return int(m_flat.size()); }
    // The character at a flattened index and its group's index; nothing past the end.
    std::optional<std::pair<uint32_t, int>> GetCharAt(int index) const;

    // --- The grid ---
    void SetColumnsFromWidth(int clientWidth);
    void SetColumns(int columns);
    int Columns() const { return m_nColumns; }
    int Rows() const { return m_nRows; }
    // Visible counts, first column and row limited, for a client size (the scroll bars'
    // rule: a visible count of 0 means everything fits).
    void UpdateScroll(int clientWidth, int clientHeight);
    int VisibleColumns() const { return m_nVisibleColumns; }
    int VisibleRows() const { return m_nVisibleRows; }
    int FirstColumn() const { return m_nFirstColumn; }
    int FirstRow() const { return m_nFirstRow; }
    void ScrollTo(int firstColumn, int firstRow);
    // The scroll limits: the last first row (rows - visible rows, at least 0) and column.
    int MaxFirstRow() const;
    int MaxFirstColumn() const;

    // The top-left corner of the cell of a flattened index.
    QPoint CellOrigin(int index) const;
    // The flattened index under a client point; nothing right of the last column,
    // past the last character, above the grid or at a negative position.
    std::optional<int> IndexAt(QPoint point) const;

private:
    int m_nGlyphHeight = 52;
    int m_nSampleHeight = 0;
    int m_nCodeHeight = 0;
    bool m_bSample = true;
    bool m_bCode = false;
    int m_nTop = 0;
    std::vector<CDWordArray2> m_groups;
    std::vector<std::pair<uint32_t, int>> m_flat;
    int m_nColumns = 10;
    int m_nRows = 0;
    int m_nVisibleColumns = 0;
    int m_nVisibleRows = 0;
    int m_nFirstColumn = 0;
    int m_nFirstRow = 0;
};
