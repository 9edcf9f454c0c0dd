#pragma once
// CSelectGaijiCodeDlg: the chooser of an end-user-defined character ("コードの選択"):
// the font's private-area codes in a resizable grid of 16 columns, in Shift-JIS or
// Unicode, each cell showing the font's outline (or, for a linked gaiji font whose
// glyph is untouched, the character as text in the linked face), a large preview of
// the current code, copy and word registration from a cell's menu, and the last ten
// codes chosen and the dialog's size kept in the settings.

#include "shell/selectgaijicode.h"

#include <QDialog>

#include <memory>

#include <cstdint>
#include <functional>
#include <vector>

class CKanvelDoc;
class QComboBox;
class QLabel;
class QMenu;
class QScrollBar;

class CSelectGaijiCodeDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 255;
    CSelectGaijiCodeDlg(CKanvelDoc& doc, QWidget* parent = nullptr);

    // Set before the dialog runs; the mode and the code are also the result.
    QString m_strDisplayFace;   // the face of a copied character's rich text
    QString m_strFontName;      // label 1190
    QString m_strFileName;      // label 1189
    bool m_bUnicode = true;
    uint32_t m_nCode = 0;
    // The codes the edit windows show, in a code kind (1 or 3).
    std::function<std::vector<uint32_t>(int32_t codeKind)> openCodes;

    // Lays the dialog out for its inputs (exec does it first).
    void Initialise();
    int exec() override;
    void accept() override;
    void done(int result) override;

    KvGaijiCodeGrid& Grid() { return m_grid; }
    // The grid widget (1186) and the preview (1188).
    QWidget* GridWidget() const;
    QWidget* PreviewWidget() const;
    // The code of the cell under a point of the grid widget; 0 for none.
    uint32_t CodeAtPoint(QPoint p) const;

    // Input on the grid (points of the grid widget).
    void OnCellPress(QPoint p);
    void OnCellDoubleClick(QPoint p);
    // Remembers the code under the point for the menu; false for none (no menu).
    bool PrepareContextMenu(QPoint p);
    uint32_t ContextCode() const { return m_nContextCode; }
    std::unique_ptr<QMenu> BuildContextMenu();
    bool OnCommand(int id);
    void OnWheel(int delta);
    // The mode list's choice (0 Shift-JIS, 1 Unicode).
    void SetModeIndex(int index);

    // "コピー": the character as text, and as rich text in the display face, or with
    // the outline when the glyph was changed.
    void CopyCode(uint32_t code);
    // "読み登録": there is no input method to register a word with here.
    void RegisterWord(uint32_t code);

    // Drawing into pictures of the widgets' sizes.
    void DrawGrid(QImage& image);
    void DrawHeaders(QPainter& painter, const QRect& frame);
    void DrawPreview(QImage& image);

private:
    class GridArea;
    class HeaderFrame;
    class Preview;
    int32_t CodeKind() const { return m_grid.Unicode() ? 3 : 1; }
    void UpdateScrollRange(bool showCurrent);
    void UpdateCodeLabel();
    void RefreshGrid();
    // The glyph of a code, loaded into the store when it is not yet; 0xFFFF for none.
    uint16_t LoadedGlyph(uint32_t code);
    // Whether a glyph is drawn from its outline rather than as text in the face.
    // The document's glyph for the code in the square; nothing when it has none.
    void DrawCodeInSquare(QImage& image, uint32_t code, const QRect& square);

    CKanvelDoc& m_doc;
    KvGaijiCodeGrid m_grid;
    uint32_t m_nContextCode = 0;
    bool m_bInitialised = false;
    HeaderFrame* m_pFrame = nullptr;
    GridArea* m_pGrid = nullptr;
    Preview* m_pPreview = nullptr;
    QScrollBar* m_pScroll = nullptr;
    QComboBox* m_pMode = nullptr;
    QLabel* m_pCode = nullptr;
    QLabel* m_pFile = nullptr;
    QLabel* m_pFont = nullptr;
    int m_nWheel = 0;
};
