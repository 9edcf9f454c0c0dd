// The guide lines of the view: their commands, file and defaults.

#include "editview/kanvelview.h"

bool CKanvelView::OnGuideCommand(int commandId)
{
    (void)commandId;
    return false;
}

bool CKanvelView::OnGuideUpdate(int commandId, KvCommandUpdate& state) const
{
    (void)commandId;
    (void)state;
    return false;
}
