#pragma once
// CMainFrame: the one main window of a running instance: the menu bar, the tool bars,
// the status bar and the MDI area of the child frames, and the meeting point of the
// shell: the current font document, the gaiji mode, the running flags of long
// operations and their abort states live here. It supplies the command chain
// (active view → document → child frame → this frame → the application) and is the
// main window the font document talks to (KvDocumentFrame).

#include "document/documentframe.h"
#include "framework/commandtarget.h"
#include "geometry/glyphpoint.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <unordered_map>
#include <memory>
#include <vector>

class CCharTableWnd;
class CChildFrame;
class CKanvelDoc;
class CKanvelView;
class CMyApp;
class KvBatchCopyRun;
class KvDocument;
class KvFontDocument;
class KvPrintCommand;
class KvActiveChildTracker;
class KvMdiChild;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class CDlgProgress;
class CHelpWindow;
class QSessionManager;
class QToolBar;
struct KvImageImportResult;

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
    // In tabbed view: each tab shows its window's title as it reads, ampersands included.
    void ShowTitlesLiterally();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_lines;
};

// The frame's private messages (from dialogs and documents of this instance).
namespace kvmsg {
inline constexpr uint32_t kProgressCancel = 0x464;       // the progress dialog's Cancel
inline constexpr uint32_t kPendingOutlineReady = 0x465;  // an image import filled the pending outline
inline constexpr uint32_t kShownCharChanged = 0x467;     // wParam 1 same window, 0 a new one
inline constexpr uint32_t kApplyCharMetrics = 0x46A;     // the character information sheet's Apply
inline constexpr uint32_t kApplyOptions = 0x46B;         // the options sheet's Apply
inline constexpr uint32_t kFileCheckCancel = 0x46F;      // the file check's Cancel
inline constexpr uint32_t kPrintFromPreview = 0x470;
inline constexpr uint32_t kReturnToPrintSettings = 0x471;
inline constexpr uint32_t kRelayout = 0x475;             // after the tab mode changed
inline constexpr uint32_t kCheckToolbarButtonSize = 0x476;
} // namespace kvmsg

// What a dropped file becomes, by its extension (compared without regard to case).
enum class KvDropAction {
    ImportImage,     // traced into the active glyph at once (pictures, with ImportBMPAuto)
    OpenImage,       // opened in the image window for tracing by hand
    ImportSvg,       // these three need a current font document
    ImportEmf,
    ImportCsv,
    OpenDocument,    // anything else: opened as a document, by its extension
};
// The program's manual: the first readable one of the places it is built or installed
// to; empty when there is none. HelpUrl is the page of a topic of it (its anchor).
QString FindHelpFile(const QString& programFolder);
QUrl HelpUrl(const QString& helpFile, uint32_t context);
// Starts the desktop's viewer (FindHelpViewer) at a page of the manual, detached; at
// once the cause when there is no manual or viewer or the viewer cannot start, else
// empty.
QString StartHelpViewer(const QUrl& page);

KvDropAction DropActionFor(const QString& path, bool importBmpAuto);
bool DropActionNeedsFont(KvDropAction action);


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
    // The progress dialog of the running batch copy (null when none runs).
    CDlgProgress* BatchProgressDialog() const;
    // The application the frame belongs to (null in tests that build a frame alone).
    CMyApp* App() const { return m_pApp; }
    // Hides the buttons the bars show only on request (a new or reset bar).
    void HideOptionalButtons();
    // The drawing bar's drop-down: the command runs, then the rectangle (32818) or
    // ellipse (32820) palette floats at the screen point.
    void ShowToolDropDown(int commandId, int x, int y);
    // The bars' docking, showing and optional buttons, kept in the settings with the
    // window's placement and given back at the first show.
    void SaveBarState();
    void LoadBarState();
    // The view bar's zoom box is refilled for the current font at the next update.
    void RefreshZoomBox() override;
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
    // The same, with the window of the font open here brought forward among the child
    // windows (asked by whoever opens that font again).
    void BringCurrentDocumentForward();

    KvMdiClient* MdiClient() const { return m_pMdiClient; }
    KvActiveChildTracker* ActiveChildTracker() const { return m_pTracker; }
    int CurrentMenuId() const { return m_nMenuId; }
    QToolBar* ToolBar(int windowId) const;
    // Starts the external tool of that index of the application's tool list, without
    // a shell; a failure to start is silent. An index outside the list throws.
    void RunExternalTool(int index);

    // Runs the command once the events waiting now are handled.
    void PostCommand(int commandId);

    // --- Messages ---
    // A private message, handled once the events waiting now are handled (as a posted
    // window message is). SendFrameMessage handles it at once.
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SendFrameMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // What another module does with one of the messages it owns (the sheets' Apply,
    // printing from the preview): installed by that module; replaces any before.
    using MessageHandler = std::function<void(CMainFrame& frame, uintptr_t wParam, intptr_t lParam)>;
    void SetMessageHandler(uint32_t message, MessageHandler handler);

    // --- Dropped files and image import ---
    void HandleDroppedFiles(const QStringList& paths);
    // The picture traced at once into the glyph of the active outline window, without
    // a tracing window (TraceImageIntoActiveGlyph, fileimport.h): dropped pictures, the
    // import dialog's at-once box and macros all end here, and the outline is in the
    // glyph when it returns. A refused picture is reported when showMessages.
    KvImageImportResult ImportImageFile(const QString& path, bool showMessages);
    // The picture opened in a tracing window for the user; null when it cannot be read
    // (its reader says why).
    KvDocument* OpenImageDocument(const QString& path);

    // Opens the program's manual in its help window (at a help topic when it has
    // one); a missing manual is reported.
    void ShowHelp(uint32_t context);
    CHelpWindow* HelpWindow() const;   // null until help is first shown

    // --- Window menu ---
    void SetTabbedMDI(bool tabbed);
    void CloseOtherChildFrames(QWidget* keep);
    void LeaveTabsIfSingleChild();
    void OnWindowNewForDocument();
    void TileChildren(bool horizontal);
    // The end of the Window menu: one item per open child window ("&1 title", up to
    // nine), the active one checked; choosing one activates it. Made as the menu opens.
    void ListChildWindows(QMenu& menu);
    // The next (previous) child window becomes the active one: Ctrl+F6 and Ctrl+Tab
    // (with Shift, back).
    void ActivateNextChild(bool forward);

    // --- Character table ---
    void ShowCharTableWnd();
    void RecreateCharTableWnd();
    CCharTableWnd* CharTableWnd() const;
    bool IsCharTableWndOpen() const override;
    void CloseCharTableWnd() override;

    // What the active-child tracker holds when it is an outline frame: the frame, its
    // edit view and the font document it shows; nullptr when it holds none.
    CChildFrame* ActiveOutlineFrame() const;
    CKanvelView* ActiveOutlineView() const;
    KvFontDocument* ActiveFontDocument() const;
    // File > 印刷 with the print settings kept for the whole run.
    KvPrintCommand& PrintCommand() { return *m_pPrint; }

    // --- KvDocumentFrame ---
    bool HasMainFrame() const override { return true; }
    void ClearCurrentDocument(CKanvelDoc* doc) override;
    void ResetEudcState() override;
    bool HoldsActiveDocument() const override;
    void SetCurrentDocument(CKanvelDoc* doc) override;
    void AddToRecentFileList(const QString& path) override;
    QString MainWindowTitle() const override { return windowTitle(); }
    void SetMainWindowTitle(const QString& title) override { setWindowTitle(title); }
    void PostShowCharTable() override;
    void RunAfterFirstFrame(CKanvelDoc& doc, std::function<void()> work) override;
    bool IsEudcMode() const override { return m_bGaijiMode; }
    void EnterEudcMode() override { m_bGaijiMode = true; }
    void SetLinkedTypeface(const QString& displayName, const QString& faceName) override;
    QString EudcDisplayName() const override { return m_strGaijiTypeface; }
    bool IsNewGaijiFontCreated() const override { return m_bGaijiFileCreated; }
    // The edit windows the document's commands and imports act on: the active outline
    // window's view, any outline window of the document, the active window's table.
    int32_t ActiveViewIndex(const CKanvelDoc& doc) const override;
    int32_t FindOutlineViewIndex(const CKanvelDoc& doc) override;
    void RefreshGridView(bool commitEdit) override;
    void InvalidateCharTableWnd() override;
    void RetitleCharTableWnd(const CKanvelDoc& doc) override;
    // The progress dialog, the disabled window and the check flag of a file check.
    std::unique_ptr<KvFileCheckProgress> BeginFileCheck(CKanvelDoc& doc) override;

    // --- Fields other parts of the program read and set ---
    std::vector<CGlyphPoint> m_arrPendingOutline;   // outline prepared by an image import
    int m_nPendingAdvance = -1;                     // its advance width; negative: none
    bool m_bTracing = false;
    bool m_bExitAfterBatchCopy = false;
    bool m_bExitAfterMiddleFont = false;
    // The instance was started with /Gaiji: it ends when that 外字の作成 opens no file
    // (cancelled, or the file could not be made or opened), as it has nothing else to show.
    bool m_bExitUnlessGaijiOpens = false;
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
    void BindCommands();
    void OnProgressCancel();
    void OnPointCountWarning();
    void OnDocumentCodeChanged(uintptr_t wParam);
    void OnFileCheckCancel();
    void OnRelayout();
    void OnToolCharMap();
    void OnToolFontsControlPanel();
    void OnToolDeleteAllSettings();
    void OnViewCharTable();
    void OnWindowList();
    void OnAppAbout();
    void OnFileCopy();
    KvFontDocument* FontDocumentOf(CKanvelDoc* doc) const;
    void RunWorkAfterFirstFrame();

    CMyApp* m_pApp;
    KvMdiClient* m_pMdiClient;
    KvActiveChildTracker* m_pTracker;
    int m_nMenuId = 0;
    // The entries of the bar (each a popup's action) of every menu built so far, by
    // its resource id: built once, kept while the window lives.
    std::unordered_map<int, QList<QAction*>> m_builtMenus;
    // The child windows the Window menu listed when it last opened, in its order.
    std::vector<QPointer<QMdiSubWindow>> m_listedWindows;
    std::vector<QToolBar*> m_toolBars;
    QLabel* m_pMessagePane = nullptr;
    QLabel* m_pXPane = nullptr;
    QLabel* m_pYPane = nullptr;
    QProgressBar* m_pMeter = nullptr;
    // First in the command chain: runs the external tools and swallows every other
    // command while a save runs.
    bool m_bClosed = false;   // the window has closed: the program ends
    std::unique_ptr<KvCommandTarget> m_pGate;
    // After the document in the chain: the glyph filters of the Filter menu.
    std::unique_ptr<KvCommandTarget> m_pFilterTarget;
    std::unordered_map<uint32_t, MessageHandler> m_messageHandlers;
    QPointer<CDlgProgress> m_pBatchProgress;
    QPointer<CHelpWindow> m_pHelpWindow;
    std::unique_ptr<KvPrintCommand> m_pPrint;
    // Work waiting for the first picture of the window (see RunAfterFirstFrame).
    std::vector<std::pair<const CKanvelDoc*, std::function<void()>>> m_afterFirstFrame;
    bool m_bFirstFrameShown = false;
    QObject* m_pFirstPaintWatch = nullptr;
};
