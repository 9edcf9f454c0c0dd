#pragma once
// The glyph preview window in the program: made by the document's command
// (プレビュー), held by the document, drawing the font in its installed face and
// following the active edit window's character.

#include "document/documentframe.h"
#include "shell/outlinewindows.h"

#include <QPointer>

#include <memory>

class CGlyphPreviewWnd;
class CKanvelDoc;
class QWidget;
struct KvPreviewSource;

class KvPreviewWindow final : public KvDocumentWindow, public KvActiveCharFollower {
public:
    KvPreviewWindow(CKanvelDoc& doc, QWidget* mainWindow);
    ~KvPreviewWindow() override;

    void Close() override;
    void Invalidate() override;
    void FollowActiveChar() override;

    CGlyphPreviewWnd* Window() const;

private:
    CKanvelDoc& m_doc;
    QPointer<CGlyphPreviewWnd> m_wnd;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The face and character the document's preview frames take: the installed family
// of the font (its own face name when none is found) and the active edit window's
// character of this document (none without one).
KvPreviewSource PreviewSourceOf(CKanvelDoc& doc);

// Registers the window as the document's preview window kind.
void InstallPreviewWindowKind(QWidget* mainWindow);
