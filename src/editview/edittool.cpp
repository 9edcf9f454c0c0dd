/*
 * Finds a tool's default cursor through its mode's table row.
 */
#include "editview/edittool.h"

#include "editview/tooltable.h"

int KvEditTool::CursorId() const
{
    const KvToolInfo* tool = ToolOfMode(m_mode);
    return tool ? tool->cursor.id : 0;
}
