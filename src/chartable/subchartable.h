#pragma once
// Sub character tables: a small pop-up grid that the character table opens under the
// pointer to offer a choice among a few characters. CSubCharTableWnd sizes, places
// and draws the grid in the table's colours; CIVSSubCharTableWnd shows the variation
// sequences the font maps for one base character. The user drags to a cell and
// releases the button to choose it: the pop-up closes and the table opens the
// sequence. Its context menu copies one or all sequences as text.

#include "document/valuetypes.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class CCharTableWnd;
class CKanvelDoc;
class KvCanvas;

// The shape of the grid for n entries: m = floor(sqrt(n)); m × m when n = m², else
// m + 1 columns and m + 1 or m rows (1 → 1 × 1, 2 → 2 × 1, 3 and 4 → 2 × 2, 5 and
// 6 → 3 × 2, 7 to 9 → 3 × 3).
struct KvSubGridShape {
    int columns = 0;
    int rows = 0;
};
KvSubGridShape SubTableGridShape(int count);

// The tip of a cell: "Unicode:%X %X" (base, selector), then "\nUnicode:%X" with the
// character the glyph maps back to when it is neither 0 nor the base, then
// "\nUnicode %Xのデフォルト" when the entry is the base's default glyph.
QString SubTableTipText(uint32_t base, const CIVSVariationSelectorInfo& entry, uint32_t codeOfGlyph);

// The small text window beside the pointer (the scroll position of the table, the
// sequence under the pointer in a sub table).
class KvPopupTip final : public QLabel {
public:
    explicit KvPopupTip(QWidget* parent);
    // Shows the text at a screen position (left top corner).
    void ShowAt(const QPoint& screen, const QString& text);
};

class CSubCharTableWnd : public QWidget {
    Q_OBJECT
public:
    explicit CSubCharTableWnd(QWidget* parent = nullptr);
    ~CSubCharTableWnd() override;

    // Makes and shows the pop-up at a screen point (kept on the screen), with the
    // owner's colours and sizes; false without an owner or a document.
    bool Create(QPoint screen, CCharTableWnd* owner, int cellWidth, int glyphHeight, int columns, int rows,
                int sampleRowHeight, int id);
    bool IsOpen() const { return isVisible(); }
    // Closes the pop-up (its tip too).
    void Destroy();

    int Columns() const { return m_nColumns; }
    int Rows() const { return m_nRows; }
    int CellWidth() const { return m_nCellWidth; }
    int RowHeight() const;
    bool HasSampleRows() const;
    int HotCell() const { return m_nHotCell; }
    QSize ClientSize() const;
    QString SampleFace() const { return m_strSampleFace; }
    // The picture as last painted (tests).
    const QImage& BackBuffer() const { return m_backBuffer; }
    void PaintBackBuffer();

protected:
    // The three drawing steps a sub table supplies, in this order.
    virtual void DrawCellBackgrounds(KvCanvas& canvas) { (void)canvas; }
    virtual void DrawGlyphs(KvCanvas& canvas) { (void)canvas; }
    virtual void DrawSamples(KvCanvas& canvas) { (void)canvas; }
    // Marks a cell as the one under the pointer (-1: none) and repaints it.
    void SetHotCell(int index);
    // Inverts the highlight of one cell's glyph area.
    void ToggleHotCell(KvCanvas& canvas, int index);
    void ChooseSampleFace();
    int CellX(int index) const;
    int GlyphTop(int index) const;

    void paintEvent(QPaintEvent* event) override;

    CKanvelDoc* m_pDoc = nullptr;
    QPointer<CCharTableWnd> m_pOwner;
    KvPopupTip* m_pTip = nullptr;
    int m_nMarginX = 0;
    int m_nMarginY = 0;
    int m_nCellWidth = 0;
    int m_nGlyphHeight = 0;
    int m_nSampleHeight = 0;
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nHotCell = -1;
    bool m_bSampleRow = false;
    bool m_bFontSearchDone = false;
    bool m_bSampleFaceFound = false;
    QString m_strSampleFace;
    // The owner's sample box is ticked: samples are drawn (in their row or the cell).
    bool m_bShowSamples = false;

private:
    void DrawGridLines(KvCanvas& canvas);
    QImage m_backBuffer;
};

class CIVSSubCharTableWnd final : public CSubCharTableWnd {
    Q_OBJECT
public:
    explicit CIVSSubCharTableWnd(QWidget* parent = nullptr);

    // Copies the font's sequences of the base and opens the grid for them; false when
    // there are none (or Create fails).
    bool Create(QPoint screen, CCharTableWnd* owner, uint32_t base, int cellWidth, int glyphHeight,
                int sampleRowHeight, int id);
    uint32_t Base() const { return m_nBase; }
    const std::vector<CIVSVariationSelectorInfo>& Entries() const { return m_entries; }
    // The entry under a client point, -1 for none.
    int HitTest(QPoint client) const;
    QString TipText() const;
    // The copy commands: the hot cell's sequence, or every sequence in entry order.
    void CopyOne();
    void CopyAll();

protected:
    void DrawCellBackgrounds(KvCanvas& canvas) override;
    void DrawGlyphs(KvCanvas& canvas) override;
    void DrawSamples(KvCanvas& canvas) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PutOnClipboard(const std::vector<uint32_t>& selectors);
    std::vector<uint16_t> OpenGlyphs() const;

    uint32_t m_nBase = 0;
    std::vector<CIVSVariationSelectorInfo> m_entries;
    QString m_strTip;
};
