// The view's popup menus and the commands they carry.

#include "editview/kanvelview.h"

bool CKanvelView::OnPopupCommand(int commandId)
{
    (void)commandId;
    return false;
}

bool CKanvelView::OnPopupUpdate(int commandId, KvCommandUpdate& state) const
{
    (void)commandId;
    (void)state;
    return false;
}
