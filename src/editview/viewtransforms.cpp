// Exact transforms of the selection, typed into small dialogs from the popup menus.

#include "editview/kanvelview.h"

bool CKanvelView::OnTransformCommand(int commandId)
{
    (void)commandId;
    return false;
}

bool CKanvelView::OnTransformUpdate(int commandId, KvCommandUpdate& state) const
{
    (void)commandId;
    (void)state;
    return false;
}
