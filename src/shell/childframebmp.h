#pragma once
// CChildFrameBmp: the child frame of the image import window. It carries the import
// bar (OK, キャンセル, 輪郭ﾄﾚｰｽ, ﾋﾞｯﾄﾏｯﾌﾟ編集, ｵﾌﾟｼｮﾝ... and the zoom box), the paint tool
// bar with the options panel under its thirteen tools, the view, and the floating font
// bar of the text tool; and it is the document's way to the main frame (the font the
// outline goes into, the busy state while tracing, the pending outline).

#include "bitmap/fontbitmapdoc.h"
#include "framework/mdichild.h"

#include <QWidget>

class CFontBitmapView;
class CImpBmpToolBarSubitem;
class CMainFrame;
class CSubitemToolBar;
class QComboBox;
class QFontComboBox;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QToolButton;

class CChildFrameBmp final : public QWidget, public KvMdiChild, public KvBitmapDocHost {
    Q_OBJECT
public:
    // Creates the frame for a document just opened, in a new sub-window of the area.
    static CChildFrameBmp* Create(QMdiArea* area, CFontBitmapDoc& document);
    // The size shared by all picture windows, "%u,%u" as "WindowPos" of section
    // "ChildFrameBmp" (a non-zero width at least 200, a height at least 100); 0 when
    // none is saved.
    static QSize& SharedSize();
    static QSize ParsePlacement(const QString& text);
    static void LoadPlacement();
    static void SavePlacement();
    ~CChildFrameBmp() override;

    // --- KvMdiChild ---
    // Nothing once the document is gone: its window closes from the document's
    // destructor, and whatever that activates must not reach the document.
    KvDocument* Document() const override { return m_bDocumentGone ? nullptr : &m_document; }
    KvCommandTarget* ActiveView() const override;

    CFontBitmapDoc& BitmapDocument() const { return m_document; }
    CFontBitmapView* View() const { return m_pView; }
    QComboBox* ZoomBox() const { return m_pZoom; }
    QPushButton* ImportButton(int id) const;
    CSubitemToolBar* PaintToolBar() const { return m_pTools; }
    CImpBmpToolBarSubitem* Panel() const { return m_pPanel; }
    QWidget* FontToolBar() const { return m_pFontBar; }
    QFontComboBox* FontNameBox() const { return m_pFontName; }
    QComboBox* FontSizeBox() const { return m_pFontSize; }
    QMdiSubWindow* SubWindow() const;
    // Shows the font bar floating near the frame's top-left corner, or hides it.
    void ShowFontToolBar(bool show);
    // Runs a command of the window: the view, then the document.
    void Route(int id);
    // The buttons' states from the document.
    void UpdateBars();

    // --- KvBitmapDocHost ---
    std::optional<KvImageTraceTarget> CurrentFontTarget() override;
    void SetTracing(bool tracing) override;
    void Pump() override;
    void HandOutline(std::vector<CGlyphPoint> points, int advanceWidth) override;
    bool SetWallpaper(const QString& path, int fitKind) override;
    void CloseWindow() override;
    void Redraw() override;
    bool EditOptions(KvImageTraceOptions& options, bool& wallpaper) override;
    void OnDocumentDestroyed() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CChildFrameBmp(CFontBitmapDoc& document, CMainFrame* main);
    void BuildImportBar(class QVBoxLayout* layout);
    void BuildToolBar(class QHBoxLayout* layout);
    void BuildFontBar();
    // The image size of the bars' buttons by the main frame's button size kind
    // (16, 24, 32 or 48 pixels).
    int BarImageSize() const;
    void SizeBarButtons();
    // ビットマップファイルを開く: another picture into this window.
    void OpenBitmapFile();

    CFontBitmapDoc& m_document;
    CMainFrame* m_pMain;
    CFontBitmapView* m_pView = nullptr;
    QComboBox* m_pZoom = nullptr;
    std::vector<std::pair<int, QPushButton*>> m_importButtons;
    CSubitemToolBar* m_pTools = nullptr;
    CImpBmpToolBarSubitem* m_pPanel = nullptr;
    std::vector<std::pair<int, QAction*>> m_toolActions;
    std::vector<QToolButton*> m_barButtons;   // of the tool bar and the font bar
    std::vector<std::pair<int, QToolButton*>> m_styleButtons;   // bold, italic, underline
    QWidget* m_pFontBar = nullptr;
    QFontComboBox* m_pFontName = nullptr;
    QComboBox* m_pFontSize = nullptr;
    bool m_bClosing = false;
    bool m_bShown = false;   // shown by Create: state changes from then on are the user's
    bool m_bDocumentGone = false;
};

// Makes the template of image documents open its documents in this frame.
void InstallBitmapFrameFactory(KvDocTemplate& bitmapTemplate, QMdiArea* area);
