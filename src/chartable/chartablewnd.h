#pragma once
// The character table window: the characters of the open font in a grid laid out by
// code kind, block and display mode, drawn from the document's outlines into a back
// buffer, with headers, code labels, samples and marks. The layout is the plain
// KvCharTableLayout; this widget adds the geometry, the painting, the dialog bar, the
// settings and the window's life.
//
// Hooks for the program's frame (which owns the table):
// - openCharRequested: a cell was double-clicked (or clicked once with the
//   single-click setting): open that character in an edit window.
// - tableClosing: the window is closing; the owner drops its pointer to it.
// - openGlyphs of Layout(): the glyphs shown in edit windows.

#include "chartable/chartablelayout.h"
#include "chartable/chartablesettings.h"
#include "chartable/glyphoutlinedraw.h"
#include "geometry/glyphpoint.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <memory>
#include <span>
#include <unordered_map>

class CKanvelDoc;
class KvCanvas;
class QCheckBox;
class QComboBox;
class QScrollBar;

class CCharTableWnd : public QWidget {
    Q_OBJECT
public:
    // Reads the settings and lays the table out for the document (the document must
    // outlive the window).
    explicit CCharTableWnd(CKanvelDoc& doc, QWidget* parent = nullptr);
    ~CCharTableWnd() override;

    CKanvelDoc& Document() const { return m_doc; }
    KvCharTableLayout& Layout() { return m_layout; }
    const KvCharTableSettings& Settings() const { return m_settings; }

    // --- Entry points of the document and the frame ---
    void ShowWithSavedPlacement();
    bool AddCreatedChar(int32_t codeKind, uint32_t code, uint32_t selector, bool vertical);
    bool RemoveCreatedChar(int32_t codeKind, uint32_t code, uint32_t selector, bool vertical);
    // Re-lays the table out after the created list changed (only-created filter on);
    // the caller repaints.
    void RefreshTable();
    // Makes a character (of codeKind) visible in the grid.
    void SelectChar(uint32_t code, int32_t codeKind);

    // --- Display state ---
    void SetCodeKind(int32_t kind);
    void SetDisplayMode(KvCharTableMode mode);
    void SetOnlyCreated(bool on);
    void SetShowSamples(bool on);
    bool IsSampleBandShown() const;
    int FirstRow() const { return m_nFirstRow; }
    int FirstColumn() const { return m_nFirstColumn; }
    void SetFirstRow(int row);

    // --- Text file ---
    // Reads the text-file path's characters (a message on failure).
    bool ReadTextFile();
    void LayoutTextLines();
    const QString& TextFilePath() const { return m_settings.textFileName; }
    void SetTextFilePath(const QString& path) { m_settings.textFileName = path; }
    // A file dropped on the table: one ".txt" file switches the table to its
    // characters after the user agrees. True when the table switched.
    bool DropTextFiles(const QStringList& paths);

    // --- Geometry ---
    int CellWidth() const { return m_nCellWidth; }
    int CellHeight() const { return m_nCellHeight; }
    int SampleBandHeight() const { return m_nSampleHeight; }
    int CodeLabelHeight() const { return m_nCodeLabelHeight; }
    int RowHeaderWidth() const { return m_nRowHeaderWidth; }
    int ColumnHeaderHeight() const { return m_nColumnHeaderHeight; }
    int GetRowHeight() const;
    int VisibleRows() const { return m_vScroll.visible; }
    // The size of the grid's client area (below the dialog bar, inside the bars).
    QSize GridClientSize() const;
    // The grid cell under a point of the grid area; false outside every cell.
    bool CellAt(QPoint gridPoint, int& column, int& row) const;

    // Draws the whole grid into a picture of the grid area's size (the paint of the
    // window does it into its back buffer).
    void DrawTable(KvCanvas& canvas, const QRect& box);
    // The back buffer as last painted.
    const QImage& BackBuffer() const { return m_backBuffer; }
    // Paints the back buffer now for the grid's current size (tests, benchmarks).
    void PaintBackBuffer();

signals:
    void openCharRequested(uint32_t code, uint32_t selector, int32_t codeKind, bool vertical, bool newWindow);
    void tableClosing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Grid;
    friend class Grid;

    void BuildBar();
    void UpdateCellSize();
    void UpdateSampleBand();
    void UpdateCodeLabelFonts();
    void UpdateMargins();
    void UpdateColumnCount();
    void UpdateScrollBars();
    void Relayout(bool keepTop);
    void FillBlockCombo();
    void SyncBlockCombo();
    void FillModeCombo();
    void ApplyWindowWidthRule();

    // Painting layers.
    void DrawGridLines(KvCanvas& canvas, int clientHeight);
    void DrawOpenCells(KvCanvas& canvas, int clientHeight, const std::vector<uint16_t>& open);
    void DrawSamples(KvCanvas& canvas, int clientHeight);
    void DrawGlyphCells(KvCanvas& canvas, int clientHeight);
    void DrawHeaders(KvCanvas& canvas, int clientHeight);
    void DrawCodeLabels(KvCanvas& canvas, int clientHeight);
    void DrawEmptyMark(KvCanvas& canvas, int x, int y);
    void DrawVariationMark(KvCanvas& canvas, int x, int y);
    // The outline a cell shows; live when an edit window's or an edit's, not the file's.
    std::span<const CGlyphPoint> GetGlyphPoints(uint16_t glyph, bool& live) const;
    void DrawCellGlyph(KvCanvas& canvas, uint16_t glyph, int x, int y);
    void EnsureGlyphLoaded(const KvTableCell& cell, uint16_t glyph);
    // Columns of a screen row that hold cells: (first grid column, count).
    int CellsInRow(int row) const;
    int RowTop(int row) const;
    int GlyphCellTop(int row) const;
    QString SampleText(const KvTableCell& cell) const;

    CKanvelDoc& m_doc;
    KvCharTableLayout m_layout;
    KvCharTableSettings m_settings;

    Grid* m_grid = nullptr;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    QWidget* m_bar = nullptr;
    QComboBox* m_codeKindCombo = nullptr;   // 1274
    QComboBox* m_blockCombo = nullptr;      // 1275
    QComboBox* m_modeCombo = nullptr;       // 1403
    QCheckBox* m_anotherWndCheck = nullptr; // 1254
    QCheckBox* m_sampleCheck = nullptr;     // 1256
    bool m_bUpdatingBar = false;

    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    int m_nSampleHeight = 0;
    int m_nCodeLabelHeight = 0;
    int m_nRowHeaderWidth = 0;
    int m_nColumnHeaderHeight = 0;
    int m_nGlyphBaseline = 0;
    int m_nSampleBaseline = 0;
    int m_nFirstRow = 0;
    int m_nFirstColumn = 0;
    KvTableScroll m_hScroll;
    KvTableScroll m_vScroll;

    QFont m_headerFont;
    QFont m_largeHeaderFont;
    QFont m_codeLabelFont;
    QFont m_longCodeLabelFont;
    QFont m_variationLabelFont;
    int m_nHeaderCharWidth = 0;
    int m_nHeaderLineHeight = 0;
    int m_nLabelPoints = 10;
    int m_nVariationPoints = 9;

    QImage m_backBuffer;
    // Pictures of glyphs at the current cell height; outlines that edit windows change
    // are never kept here.
    std::unordered_map<uint16_t, QImage> m_glyphImages;
    int m_nImageHeight = 0;
    KvColorRef m_imageColour = 0;
};
