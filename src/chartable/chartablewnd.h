#pragma once
// The character table window: the characters of the open font in a grid laid out by
// code kind, block and display mode, drawn from the document's outlines into a back
// buffer, with headers, code labels, samples and marks. The layout is the plain
// KvCharTableLayout; this widget adds the geometry, the painting, the dialog bar, the
// settings and the window's life.
//
// Hooks for the program's frame (which owns the table):
// - openCharRequested: a cell was double-clicked (or clicked once with the
//   single-click setting), a variation sequence was picked in the sub table or the
//   horizontal form was asked for: open that character in an edit window.
// - selectCharRequested: "編集文字指定..." of the window menu (new window or not).
// - tableClosing: the window is closing; the owner drops its pointer to it.
// - recreateRequested: the list mode was switched; the owner closes and reopens it.
// - openGlyphs of Layout(): the glyphs shown in edit windows.
// - activeViewChar: the code and code kind of the active edit window's character
//   (false without one), for the M key.

#include "chartable/chartablelayout.h"
#include "chartable/chartablelist.h"
#include "chartable/chartablesettings.h"
#include "chartable/chartablestrip.h"
#include "chartable/glyphoutlinedraw.h"
#include "geometry/glyphpoint.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <span>
#include <unordered_map>

class CCharTableListCtrl;
class CIVSSubCharTableWnd;
class CKanvelDoc;
class CSubCharTableWnd;
class KvCanvas;
class KvFontFace;
class KvPopupTip;
class QMenu;
struct KvCharTableDlgValues;
class QCheckBox;
class QComboBox;
class QScrollBar;
class QTimer;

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
    // Repaints when what the edit windows hold of their glyphs has changed since the
    // last call (an edit, an undo, another character): the table draws those glyphs
    // as the windows have them. Called after every input event.
    void FollowOpenEdits();
    // Repaints the characters: the grid, or the band of the list form. The window's
    // own update() does not reach them: they paint all of their area themselves, so
    // the toolkit leaves them out of a repaint of the window around them.
    void RepaintCells();
    // The font's installed face changed (the font was installed, removed or installed
    // again from a save): it is looked up again, what was drawn from the old one goes,
    // and the cells are repainted.
    void ForgetInstalledFaces();
    // Makes a character (of codeKind) visible in the grid.
    void SelectChar(uint32_t code, int32_t codeKind);
    // Titles the window with the document's face name (set only when it differs).
    void UpdateTitle();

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

    // --- Input ---
    // A press (or double click) at a point of the grid area; false when the point
    // hits no cell (or the list mode has it).
    bool OnCellClick(QPoint gridPoint, bool doubleClick);
    // Opens a character in an edit window (a new one when "別ｳｨﾝﾄﾞｳ" is ticked).
    void OpenChar(uint32_t code, uint32_t selector, int32_t codeKind, bool vertical);
    // Pops up the variation sequences of a base character at a screen point; false
    // when it has none.
    bool ShowVariationTable(uint32_t codePoint, QPoint screen);
    CIVSSubCharTableWnd* VariationTable() const { return m_pIvsTable; }
    // The sub table's pick: opens the sequence (Unicode, horizontal).
    void OpenVariation(uint32_t base, uint32_t selector);
    // The M key: shows the active edit window's character.
    void SelectActiveViewChar();
    // The keys of the grid; true when the key did something.
    bool OnKeyDown(int key, bool autoRepeat, Qt::KeyboardModifiers modifiers);
    // One row (column) per wheel notch; true when the table scrolled.
    bool OnMouseWheel(int delta);
    bool OnMouseHWheel(int delta);
    // Remembers the cell under a grid point for the context menu; false when that
    // point has no character (no menu then).
    bool PrepareContextMenu(QPoint gridPoint);
    QPoint MenuCell() const { return m_menuCell; }
    // The context menu of the menu cell (278, or 546 in the vertical-forms mode) and
    // the window menu (408).
    std::unique_ptr<QMenu> BuildContextMenu();
    std::unique_ptr<QMenu> BuildWindowMenu();
    // Runs a command of the menus and the dialog bar; false for an unknown id.
    bool OnTableCommand(int id);
    // "コピー" of the menu cell.
    void CopyMenuCell();
    // The settings dialog: its values from the table, and applying what it gave.
    KvCharTableDlgValues SettingsDialogValues() const;
    void ApplySettingsDialog(const KvCharTableDlgValues& values);
    void OnSettings();

    // --- List mode (the table as a sortable list with a band above it) ---
    bool IsListMode() const { return m_settings.bListMode; }
    CCharTableListCtrl* ListCtrl() const { return m_pList; }
    QWidget* StripWidget() const;
    // Refills the list for the table's code kind, mode and filter. keepSort: the
    // list's sort is applied again (or, without one, sortColumn ascending).
    void FillList(bool keepSort, int sortColumn);
    // A click (or double click) on a list item.
    void OnListClick(int item, bool doubleClick);
    // The list's selection moved to an item.
    void OnListItemSelected(int item);
    // The band: the item shown in the middle at the last still frame (-1: none), the
    // frame of the running slide (0: none), the squares of the frame to draw.
    int StripIndex() const { return m_nStripIndex; }
    int StripTick() const { return m_nStripTick; }
    std::vector<KvStripItem> StripItems() const;
    // Starts the slide after a selection change; one tick of it.
    void StartStripAnimation();
    void OnStripTimer();
    // Paints the band into a picture of its size (the band's widget shows it).
    void DrawStrip(KvCanvas& canvas, const QRect& box);
    void DrawStripItem(KvCanvas& canvas, const KvStripItem& item, uint16_t glyph, const QRect& clip);

    std::function<bool(uint32_t& code, int32_t& codeKind)> activeViewChar;

signals:
    void openCharRequested(uint32_t code, uint32_t selector, int32_t codeKind, bool vertical, bool newWindow);
    void selectCharRequested(bool newWindow);
    void recreateRequested();
    // The window menu's ヘルプ: the program's help at the table's topic.
    void helpRequested(uint32_t context);
    void tableClosing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Grid;
    friend class Grid;
    class Strip;
    friend class Strip;
    void CreateListMode();
    KvCharListSource ListSource() const;
    // The character of the selected list item (false without one).
    bool SelectedListChar(uint32_t& code, uint32_t& selector) const;
    void CopyChar(uint32_t code, uint32_t selector, int32_t codeKind);
    void UpdateStripHeight();
    friend class CSubCharTableWnd;
    friend class CIVSSubCharTableWnd;
    QWidget* GridWidget() const;
    void OnVScrollPressed();
    void OnVScrollMoved(int position);
    void OnVScrollReleased();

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
    // The width of the window for a number of grid columns, and the window resized to
    // it (without moving).
    int WindowWidthFor(int columns) const;
    void ResizeToColumns(int columns);
    // The width a new window opens with (opening), or the width after a change of
    // the layout.
    void ApplyWindowWidthRule(bool opening = false);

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
    // The glyph was changed in an edit window (open and modified there, or modified
    // and not yet saved): its outline is drawn even for an installed font.
    bool IsGlyphChanged(uint16_t glyph) const;
    // Characters of installed fonts: as text in the installed face, or by glyph index
    // (with a variation selector, or a vertical form).
    void EnsureInstalledFaces();
    void DrawGlyphText(KvCanvas& canvas, const KvTableCell& cell, uint16_t glyph, int x, int y);
    void DrawInstalledGlyphMask(KvCanvas& canvas, const KvFontFace& face, int faceSlot, uint32_t glyph, int x,
                                int baseline, int pixelHeight, const QRect& clip, KvColorRef colour);
    void DrawVerticalSample(KvCanvas& canvas, const KvTableCell& cell, int left, int bandTop, bool chooseFace,
                            const QRect& clip, KvColorRef colour);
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
    size_t m_openEditsDigest = 0;   // FollowOpenEdits: the edit windows' glyphs when last seen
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

    // Input state.
    CIVSSubCharTableWnd* m_pIvsTable = nullptr;
    KvPopupTip* m_pScrollTip = nullptr;
    QPoint m_menuCell{-1, -1};
    bool m_bLiveTracking = true;

    QImage m_backBuffer;
    // The clip of the layer being painted (device pixels of the back buffer).
    QRect m_paintClip;
    // Coverage masks of glyphs at the current cell height, placed for a square at
    // (0, 0); outlines that edit windows change are never kept here.
    KvGlyphRasterizer m_rasterizer;
    KvGlyphMask m_scratchMask;
    // The masks' pixels lie one after another in one pool, emptied with the list.
    struct KeptMask {
        KvPixelRect rect;
        size_t offset = 0;
    };
    std::unordered_map<uint16_t, KeptMask> m_glyphMasks;
    std::vector<uint8_t> m_maskPool;
    int m_nMaskHeight = 0;
    // List mode.
    CCharTableListCtrl* m_pList = nullptr;
    Strip* m_pStrip = nullptr;
    QTimer* m_pStripTimer = nullptr;
    int m_nStripIndex = -1;
    int m_nSelectedListItem = -1;
    // The slide's frame belongs to the window: a table made while another one slid
    // starts still.
    int m_nStripTick = 0;
    QImage m_stripBuffer;
    // Installed faces: the document's own (an installed font), found once until it
    // changes; the sample face and the Mincho faces whose vertical forms the
    // vertical-forms samples use.
    bool m_bInstalledFacesSearched = false;
    QString m_glyphTextFace;
    std::unique_ptr<KvFontFace> m_glyphTextFontFace;
    QString m_sampleFacesName;
    std::unique_ptr<KvFontFace> m_sampleFaces[3];
    // Masks of installed faces' glyphs by face slot, pixel height and glyph.
    std::unordered_map<uint64_t, KvGlyphMask> m_textMasks;
};
