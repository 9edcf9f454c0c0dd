#pragma once
// The two selection tools of the bitmap editor: a press off the floating selection
// puts down what floats and drags a new selection (a rectangle, or a lasso of the
// pointer's path) whose pixels are lifted at the release; a press on it moves it.

#include "bitmap/bitmaptool.h"

class KvBitmapSelectTool : public KvBitmapTool {
public:
    using KvBitmapTool::KvBitmapTool;

    bool Press(const KvBitmapToolEvent& event) override;
    void Drag(const KvBitmapToolEvent& event) override;
    void Release(const KvBitmapToolEvent& event) override;
    void CommitPending() override { m_moving = false; }
    bool MovesFloatingSelection() const override { return true; }

protected:
    QPoint PressLogical() const { return m_press; }
    // Whether the selection is a lasso; what the press starts, the drag extends and the
    // release lifts.
    virtual bool IsLasso() const = 0;
    virtual void Extend(const KvBitmapToolEvent& event) = 0;
    virtual void Lift(const KvBitmapToolEvent& event) = 0;

private:
    QPoint m_press;   // logical
    bool m_moving = false;
    QRect m_moveStart;
};

class KvBitmapRectSelectTool final : public KvBitmapSelectTool {
public:
    using KvBitmapSelectTool::KvBitmapSelectTool;

protected:
    bool IsLasso() const override { return false; }
    void Extend(const KvBitmapToolEvent& event) override;
    void Lift(const KvBitmapToolEvent& event) override;
};

class KvBitmapFreeSelectTool final : public KvBitmapSelectTool {
public:
    using KvBitmapSelectTool::KvBitmapSelectTool;

protected:
    bool IsLasso() const override { return true; }
    void Extend(const KvBitmapToolEvent& event) override;
    void Lift(const KvBitmapToolEvent& event) override;
};
