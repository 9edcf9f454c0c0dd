#pragma once
// CChildFrameEmbeddedBitmap: the child frame of the embedded-bitmap window. It edits
// the embedded bitmaps of the character shown in one outline frame: the strike list at
// the left, the pixel editor at the right and the tool bar docked at the right edge.
// The window is titled after its outline frame and closed with it; every such window
// shares one size, kept in the settings.

#include "bitmap/embeddedbitmapdoc.h"
#include "bitmap/embeddedbitmapview.h"
#include "framework/doctemplate.h"
#include "framework/mdichild.h"
#include "shell/childframe.h"

#include <QPointer>
#include <QWidget>

class CChildFrameEmbeddedBitmap;
class CToolBarEmbeddedBitmap;
class KvFontDocument;
class QMdiArea;
class QMdiSubWindow;

// The document of template 298: no data of its own; Save and Save As are those of
// the outline frame's font (which commit the pixel editors' floating selections first).
class KvEmbeddedBitmapDocument final : public KvDocument, public KvCommandTarget, public KvEmbeddedBitmapDocHost {
public:
    KvEmbeddedBitmapDocument() = default;
    // A document closed from outside (the program's end) takes its window with it.
    ~KvEmbeddedBitmapDocument() override;
    bool OnOpenDocument(const QString&) override { return false; }
    bool OnNewDocument() override { return true; }
    QString GetPathName() const override { return {}; }
    KvCommandTarget* CommandTarget() override { return this; }

    // The outline frame's font; set by the frame that shows this document.
    void SetFontDocument(KvFontDocument* font) { m_pFont = font; }
    void SetFrame(class CChildFrameEmbeddedBitmap* frame);
    CEmbeddedBitmapDoc& Doc() { return m_doc; }

    bool OnCommand(int id) override;
    bool OnUpdate(KvCmdUI& ui) override;

    // --- KvEmbeddedBitmapDocHost ---
    CKanvelDoc* CurrentFontDocument() override;
    void RunFontSave(CKanvelDoc& doc) override;
    void RunFontSaveAs(CKanvelDoc& doc) override;
    bool UpdateFontSave(CKanvelDoc& doc) override;
    bool UpdateFontSaveAs(CKanvelDoc& doc) override;

private:
    KvFontDocument* m_pFont = nullptr;
    QPointer<CChildFrameEmbeddedBitmap> m_pFrame;
    CEmbeddedBitmapDoc m_doc{*this};
};

class CChildFrameEmbeddedBitmap final : public QWidget, public KvMdiChild, public KvEmbeddedBitmapViewHost {
    Q_OBJECT
public:
    // Opens the window for the outline frame's character in a new sub-window of the
    // area; returns the sub-window (the outline frame closes it when it goes).
    static QMdiSubWindow* Create(QMdiArea* area, CChildFrame& outline, KvEmbeddedBitmapDocument& document);
    ~CChildFrameEmbeddedBitmap() override;

    static QSize& SharedSize();
    static QSize ParsePlacement(const QString& text);
    static void LoadPlacement();
    static void SavePlacement();

    // --- KvMdiChild ---
    KvDocument* Document() const override { return m_pDocument; }
    KvCommandTarget* ActiveView() const override { return m_pEditView; }

    CEmbeddedBitmapEditView* GetEditView() const { return m_pEditView; }
    CEmbeddedBitmapTableView* GetTableView() const { return m_pTableView; }
    CToolBarEmbeddedBitmap* ToolBar() const { return m_pToolBar; }
    KvEmbeddedBitmapEditor& Editor() { return m_editor; }
    CChildFrame* OutlineFrame() const { return m_pOutline; }
    int CurrentStrike() const { return m_editor.Strike(); }
    // The caption: the outline frame's followed by " - ビットマップフォント".
    void UpdateTitle();

    // --- KvEmbeddedBitmapViewHost ---
    bool RefreshCharacter(KvEmbeddedBitmapEditor& editor) override;
    // The document went first: the window closes without reaching it.
    void OnDocumentDestroyed();
    std::vector<CGlyphPoint> OutlinePoints() const override;
    bool IsWidthEditable() const override;
    bool IsMadeByThisProgram() const override;
    bool IsFixedPitch() const override;
    void BitmapsChanged() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CChildFrameEmbeddedBitmap(CChildFrame& outline, KvEmbeddedBitmapDocument& document);
    void BindCommands();

    QPointer<CChildFrame> m_pOutline;
    KvEmbeddedBitmapDocument* m_pDocument;
    KvEmbeddedBitmapEditor m_editor;
    CEmbeddedBitmapTableView* m_pTableView = nullptr;
    CEmbeddedBitmapEditView* m_pEditView = nullptr;
    CToolBarEmbeddedBitmap* m_pToolBar = nullptr;
    bool m_bShown = false;
};

// Makes bitmaps from outlines through the table windows' rasteriser (what the
// window and the developer tool install).
void InstallOutlineCoverage();

// Template 298: its documents, and the outline frames' command 33122 opening them.
void InstallEmbeddedBitmapFrameFactory(KvDocTemplate& embeddedTemplate, QMdiArea* area);
// Commits the floating selection of every embedded-bitmap window on the font, so
// that a save from any window writes what the user sees.
void CommitEmbeddedBitmapSelections(const CKanvelDoc& doc);
// Deletes every embedded-bitmap window on the font now (its font is closing).
void DeleteEmbeddedBitmapFramesOf(const CKanvelDoc& doc);
