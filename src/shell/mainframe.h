#pragma once
// CMainFrame: the one main window of a running instance: the menu bar, the tool bars,
// the status bar and the MDI area of the child frames, and the meeting point of the
// shell: the current font document, the gaiji mode, the running flags of long
// operations and their abort states live here. It supplies the command chain
// (active view → document → child frame → this frame → the application) and is the
// main window the font document talks to (KvDocumentFrame).

#include "document/documentframe.h"
#include "geometry/glyphpoint.h"
#include "platform/ui/commandtarget.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class CKanvelDoc;
class CMyApp;
class KvActiveChildTracker;
class KvChildFrame;
class QLabel;
class QProgressBar;
class QSessionManager;
class QToolBar;

// Screen classes of the DPI (dots per inch): m_nDpiKind 3 from 192, 2 from 144, 1
// from 120, else 0.
int DpiKind(int dpi);
// Tool-bar button size kind: 3 above 192, 2 above 144, 1 above 96, else 0 (strictly above).
int DpiToToolbarSizeKind(int dpi);
// Menu image size kind: 2 from 192, 1 from 144, else 0.
int MenuImageKind(int dpi);

// The MDI area with the background text the document puts behind its windows.
class KvMdiClient final : public QMdiArea {
    Q_OBJECT
public:
    using QMdiArea::QMdiArea;
    void SetText(const QString& text);
    const QStringList& Lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
};

class CMainFrame final : public QMainWindow, public KvCommandMap, public KvDocumentFrame {
    Q_OBJECT
public:
    // The clipboard formats, as the names their data travels under.
    static const QString kKanvelFormat;
    static const QString kPellaneFormat;
    static const QString kRichTextFormat;

    // app may be null (a frame alone, in tests): the chain then ends with the frame.
    explicit CMainFrame(CMyApp* app = nullptr);
    ~CMainFrame() override;

    // First show with the saved placement.
    void ShowMainWindow();
    void SetBackgroundText(const QString& text);
    void PaintClientBackground();
    // Status-bar progress: mode 0 starts, 1 sets the percentage (at most 100), -1
    // ends; a text, when given, goes to the message pane.
    void SetStatusProgress(int mode, int percent, const QString& text);
    void SetStatusPaneTexts(const QString& x, const QString& y);
    void EnableToolBars(bool enable);
    // The number of distinct frame windows that show a view of an open document.
    int CountChildFrames() const;

    // The closing rules of WM_CLOSE: true when the window may close. A question
    // answered to stop a batch run sets its abort state (2) and keeps the window.
    bool QueryClose();
    // The session-end rules: true when the session may end now.
    bool QueryEndSession();
    // Restores the window when minimised and brings it to the front (asked by another
    // instance that was given this instance's font).
    void RestoreAndActivate();

    KvMdiClient* MdiClient() const { return m_pMdiClient; }
    KvActiveChildTracker* ActiveChildTracker() const { return m_pTracker; }
    int CurrentMenuId() const { return m_nMenuId; }
    QToolBar* ToolBar(int windowId) const;
    // Starts the external tool of that index of the application's tool list, without
    // a shell; a failure to start is silent. An index outside the list throws.
    void RunExternalTool(int index);

    // --- KvDocumentFrame ---
    bool HasMainFrame() const override { return true; }
    bool IsCharTableWndOpen() const override;
    void ClearCurrentDocument(CKanvelDoc* doc) override;
    void ResetEudcState() override;
    bool HoldsActiveDocument() const override;
    void SetCurrentDocument(CKanvelDoc* doc) override;
    void AddToRecentFileList(const QString& path) override;
    QString MainWindowTitle() const override { return windowTitle(); }
    void SetMainWindowTitle(const QString& title) override { setWindowTitle(title); }
    void PostCommand(int commandId) override;
    bool IsEudcMode() const override { return m_bGaijiMode; }
    void EnterEudcMode() override { m_bGaijiMode = true; }
    void SetLinkedTypeface(const QString& displayName, const QString& faceName) override;
    QString EudcDisplayName() const override { return m_strGaijiTypeface; }
    bool IsNewGaijiFontCreated() const override { return m_bGaijiFileCreated; }

    // --- Fields other parts of the program read and set ---
    std::vector<CGlyphPoint> m_arrPendingOutline;   // outline prepared by an image import
    int m_nPendingAdvance = -1;                     // its advance width; negative: none
    bool m_bTracing = false;
    bool m_bExitAfterBatchCopy = false;
    bool m_bExitAfterMiddleFont = false;
    bool m_bBatchCopyRunning = false;
    bool m_bMiddleFontRunning = false;
    bool m_bGaijiMode = false;
    bool m_bGaijiFileCreated = false;
    bool m_bFileCheckRunning = false;
    bool m_bBusy = false;                           // a save runs: every command is swallowed
    CKanvelDoc* m_pOutlineDoc = nullptr;
    QString m_strGaijiTypeface;
    QString m_strGaijiFaceName;
    bool m_bMacroRunning = false;
    bool m_bMacroStopRequest = false;
    bool m_bNoManyPointsWarning = false;
    bool m_bHistoryNavigation = false;
    bool m_bBtnSizeByOSMetrics = true;
    // Abort states: 0 none, 1 cancelled, 2 the main window was closed, 3 the session ends.
    int m_nBatchCopyAbort = 0;
    int m_nMiddleFontAbort = 0;
    std::array<int, 3> m_nBatchCopyOptions{1, 1, 3};
    QString m_strLastMacroName;
    QString m_strLastMacroPath;
    bool m_bTabbedMDI = false;
    int m_nDpiKind = 0;
    int m_nButtonSizeKind = 0;
    int m_nMenuImageKind = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateBars();
    void CreateStatusBar();
    void SetMenu(int resourceId);
    void OnActiveChildChanged();
    void SavePlacement();
    void OnCommitDataRequest(QSessionManager& manager);
    void ToggleBars(bool toolBars);
    void AddDynamicMenuItems();

    CMyApp* m_pApp;
    KvMdiClient* m_pMdiClient;
    KvActiveChildTracker* m_pTracker;
    int m_nMenuId = 0;
    std::vector<QToolBar*> m_toolBars;
    QLabel* m_pMessagePane = nullptr;
    QLabel* m_pSliderPane = nullptr;
    QLabel* m_pXPane = nullptr;
    QLabel* m_pYPane = nullptr;
    QProgressBar* m_pMeter = nullptr;
    // First in the command chain: runs the external tools and swallows every other
    // command while a save runs.
    std::unique_ptr<KvCommandTarget> m_pGate;
};
