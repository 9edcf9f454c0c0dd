#include "bitmap/embeddedbitmapdoc.h"

#include "document/kanveldoc.h"
#include "framework/commandids.h"
#include "platform/exceptions.h"
#include "platform/host.h"

#include <new>

namespace {

const QString kMsgNoMemory = QStringLiteral("メモリが足りません。");
const QString kMsgFatal = QStringLiteral("継続できないエラーが発生しました。");

// Commands run from the event loop: nothing may escape them.
template <class Action>
void Guarded(Action action)
{
    try {
        action();
    } catch (const std::bad_alloc&) {
        CurrentHost().MessageBox(kMsgNoMemory, KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (const KvException&) {
        CurrentHost().MessageBox(kMsgFatal, KvHost::Buttons::Ok, KvHost::Icon::Error);
    }
}

} // namespace

void CEmbeddedBitmapDoc::OnFileSave()
{
    Guarded([this] {
        CKanvelDoc* doc = m_host.CurrentFontDocument();
        if (!doc)
            return;
        // A member of a collection is not written over its collection: the font's own
        // save says so and what to do, here as in the outline window.
        if (doc->m_bIsCollection) {
            m_host.RunFontSave(*doc);
            return;
        }
        if (!m_host.IsMadeByThisProgram(*doc) || m_host.IsCloseWithoutAsking(*doc))
            return;
        // An installed font is saved in place only when that is switched on.
        if (doc->m_bInstalledFont && doc->m_prefs.EnableInstalledSave == 0)
            return;
        m_host.RunFontSave(*doc);
        if (doc->m_bTempInstalled) {
            doc->RemoveTemporaryFont(true);
            doc->InstallTemporaryFont();
        }
        if (doc->IsPreviewWndOpen())
            m_host.UpdatePreviewWnd(*doc);
    });
}

void CEmbeddedBitmapDoc::OnFileSaveAs()
{
    Guarded([this] {
        CKanvelDoc* doc = m_host.CurrentFontDocument();
        if (!doc || m_host.IsGaijiCreation() || !m_host.IsMadeByThisProgram(*doc))
            return;
        if (m_host.RunFontSaveAs(*doc)) {
            doc->m_bInstalledFont = 0;
            m_host.ClearCloseWithoutAsking(*doc);
        }
        if (doc->IsPreviewWndOpen())
            m_host.UpdatePreviewWnd(*doc);
    });
}

std::optional<bool> CEmbeddedBitmapDoc::OnUpdateFileSave()
{
    CKanvelDoc* doc = m_host.CurrentFontDocument();
    if (!doc)
        return std::nullopt;
    return m_host.UpdateFontSave(*doc);
}

std::optional<bool> CEmbeddedBitmapDoc::OnUpdateFileSaveAs()
{
    CKanvelDoc* doc = m_host.CurrentFontDocument();
    if (!doc)
        return std::nullopt;
    return m_host.UpdateFontSaveAs(*doc);
}

bool CEmbeddedBitmapDoc::OnCommand(int id)
{
    switch (id) {
    case kvcmd::kFileSave: OnFileSave(); return true;
    case kvcmd::kFileSaveAs: OnFileSaveAs(); return true;
    default: return false;
    }
}
