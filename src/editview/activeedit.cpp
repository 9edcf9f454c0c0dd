/*
 * Adapts an edit view to the interface through which document commands work on the active edit
 * window. ActiveEditOf asks the command chain for its active view, accepts it only if it shows the
 * given document, and wraps it. Calls on the wrapper then go to the view, or through the view's
 * host for the point table; without a host, these do nothing or return false.
 */
#include "editview/activeedit.h"

#include "editview/editviewhost.h"
#include "editview/kanvelview.h"
#include "framework/commandrouter.h"

namespace {

class KvViewEdit final : public KvActiveEdit {
public:
    explicit KvViewEdit(CKanvelView& view) : m_view(view) {}

    CKanvelDoc& Doc() override { return m_view.Document(); }
    CViewData& ViewData() override { return m_view.ViewData(); }
    void PushUndoSnapshot() override { m_view.PushUndoSnapshot(m_view.CurrentChar()); }
    void Repaint() override { m_view.viewport()->update(); }
    void FocusView() override { m_view.setFocus(); }
    void UpdateToolCursor() override { m_view.SetToolCursor(); }
    void CommitGridEdit() override
    {
        if (KvEditViewHost* host = m_view.Host())
            host->CommitGridEdit();
    }
    void RefreshGrid(bool commitEdit) override
    {
        if (KvEditViewHost* host = m_view.Host())
            host->RefreshGrid(commitEdit);
    }
    bool IsGridCellEditing() const override
    {
        const KvEditViewHost* host = m_view.Host();
        return host && host->IsGridCellEditing();
    }
    void SimulateGridDeleteKey() override
    {
        if (KvEditViewHost* host = m_view.Host())
            host->SimulateGridDeleteKey();
    }
    int TargetPointIndex() const override { return m_view.TargetPointIndex(); }
    bool EditPointInGrid(int index) override
    {
        KvEditViewHost* host = m_view.Host();
        return host && host->EditPointInGrid(index);
    }

private:
    // Only a reference: the view must outlive this object, although the caller owns the object
    // itself.
    CKanvelView& m_view;
};

} // namespace

std::unique_ptr<KvActiveEdit> EditOfView(CKanvelView& view)
{
    return std::make_unique<KvViewEdit>(view);
}

CKanvelView* ActiveEditView(const CKanvelDoc& doc)
{
    // The cast gives null both for no active view and for one of another kind. Documents are
    // compared by address, so another document with equal contents does not match.
    auto* view = dynamic_cast<CKanvelView*>(CommandRouter().ActiveView());
    return view && &view->Document() == &doc ? view : nullptr;
}

std::unique_ptr<KvActiveEdit> ActiveEditOf(CKanvelDoc& doc)
{
    CKanvelView* view = ActiveEditView(doc);
    return view ? EditOfView(*view) : nullptr;
}
