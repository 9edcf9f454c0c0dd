/*
 * Collects vertices over several press-release gestures; m_idle is false from the first press
 * until the polygon is closed or dropped. Vertices are image pixels, but m_lastVertex stays in
 * logical units, which snapping works in. Until Close draws the polygon into the picture, only the
 * preview changes.
 */
#include "bitmap/bitmappolygontool.h"

#include <cstdlib>

bool KvBitmapPolygonTool::Press(const KvBitmapToolEvent& event)
{
    if (!BeginAt(event))
        return false;
    CDib& preview = Context().BeginPreview();
    if (m_idle) {
        m_vertices.assign(1, event.image);
        m_lastVertex = event.logical;
        m_idle = false;
    } else {
        DrawPolylinePreview(preview, Context().ToImage(SnapLine(m_lastVertex, event.logical, event.shift)));
    }
    return true;
}

void KvBitmapPolygonTool::Drag(const KvBitmapToolEvent& event)
{
    if (m_idle)
        return;
    CDib& preview = Context().BeginPreview();
    DrawPolylinePreview(preview, Context().ToImage(SnapLine(m_lastVertex, event.logical, event.shift)));
}

void KvBitmapPolygonTool::Release(const KvBitmapToolEvent& event)
{
    if (!m_vertices.empty()) {
        KvBitmapToolContext& c = Context();
        const QPoint first(c.ToLogical(m_vertices.front().x()), c.ToLogical(m_vertices.front().y()));
        // Measured in logical units, so the reach on screen is the same at each zoom: with the
        // first vertex at (50, 50), a release at (54, 47) closes and one at (55, 50) adds a
        // vertex.
        if (std::abs(event.logical.x() - first.x()) < 5 && std::abs(event.logical.y() - first.y()) < 5) {
            // Does nothing while there is one vertex, so the release of the very first click keeps
            // the polygon open.
            Close();
        } else {
            const QPoint snapped = SnapLine(m_lastVertex, event.logical, event.shift);
            m_vertices.push_back(c.ToImage(snapped));
            m_lastVertex = snapped;
            KvMonoPainter(c.BeginPreview()).Polyline(m_vertices, LineWidth(), Black());
        }
    }
    EndButton();
}

void KvBitmapPolygonTool::DoubleClick(const KvBitmapToolEvent& event)
{
    if (m_vertices.size() < 2)
        return;
    // A double click does not pass through BeginAt, so the button is set here before drawing.
    SetButton(event.right);
    m_vertices.push_back(event.image);
    Close();
    EndButton();
}

void KvBitmapPolygonTool::CommitPending()
{
    if (m_idle)
        return;
    if (m_vertices.size() >= 2) {
        Close();
    } else {
        // A polygon of one vertex cannot be closed: it is dropped with its preview
        // rather than left half made.
        m_vertices.clear();
        m_idle = true;
        Context().EndPreview();
    }
}

void KvBitmapPolygonTool::DrawPolylinePreview(CDib& preview, QPoint extra) const
{
    // The trial point goes into a copy; only a release or a double click adds a real vertex.
    std::vector<QPoint> points = m_vertices;
    points.push_back(extra);
    KvMonoPainter(preview).Polyline(points, LineWidth(), Black());
}

void KvBitmapPolygonTool::Close()
{
    if (m_vertices.size() < 2)
        return;
    KvMonoPainter(Context().Picture()).Polygon(m_vertices, LineWidth(), Black(), Context().Settings().fill);
    Context().PushUndo();
    m_vertices.clear();
    m_idle = true;
    Context().EndPreview();
}
