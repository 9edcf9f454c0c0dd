#pragma once
// The related-character window in the program: made by the document's command
// (関連文字一覧), held by the document, following the active edit window's character and
// opening a clicked character in an edit window.

#include "document/documentframe.h"
#include "shell/outlinewindows.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class CBushuRelationshipWnd;
class CKanvelDoc;
class KvDocManager;
class QWidget;

class KvRelationshipWindow final : public KvDocumentWindow, public KvActiveCharFollower {
public:
    KvRelationshipWindow(CKanvelDoc& doc, KvDocManager& manager, QWidget* mainWindow, uint32_t codePoint);
    ~KvRelationshipWindow() override;

    void Close() override;
    void Invalidate() override;
    void FollowActiveChar() override;

    CBushuRelationshipWnd* Window() const;

private:
    CKanvelDoc& m_doc;
    QPointer<CBushuRelationshipWnd> m_wnd;
    // Cleared when this object goes: what the window's close posts checks it first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Registers the window as the document's related-character window kind, its opened
// characters going to the font documents of manager and raising mainWindow.
void InstallRelationshipWindowKind(KvDocManager& manager, QWidget* mainWindow);
