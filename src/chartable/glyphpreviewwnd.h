#pragma once
// The glyph preview window: the open font drawn through its installed face in frames
// the user arranges on one view (added by dragging, selected, moved and resized on a
// 4-pixel grid, nudged, deleted, cut, copied and pasted, formatted through the frame
// dialogs), kept in preview files. Frames that are not fixed follow the character
// being edited. A top-level window of its own with a toolbar along its top.

#include "chartable/glyphpreviewfaces.h"
#include "chartable/glyphpreviewwaku.h"

#include <QMainWindow>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class CKanvelDoc;
class QAction;
class QDialog;
class QMenu;
class QToolBar;

// What the frames take from the program: the document's face and font kind, and the
// active edit window's character (none without an edit window).
struct KvPreviewSource {
    QString face;
    int fontKind = 0;
    std::optional<uint32_t> code;
    uint32_t selector = 0;
};

class CGlyphPreviewView : public QWidget {
    Q_OBJECT
public:
    enum ToolMode { kSelect = 0, kAddMultiSizeH, kAddMultiSizeV, kAddMultiCodeH, kAddMultiCodeV };
    static inline const QString kClipboardFormat = QStringLiteral("GlyphPreviewWaku");

    // source tells the face and the character; the default file is read (or the
    // four default frames made) by Initialise, once the view has its size.
    CGlyphPreviewView(std::function<KvPreviewSource()> source, QWidget* parent = nullptr);
    ~CGlyphPreviewView() override;

    void Initialise();
    static QString DefaultFilePath();

    KvPreviewFrames& Frames() { return m_frames; }
    int ToolMode() const { return m_nToolMode; }
    void SetToolMode(int mode) { m_nToolMode = mode; }
    KvPreviewFaces& Faces() { return m_faces; }

    void AddMultiSizeWaku(bool vertical, int x, int y, bool selected);
    void AddMultiCodeWaku(bool vertical, int x, int y, int width, int height, int points, bool selected);
    void MakeDefaultFrames();
    void DeleteSelectedWaku();
    void DeleteAllWaku();
    void SelectAllWaku();
    void DeselectAllWaku();
    void ClearSelectedWakuChars();
    bool HasSelection() const;
    int SelectedCount() const;
    bool SelectedHasMultiCode() const;
    void CopyWaku();
    void CutWaku();
    void PasteWaku();
    bool CanPaste() const;
    // The frames take the active character, and those without a face of their own the
    // document's face as it is now.
    void FollowActiveChar();
    // Arrow keys: dx, dy are -1, 0 or 1.
    void MoveSelected(int dx, int dy, Qt::KeyboardModifiers modifiers);

    // The cursor and frame under a point (-1 for none); handle 1 to 8 when one is hit.
    Qt::CursorShape HitTest(QPoint point, int& index, int& handle) const;

    // The file operations; interactive opens show the refusals.
    bool OpenPreviewFile(const QString& path, bool interactive);
    bool SavePreviewFileTo(const QString& path);
    void OnOpenPreview();
    void OnSavePreviewAs();
    void OnSavePreviewAsDefault();
    // A dropped file list: one ".prev" file is opened.
    bool OpenDropped(const QStringList& paths);

    // The format dialogs of 33342; run shows a dialog (tests answer it themselves).
    void EditWakuFormat();
    std::function<int(QDialog&)> runDialog;
    // The window's own settings dialog (no frame selected) goes to the window.
    std::function<void()> editWindowSettings;
    QMenu* ContextMenu() const { return m_contextMenu; }
    void SetContextMenu(QMenu* menu) { m_contextMenu = menu; }

    // Draws the view as paint does.
    void Render(QPainter& painter);
    // The placed characters of a frame (its size follows a kind-1 layout).
    KvPreviewLayout LayoutOf(CGlyphPreviewWaku& frame);

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::vector<int> SelectedIndexes() const;
    void ApplyDocumentFace(CGlyphPreviewWaku& frame, const KvPreviewSource& source) const;
    void EndDrag(QPoint mouse);

    std::function<KvPreviewSource()> m_source;
    KvPreviewFrames m_frames;
    KvPreviewFaces m_faces;
    int m_nToolMode = kSelect;
    QPoint m_dragStart, m_dragLast;
    QRect m_rubberBand;
    bool m_bRubberBand = false;
    int m_nGrabbedHandle = 0;
    Qt::CursorShape m_dragCursor = Qt::ArrowCursor;
    bool m_bCapturing = false;
    QPoint m_lastMouse;
    QMenu* m_contextMenu = nullptr;
};

class CGlyphPreviewWnd : public QMainWindow {
    Q_OBJECT
public:
    static constexpr uint32_t kHelpContext = 0x18231;   // 0x10000 + the command that opens the window

    CGlyphPreviewWnd(std::function<KvPreviewSource()> source, const QString& fontName, QWidget* parent = nullptr);
    ~CGlyphPreviewWnd() override;

    CGlyphPreviewView* View() const { return m_view; }
    void FollowActiveChar() { m_view->FollowActiveChar(); }
    // Restores "WindowPos" (checked before it is used) and shows the window.
    void ShowWithSavedPlacement();
    void OnApplicationActive(bool active);
    // The window settings of 33342 without a selected frame.
    void EditWindowSettings();
    QAction* Action(int id) const;
    // Updates the enabled and checked state of the commands.
    void UpdateCommands();

    bool m_bTopMost = false;
    bool m_bHidesOnDeactivate = false;
    std::function<void(uint32_t)> help;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(int id, const QString& text, std::function<void()> handler);
    void ApplyTopMost();

    CGlyphPreviewView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_saveMenu = nullptr;
    bool m_bHiddenWhileInactive = false;
};
