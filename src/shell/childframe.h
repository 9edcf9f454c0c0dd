#pragma once
// CChildFrame: the MDI child frame of the outline editor. It shows one character of
// a font document: the navigation bar at the top (numeric-table switch, back, forward,
// recently shown characters, the character and its codes), and a splitter whose left
// column is the numeric point table's place (width 0 until switched on) and whose
// right column is the edit view. Each frame keeps its own back/forward history and
// list of recently shown characters; the placement (show state and size) is shared by
// every outline frame of the process and kept in the settings.

#include "editview/backdroplayout.h"
#include "editview/editviewhost.h"
#include "editview/pointtable.h"
#include "framework/commandtarget.h"
#include "framework/mdichild.h"
#include "platform/serviceslot.h"
#include "shell/charopen.h"
#include "shell/viewhistory.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CDib;
class CKanvelDoc;
class CKanvelView;
class CKVLDialogBar;
class KvFontDocument;
class QCheckBox;
class QImage;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QSplitter;
class QToolButton;

// The shared placement of outline frames: show state 1 normal, 3 maximised; a size of
// 0 means none saved.
struct KvChildFramePlacement {
    int showState = 1;
    int width = 0;
    int height = 0;
};
// Parses "%u,%u,%u" with the limits applied (non-zero width at least 200, non-zero
// height at least 100, a show state other than 3 read as 1); an unreadable text keeps
// the defaults.
KvChildFramePlacement ParseChildFramePlacement(const QString& text);
QString FormatChildFramePlacement(const KvChildFramePlacement& placement);

// The advance width that makes the character box as wide as a wallpaper picture of
// that size is tall for ascent + descent: width × (ascent + descent) / |height|,
// computed in 64 bits and clamped to the advance widths a character can have; false
// (nothing to fit) for a picture without height or width.
bool WallpaperFitWidth(int pictureWidth, int pictureHeight, int ascent, int descent, int16_t& advance);

class CChildFrame final : public QWidget, public KvMdiChild, public KvEditViewHost, public KvGridViewHost {
    Q_OBJECT
public:
    // Creates the frame in a new sub-window of the area showing the document's editing
    // state viewIndex, and shows it (maximised when the last frame was).
    static CChildFrame* Create(QMdiArea* area, KvFontDocument& document, int32_t viewIndex);
    ~CChildFrame() override;

    // --- KvMdiChild ---
    KvDocument* Document() const override;
    KvCommandTarget* ActiveView() const override;

    // --- What other parts of the program call ---
    CKanvelView* GetActiveOutlineView() const { return m_pView; }
    // Column 0 the numeric table's place, column 1 the edit view, else null.
    QWidget* GetSplitterPane(int column) const;
    void SetGridPaneWidth(int width) override;
    bool IsGridShown() const override { return m_bGridShown; }
    // --- The numeric point table ---
    CGridView* GetGridView() const { return m_pGrid; }
    // Commits and closes the table's cell editor when the table is shown.
    void CommitGridEdit() override;
    // The table's scroll range and picture follow the glyph (with commitEdit its cell
    // editor is committed first).
    void RefreshGrid(bool commitEdit) override;
    bool IsGridCellEditing() const override;
    void SimulateGridDeleteKey() override;
    bool EditPointInGrid(int index) override;
    CKanvelView* GridOutlineView() const override { return m_pView; }
    void SetGridShownFlag(bool shown) override;
    // 1 normal, 2 minimised, 3 maximised; -1 without a sub-window.
    int GetShowState() const;
    QMdiSubWindow* SubWindow() const;
    KvFontDocument& FontDocument() const { return m_document; }

    // Shows another editing state in this frame (a same-window switch); the history
    // gets the character unless the switch walks the history.
    void ShowViewState(int32_t viewIndex, bool fromHistory = false);

    // Back, forward and the recent list (the navigation bar's buttons).
    void HistoryBack();
    void HistoryForward();
    void OpenRecent(int commandId);
    const KvViewHistory& History() const { return m_history; }
    std::vector<VIEWHISTRYMENU> RecentMenuItems() const;

    // Tells the chosen peer instances and sibling-editor windows which character
    // this frame shows (asking for it in a new window or the window that shows it).
    void NotifyPeers() const;

    // What the frame does when it becomes the active child (the view takes the
    // focus, the document's tool windows follow its character, the peers are told)
    // and when it stops being it (a modified glyph goes to the glyph store).
    void OnMDIActivate(bool active);
    // The closing rules: false (the frame stays) while a macro runs, with a message,
    // or while the file check runs, silently.
    bool QueryClose();
    // The font lives as long as a window shows it: closing its last outline window
    // asks what to do with unsaved edits (false: the user kept the window, or the
    // save they asked for did not happen), and the font closes once the window has.
    bool QueryCloseDocument();
    // The window has been closed and waits to be deleted.
    bool IsClosed() const { return m_bClosed; }
    // Closing an untouched, empty character takes it off the character table's list
    // of created characters.
    void ForgetUntouchedCharInTable();
    // Closes every other child window of the area (kvcmd::kWindowCloseOthers).
    void CloseOtherFrames();

    // The embedded-bitmap editor window opened for this frame's character; it is
    // closed with this frame.
    void SetEmbeddedBitmapFrame(QWidget* frame) { m_pEmbeddedBitmapFrame = frame; }
    QWidget* EmbeddedBitmapFrame() const { return m_pEmbeddedBitmapFrame; }
    // What opens that window for a frame (the embedded-bitmap document of the frame's
    // font, its window shown); while none is installed the command is disabled.
    using EmbeddedBitmapOpener = std::function<QWidget*(CChildFrame&)>;
    static KvHookSlot<EmbeddedBitmapOpener>& EmbeddedBitmapWindowKind();

    static KvChildFramePlacement& SharedPlacement();
    static void LoadPlacement();
    static void SavePlacement();

    // --- KvEditViewHost ---
    void SetFrameTitleAndCodeBar(const KvViewTitleTexts& texts) override;
    void SetStatusPaneTexts(const QString& text1, const QString& text2) override;
    void AddViewHistory(int32_t code, int32_t variationSelector, int32_t codeType, int32_t vertical) override;
    bool IsEudcMode() const override;
    void ReportError(const QString& text) override;
    void ShowCharTable(int32_t code, int32_t codeType) override;
    void OpenDroppedFiles(const QStringList& paths) override;

    // Makes the picture the edit view's wallpaper (shown, laid by the placement:
    // stretched over the character box unless an image trace placed it); with fitWidth the character's advance takes the picture's proportions as
    // one undoable change. False for an empty picture (the view then has none).
    bool ApplyWallpaper(const CDib& picture, bool fitWidth, int32_t placement = kWallpaperStretched);
    // Reads a BMP, JPEG or PNG file (by its extension) through the program's image
    // readers and makes it the wallpaper. A file that cannot be opened or decoded is
    // reported and leaves the wallpaper as it was; a BMP image the reader refuses is
    // reported and leaves the view without one. False unless a picture was set.
    bool LoadWallpaperFile(const QString& path, bool fitWidth);
    // The wallpaper command: a picture chosen in a file dialog.
    void ChooseWallpaper();
    // The template-font command: a family chosen for the view's template character.
    void ChooseTemplateFont();

    // The navigation bar's texts: the character and its codes.
    QString NavigationText() const;
    CKVLDialogBar* NavigationBar() const { return m_pNavBar; }

    // The two export commands of the character being edited.
    void ExportWebFont();
    void ExportSvg();

    // How a step to the next (previous) character ended.
    enum class StepResult { Moved, NoFurtherChar, NotShown };
    // Moves to the next (previous) character with a glyph in this window, as the
    // window's own command does but without a message: a macro's call reports the end
    // as its error instead of stopping on a box. NoFurtherChar also when the gaiji
    // font's code range ends there.
    StepResult StepCharSilently(bool forward);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CChildFrame(KvFontDocument& document, int32_t viewIndex);
    void BindCommands();
    // 他の文字: the character chooser (the gaiji chooser in gaiji mode).
    void SelectOtherChar(bool newWindow);
    // Moves to the next (previous) character with a glyph; the Shift key held passes
    // over characters without outline data. False, with a message, when there is none.
    bool StepChar(bool forward, bool newWindow);
    StepResult StepCharTo(bool forward, bool newWindow);
    // Whether the step is possible by the gaiji font's code range (always outside
    // gaiji mode).
    bool CanStepChar(bool forward) const;
    // Opens item k of the code-list history.
    void OpenCodeListEntry(int k, bool newWindow);
    void OpenHistoryEntry(const VIEWHISTRYDATA& entry);
    bool IsShownCharacter(const VIEWHISTRYDATA& entry) const;
    void CodeValues(const VIEWHISTRYDATA& entry, uint32_t& unicode, uint32_t& shiftJis) const;
    void ToggleGrid();
    void ShowRecentPopup();
    void UpdateNavigationBar();
    // The code bar's picture of a private-use character: the glyph as this window
    // holds it, redrawn when it changed (force: always).
    void ShowNavigationGlyph(bool force);
    // "文字一覧へジャンプ" of the bar's statics.
    void JumpToCharTable();
    void ToggleViewFlag(int32_t& flag);
    // Closes the document once this window, its last, has gone.
    void CloseDocumentAfterwards();
    void RunGuarded(const std::function<void()>& handler);

    KvFontDocument& m_document;
    const CKanvelDoc* m_pDocCore;   // compared, never followed, once the document may be gone
    CKanvelView* m_pView = nullptr;
    QSplitter* m_pSplitter = nullptr;
    QWidget* m_pGridPane = nullptr;
    CGridView* m_pGrid = nullptr;   // the numeric point table, in m_pGridPane's place
    CKVLDialogBar* m_pNavBar = nullptr;
    bool m_bGridShown = false;
    bool m_bNavigating = false;
    bool m_bShown = false;   // the first show is done: later state changes are the user's
    bool m_bClosed = false;
    QPointer<QWidget> m_pEmbeddedBitmapFrame;
    QMetaObject::Connection m_stateConnection;
    KvViewHistory m_history;
    KvViewTitleTexts m_navTexts;     // what the code bar shows now
    size_t m_navGlyphDigest = 0;     // the outline its picture was drawn from
    mutable std::vector<VIEWHISTRYMENU> m_recentMenu;
};
