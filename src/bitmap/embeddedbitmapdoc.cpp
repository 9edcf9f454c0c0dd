/*
 * Forwards the Save and Save As commands of the embedded-bitmap window to the font document that
 * is current when the command runs. OnCommand routes the id to a handler, which asks the host for
 * that document and hands it back to the host to be saved. The document is looked up anew for each
 * call, so no pointer to it is kept between commands.
 */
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
    // The lookup is inside the guard too, so an exception it throws also ends in a message.
    Guarded([this] {
        if (CKanvelDoc* doc = m_host.CurrentFontDocument())
            m_host.RunFontSave(*doc);
    });
}

void CEmbeddedBitmapDoc::OnFileSaveAs()
{
    Guarded([this] {
        if (CKanvelDoc* doc = m_host.CurrentFontDocument())
            m_host.RunFontSaveAs(*doc);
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
    // Both ids count as handled even when there is no current font document and nothing was saved.
    switch (id) {
    case kvcmd::kFileSave: OnFileSave(); return true;
    case kvcmd::kFileSaveAs: OnFileSaveAs(); return true;
    default: return false;
    }
}
