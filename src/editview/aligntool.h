#pragma once
// KvAlignTool: what the two alignment tools share. A click lines the selected points
// up on the column (vertical) or row (horizontal) of the point under the pointer, or
// of the snapped pointer; the tool works once, whatever the continuation setting
// says.

#include "editview/edittool.h"

class KvAlignTool : public KvEditTool {
public:
    void Press(const KvToolEvent& event) final;

protected:
    // vertical: one column (the x coordinates change), else one row.
    KvAlignTool(KvEditToolContext& context, int32_t mode, bool vertical)
        : KvEditTool(context, mode), m_vertical(vertical)
    {
    }

private:
    bool m_vertical;
};
