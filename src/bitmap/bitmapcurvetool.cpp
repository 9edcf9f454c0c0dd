/*
 * Builds a Bezier from four points in three press-drag-release gestures, m_phase telling which
 * points a gesture moves. Each press and drag redraws on a fresh copy of the picture, and that
 * preview stays up between gestures. Commit draws the same points into the picture.
 */
#include "bitmap/bitmapcurvetool.h"

bool KvBitmapCurveTool::Press(const KvBitmapToolEvent& event)
{
    if (!BeginAt(event))
        return false;
    const QPoint p = event.image;
    CDib& preview = Context().BeginPreview();
    if (m_phase == 0)
        m_curve = {p, p, p, p};
    else if (m_phase == 1)
        m_curve[1] = m_curve[2] = p;
    else
        m_curve[2] = p;
    DrawCurve(preview);
    return true;
}

void KvBitmapCurveTool::Drag(const KvBitmapToolEvent& event)
{
    const QPoint p = event.image;
    CDib& preview = Context().BeginPreview();
    if (m_phase == 0)
        m_curve[2] = m_curve[3] = Context().ToImage(SnapLine(PressLogical(), event.logical, event.shift));
    else if (m_phase == 1)
        m_curve[1] = m_curve[2] = p;
    else
        m_curve[2] = p;
    DrawCurve(preview);
}

void KvBitmapCurveTool::Release(const KvBitmapToolEvent&)
{
    if (m_phase < 2)
        ++m_phase;
    else
        Commit();
    EndButton();
}

void KvBitmapCurveTool::CommitPending()
{
    // In phase 0 no curve is waiting; later phases commit the points as they stand.
    if (m_phase != 0)
        Commit();
}

void KvBitmapCurveTool::DrawCurve(CDib& target) const
{
    KvMonoPainter(target).Bezier(m_curve, LineWidth(), Black());
}

void KvBitmapCurveTool::Commit()
{
    // Drawn before PushUndo, which copies the picture as it is then.
    DrawCurve(Context().Picture());
    Context().EndPreview();
    Context().PushUndo();
    m_phase = 0;
}
