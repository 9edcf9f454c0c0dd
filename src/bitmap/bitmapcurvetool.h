#pragma once
// The curve tool of the bitmap editor: a cubic curve in three gestures. The first drag
// sets its start and end (Shift: on the eight directions), the second drags both
// control points, the third the second control point; the third release draws the
// curve into the picture as one undo step.

#include "bitmap/bitmaptool.h"

#include <array>

class KvBitmapCurveTool final : public KvBitmapDrawTool {
public:
    using KvBitmapDrawTool::KvBitmapDrawTool;

    bool Press(const KvBitmapToolEvent& event) override;
    void Drag(const KvBitmapToolEvent& event) override;
    void Release(const KvBitmapToolEvent& event) override;
    void CommitPending() override;

    // The gestures done: 0 before the first, 1 after the start and end, 2 after the
    // first control point.
    int Phase() const { return m_phase; }

private:
    void DrawCurve(CDib& target) const;
    void Commit();

    int m_phase = 0;
    std::array<QPoint, 4> m_curve{};   // image pixels
};
