#pragma once
// The text tool of the bitmap editor: a drag opens a text box (at least one line high
// and wide) where the view takes the typing; the next press, or a change of tool,
// puts the box's text into the picture.

#include "bitmap/bitmaptool.h"

class KvBitmapTextTool final : public KvBitmapTool {
public:
    using KvBitmapTool::KvBitmapTool;

    bool Press(const KvBitmapToolEvent& event) override;
    void Drag(const KvBitmapToolEvent& event) override;
    void Release(const KvBitmapToolEvent& event) override;
    void CommitPending() override { Context().CommitTextBox(); }

private:
    QPoint m_press;   // logical
};
