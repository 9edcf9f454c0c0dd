#pragma once
// The polygon tool of the bitmap editor: each release adds a vertex (Shift: on the
// eight directions from the last), shown as a polyline over the picture; a release
// near the first vertex or a double click closes the polygon into the picture, filled
// as the fill style says, as one undo step.

#include "bitmap/bitmaptool.h"

#include <vector>

class KvBitmapPolygonTool final : public KvBitmapDrawTool {
public:
    using KvBitmapDrawTool::KvBitmapDrawTool;

    bool Press(const KvBitmapToolEvent& event) override;
    void Drag(const KvBitmapToolEvent& event) override;
    void Release(const KvBitmapToolEvent& event) override;
    bool TakesDoubleClick() const override { return true; }
    void DoubleClick(const KvBitmapToolEvent& event) override;
    void CommitPending() override;

    const std::vector<QPoint>& Vertices() const { return m_vertices; }
    bool Idle() const { return m_idle; }

private:
    void DrawPolylinePreview(CDib& preview, QPoint extra) const;
    void Close();

    bool m_idle = true;
    std::vector<QPoint> m_vertices;   // image pixels
    QPoint m_lastVertex;              // logical
};
