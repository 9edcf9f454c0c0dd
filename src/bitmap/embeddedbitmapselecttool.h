#pragma once
// The embedded-bitmap editor's select tool: a press off the selection drags a new
// rectangle of cells; a press on it moves it, lifting its pixels.

#include "bitmap/embeddedbitmaptool.h"

class KvEmbeddedBitmapSelectTool final : public KvEmbeddedBitmapTool {
public:
    using KvEmbeddedBitmapTool::KvEmbeddedBitmapTool;

    bool Press(const KvEmbeddedBitmapToolEvent& event) override;
    void Move(const KvEmbeddedBitmapToolEvent& event) override;
    void Release() override;
    std::optional<QCursor> CursorAt(QPoint pos) const override;

private:
    QPoint m_pressPos;
    bool m_selecting = false;
};
