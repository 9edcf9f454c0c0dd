// Opening and closing the document's preview and related-characters windows.

#include "document/toolwindows.h"

#include "document/kanveldoc.h"
#include "platform/host.h"

namespace {

KvHookSlot<KvToolWindowKinds> g_toolWindowKinds;

const QString kUnlinkedGaijiPreview = QStringLiteral(
    "フォントにリンクされていない外字のためプレビューできません。\n[ファイル]メニューの[外字の作成]コマンドでフォントにリンクしてください。\n");
const QString kInstallForPreview = QStringLiteral(
    "フォントがパソコンにインストール済みか一時的にインストールされていないとプレビューできません。\n一時的にインストールしますか？\n"
    "アンインストールは[ファイル]メニューの[一時的にインストールする]をもう一度行うか、プログラムを終了してください。");

// Closes the window and drops it; the object goes with the window.
void CloseToolWindow(std::unique_ptr<KvDocumentWindow>& window)
{
    std::unique_ptr<KvDocumentWindow> closing = std::move(window);
    closing->Close();
}

} // namespace

KvHookSlot<KvToolWindowKinds>& ToolWindowKinds()
{
    return g_toolWindowKinds;
}

bool CKanvelDoc::CanTogglePreviewWnd() const
{
    return m_pPreviewWnd || bool(ToolWindowKinds().Get().preview);
}

bool CKanvelDoc::CanToggleRelationshipWnd() const
{
    return !CurrentDocumentFrame().IsEudcMode() && (m_pRelationshipWnd || bool(ToolWindowKinds().Get().relationship));
}

void CKanvelDoc::TogglePreviewWnd()
{
    if (m_pPreviewWnd) {
        CloseToolWindow(m_pPreviewWnd);
        return;
    }
    const auto& make = ToolWindowKinds().Get().preview;
    if (!make)
        return;
    // The preview draws with the system's copy of the face, so the font has to be
    // installed for it to draw anything.
    if (!m_bInstalledFont && !m_bTempInstalled) {
        if (CurrentDocumentFrame().IsEudcMode()) {
            if (!IsLinkedEUDCEditing()) {
                CurrentHost().MessageBox(kUnlinkedGaijiPreview, KvHost::Buttons::Ok, KvHost::Icon::Information);
                return;
            }
        } else {
            // What would refuse the installation is said before it is offered.
            if (RefuseTemporaryInstall(*this))
                return;
            if (CurrentHost().MessageBox(kInstallForPreview, KvHost::Buttons::YesNo, KvHost::Icon::Question)
                    != KvHost::IdYes
                || !ToggleTemporaryInstall())
                return;
        }
    }
    m_pPreviewWnd = make(*this);
}

void CKanvelDoc::ToggleRelationshipWnd(uint32_t unicode)
{
    if (m_pRelationshipWnd) {
        CloseToolWindow(m_pRelationshipWnd);
        return;
    }
    if (const auto& make = ToolWindowKinds().Get().relationship)
        m_pRelationshipWnd = make(*this, unicode);
}
